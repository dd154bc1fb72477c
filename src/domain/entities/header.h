#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace vantiro {

// One key/value line of a request's headers; a disabled line is kept but not sent.
struct Header {
    std::string key;
    std::string value;
    bool enabled = true;

    // The trimmed key and the value exactly as given. Throws std::invalid_argument
    // "Header key cannot be empty" when the trimmed key is empty.
    static Header create(std::string_view key, std::string_view value, bool enabled = true);

    nlohmann::ordered_json toJson() const;
    static Header fromJson(const nlohmann::ordered_json& json);
    std::string toString() const;

    bool operator==(const Header&) const = default;
};

} // namespace vantiro
