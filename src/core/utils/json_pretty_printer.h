#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantiro {

// A validating JSON pretty-printer that works in one forward scan with an explicit stack, so neither
// deep nesting nor a huge body can overflow the call stack. Output: two spaces per level, one member
// or element per line, ": " after keys, keys in input order, and every string and number exactly as
// received (no re-escaping, no number conversion).
class JsonPrettyPrinter final {
public:
    enum class Outcome { formatted, invalid, tooLarge };

    // True when the whole text (surrounding white space allowed) is one JSON value in UTF-8.
    static bool isValid(std::string_view json);

    // Validates and measures: the exact size of the formatted text, Outcome::tooLarge as soon as it
    // would exceed maxOutput, Outcome::invalid for malformed input.
    static Outcome measure(std::string_view json, size_t maxOutput, size_t& formattedSize);

    // The formatted text, or nullopt when the input is not JSON or its output would exceed maxOutput.
    // Memory: the result only, allocated once at its exact size.
    static std::optional<std::string> format(std::string_view json, size_t maxOutput);

    // Streams the formatted text in chunks of about a megabyte. The input must have passed measure():
    // on malformed input the chunks written so far stand and false is returned.
    static bool write(std::string_view json, const std::function<void(std::string_view)>& sink);
};

} // namespace vantiro
