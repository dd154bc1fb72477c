#pragma once

#include <array>
#include <string_view>

namespace vantiro {

// What kind of body a request carries. Stored by value ("none", "json"); the names are the same.
enum class BodyType { none, json };

inline constexpr std::array<BodyType, 2> kAllBodyTypes = {BodyType::none, BodyType::json};

std::string_view toValue(BodyType type);
std::string_view toName(BodyType type);

// The body type whose value equals the text in lower case ("JSON" gives json). Throws
// std::invalid_argument: Invalid body type: "<text>". Valid types are: none, json
BodyType bodyTypeFromString(std::string_view text);

// The body type with exactly this member name; throws std::invalid_argument when there is none.
BodyType bodyTypeFromName(std::string_view name);

} // namespace vantiro
