#include "core/utils/utf8_text.h"

#include <cstdint>
#include <cstring>

namespace vantiro {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// How many bytes at the start of text form a valid prefix of the sequence its lead byte announces
// (at least 1): this is the "maximal subpart" replaced by one U+FFFD.
size_t invalidRunLength(std::string_view text, size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    size_t need = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        lo = lead == 0xE0 ? 0xA0 : 0x80;
        hi = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        lo = lead == 0xF0 ? 0x90 : 0x80;
        hi = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 1;
    }
    size_t i = 1;
    for (; i <= need && pos + i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[pos + i]);
        const bool ok = i == 1 ? (c >= lo && c <= hi) : isContinuation(c);
        if (!ok) {
            break;
        }
    }
    return i;
}

size_t asciiRunEnd(std::string_view text, size_t pos) {
    const size_t n = text.size();
    while (pos + 8 <= n) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + pos, 8);
        if ((word & 0x8080808080808080ULL) != 0) {
            break;
        }
        pos += 8;
    }
    while (pos < n && static_cast<unsigned char>(text[pos]) < 0x80) {
        ++pos;
    }
    return pos;
}

// Length of the Unicode white-space character at text[pos], or 0.
size_t whitespaceAt(std::string_view text, size_t pos) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) {
        return 1;
    }
    const auto rest = text.substr(pos);
    static constexpr std::string_view kSpaces[] = {
        "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF",
        "\xE2\x81\x9F", "\xE3\x80\x80", "\xEF\xBB\xBF"};
    for (const auto space : kSpaces) {
        if (rest.starts_with(space)) {
            return space.size();
        }
    }
    // U+2000 to U+200A.
    if (rest.size() >= 3 && c == 0xE2 && static_cast<unsigned char>(rest[1]) == 0x80 &&
        static_cast<unsigned char>(rest[2]) >= 0x80 && static_cast<unsigned char>(rest[2]) <= 0x8A) {
        return 3;
    }
    return 0;
}

} // namespace

size_t Utf8Text::validSequenceLength(std::string_view text, size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        return 1;
    }
    const size_t run = invalidRunLength(text, pos);
    size_t need = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
    }
    return need != 0 && run == need ? need : 0;
}

std::string Utf8Text::sanitize(std::string bytes) {
    const std::string_view text(bytes);
    size_t pos = 0;
    const size_t n = text.size();
    while (pos < n) {
        pos = asciiRunEnd(text, pos);
        if (pos >= n) {
            return bytes;
        }
        const size_t len = validSequenceLength(text, pos);
        if (len == 0) {
            break;
        }
        pos += len;
    }
    if (pos >= n) {
        return bytes;
    }
    std::string out;
    out.reserve(n + 16);
    out.append(text.substr(0, pos));
    while (pos < n) {
        const size_t asciiEnd = asciiRunEnd(text, pos);
        out.append(text.substr(pos, asciiEnd - pos));
        pos = asciiEnd;
        if (pos >= n) {
            break;
        }
        const size_t len = validSequenceLength(text, pos);
        if (len != 0) {
            out.append(text.substr(pos, len));
            pos += len;
        } else {
            out.append(kReplacement);
            pos += invalidRunLength(text, pos);
        }
    }
    return out;
}

std::string_view Utf8Text::trim(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t len = whitespaceAt(text, begin);
        if (len == 0) {
            break;
        }
        begin += len;
    }
    size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last character, then test it.
        size_t start = end - 1;
        while (start > begin && isContinuation(static_cast<unsigned char>(text[start])) && end - start < 4) {
            --start;
        }
        const size_t len = whitespaceAt(text, start);
        if (len == 0 || start + len != end) {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

} // namespace vantiro
