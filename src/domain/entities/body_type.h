#pragma once

#include <array>
#include <string_view>

namespace vantiro {

// What kind of body a request carries. Stored by value ("none", "json", "text", "xml",
// "form-urlencoded", "multipart-form", "graphql", "binary"). The structured kinds (forms, GraphQL,
// binary) store their body as the small JSON forms of BodyContent.
enum class BodyType { none, json, text, xml, formUrlEncoded, multipartForm, graphql, binary };

inline constexpr std::array<BodyType, 8> kAllBodyTypes = {
    BodyType::none, BodyType::json,          BodyType::text,    BodyType::xml,
    BodyType::formUrlEncoded, BodyType::multipartForm, BodyType::graphql, BodyType::binary};

std::string_view toValue(BodyType type);
// The member name ("formUrlEncoded"), used by the JSON forms of the records.
std::string_view toName(BodyType type);

// The body type whose value equals the text in lower case ("JSON" gives json). Throws
// std::invalid_argument: Invalid body type: "<text>". Valid types are: none, json, ...
BodyType bodyTypeFromString(std::string_view text);

// The body type with exactly this member name; throws std::invalid_argument when there is none.
BodyType bodyTypeFromName(std::string_view name);

// Whether the stored body of this kind is one of BodyContent's JSON forms rather than the text sent.
bool isStructured(BodyType type);

} // namespace vantiro
