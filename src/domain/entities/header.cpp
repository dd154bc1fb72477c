/*
 * Makes header lines and converts them to and from JSON and to text; HttpRequest uses these
 * conversions for each entry of its header list.
 */
#include "domain/entities/header.h"

#include "domain/entities/record_fields.h"
#include "domain/entities/text_utils.h"

#include <stdexcept>

namespace vantiro {

using namespace record_fields;

Header Header::create(std::string_view key, std::string_view value, bool enabled) {
    // Only the key is trimmed: " Accept " with the value " a " gives "Accept" and " a ".
    std::string trimmed = trimWhitespace(key);
    if (trimmed.empty()) {
        throw std::invalid_argument("Header key cannot be empty");
    }
    return Header{std::move(trimmed), std::string(value), enabled};
}

nlohmann::ordered_json Header::toJson() const {
    return Json{{"key", key}, {"value", value}, {"enabled", enabled}};
}

Header Header::fromJson(const nlohmann::ordered_json& json) {
    return Header{stringField(json, "Header", "key"), stringField(json, "Header", "value"),
                  boolField(json, "Header", "enabled")};
}

std::string Header::toString() const {
    return "Header._internal(key: " + key + ", value: " + value + ", enabled: " + text(enabled) + ")";
}

} // namespace vantiro
