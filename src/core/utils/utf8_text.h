#pragma once

#include <string>
#include <string_view>

namespace vantiro {

// Bytes from the outside world turned into text that is valid UTF-8.
class Utf8Text final {
public:
    // Every maximal ill-formed subsequence becomes one U+FFFD, the way browsers decode. Valid input
    // is returned as is (moved, not copied).
    static std::string sanitize(std::string bytes);

    // Length of the longest prefix of `text` made of complete, valid sequences: text.size() when
    // all of it is valid. One pass, fast over ASCII. A result within three bytes of the end may
    // be a sequence cut short rather than a malformed one.
    static size_t validPrefixLength(std::string_view text);

    // Length of the valid sequence starting at text[pos], or 0 when the bytes there are not valid
    // UTF-8 (overlong forms, surrogates and values above U+10FFFF included).
    static size_t validSequenceLength(std::string_view text, size_t pos);

    // Strips the characters that count as white space in Unicode (ASCII space and controls
    // \t \n \v \f \r, U+0085, no-break spaces, the U+2000 block, U+3000, the byte-order mark...).
    static std::string_view trim(std::string_view text);
};

} // namespace vantiro
