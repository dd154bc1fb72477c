#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace vantiro::test_support {

/// A readable name for a parameterised test case, made from any text (a method, a code, a JSON snippet): letters
/// and digits are kept, every run of other characters becomes one underscore, none at either end; "Empty" for a
/// text with nothing readable. A failure in the test log then names its case instead of dumping its bytes.
inline std::string paramName(std::string_view text) {
    std::string name;
    bool pendingSeparator = false;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            if (pendingSeparator && !name.empty()) {
                name += '_';
            }
            pendingSeparator = false;
            name += c;
        } else {
            pendingSeparator = true;
        }
    }
    return name.empty() ? std::string("Empty") : name;
}

} // namespace vantiro::test_support
