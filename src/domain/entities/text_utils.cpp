/*
 * Walks UTF-8 text one code point at a time to trim it or to count its UTF-16 units. Both loops
 * advance by the length decodeAt() reports, which is at least 1 even for bad bytes, so they always
 * reach the end.
 */
#include "domain/entities/text_utils.h"

#include <cstdint>

namespace vantiro {
namespace {

struct Decoded {
    char32_t codePoint;
    std::size_t length; // bytes consumed; 1 for an invalid byte
    bool valid;
};

// pos must be inside the text, as the lead byte is read unchecked.
Decoded decodeAt(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<std::uint8_t>(text[pos]);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        return {lead, 1, true};
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return {0, 1, false};
    }
    // A sequence cut off by the end of the text consumes only its lead byte; the bytes after it
    // are then judged one by one.
    if (pos + length > text.size()) {
        return {0, 1, false};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<std::uint8_t>(text[pos + i]);
        if ((byte & 0xC0) != 0x80) {
            return {0, 1, false};
        }
        // Each continuation byte adds six bits: C2 A0 starts as 2 and becomes 0x80 + 0x20 = 0xA0,
        // the no-break space.
        cp = (cp << 6) | (byte & 0x3F);
    }
    return {cp, length, true};
}

bool isWhitespace(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000 || cp == 0xFEFF;
}

} // namespace

std::string trimWhitespace(std::string_view text) {
    // begin at text.size() means nothing kept yet. For " a b " begin becomes 1 and end 4, giving
    // "a b".
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded d = decodeAt(text, pos);
        if (!d.valid || !isWhitespace(d.codePoint)) {
            if (begin == text.size()) {
                begin = pos;
            }
            end = pos + d.length;
        }
        pos += d.length;
    }
    // True for empty or all-blank text, where end is still 0.
    if (begin >= end) {
        return {};
    }
    return std::string(text.substr(begin, end - begin));
}

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded d = decodeAt(text, pos);
        units += (d.valid && d.codePoint > 0xFFFF) ? 2 : 1;
        pos += d.length;
    }
    return units;
}

} // namespace vantiro
