#pragma once

#include <string>
#include <string_view>

namespace vantiro {

// Case changes for protocol text (header names, media types, enumeration values): ASCII letters
// only, whatever the process locale, so "İ" or "ß" are never touched.
inline std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

inline std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

} // namespace vantiro
