#include "core/utils/base64.h"

namespace vantiro {

std::string base64Encode(std::string_view bytes, Base64Alphabet alphabet) {
    const char* table = alphabet == Base64Alphabet::standard
                            ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
                            : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    const bool pad = alphabet == Base64Alphabet::standard;
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned int chunk = (static_cast<unsigned char>(bytes[i]) << 16) |
                                   (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                                   static_cast<unsigned char>(bytes[i + 2]);
        out += table[(chunk >> 18) & 63];
        out += table[(chunk >> 12) & 63];
        out += table[(chunk >> 6) & 63];
        out += table[chunk & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        unsigned int chunk = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) {
            chunk |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        out += table[(chunk >> 18) & 63];
        out += table[(chunk >> 12) & 63];
        if (rest == 2) {
            out += table[(chunk >> 6) & 63];
        } else if (pad) {
            out += '=';
        }
        if (pad) {
            out += '=';
        }
    }
    return out;
}

} // namespace vantiro
