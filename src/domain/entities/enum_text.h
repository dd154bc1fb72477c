#pragma once

// Helpers shared by the enumeration conversions of this folder; not part of the public API.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace vantiro::enum_text {

inline std::string asciiUpper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

inline std::string asciiLower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace vantiro::enum_text
