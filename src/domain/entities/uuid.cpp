#include "domain/entities/uuid.h"

#include <uuid/uuid.h>

namespace vantiro {

std::string generateUuid() {
    uuid_t raw;
    // Always the random variant: uuid_generate may fall back to time-based ids, which leak the
    // machine's address and clock and are not what the stored identifiers promise.
    uuid_generate_random(raw);
    char text[37];
    uuid_unparse_lower(raw, text);
    return std::string(text, 36);
}

bool isCanonicalUuid(std::string_view text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') {
                return false;
            }
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

} // namespace vantiro
