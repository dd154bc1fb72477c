/*
 * Maps body types to two spellings, the stored value ("form-urlencoded") and the member name
 * ("formUrlEncoded"), and back. Both reverse lookups walk kAllBodyTypes and compare with the
 * forward functions, so a type missing from that array can be written but not read.
 */
#include "domain/entities/body_type.h"

#include "domain/entities/enum_text.h"

#include <stdexcept>
#include <string>

namespace vantiro {

std::string_view toValue(BodyType type) {
    switch (type) {
    case BodyType::none:
        return "none";
    case BodyType::json:
        return "json";
    case BodyType::text:
        return "text";
    case BodyType::xml:
        return "xml";
    case BodyType::formUrlEncoded:
        return "form-urlencoded";
    case BodyType::multipartForm:
        return "multipart-form";
    case BodyType::graphql:
        return "graphql";
    case BodyType::binary:
        return "binary";
    }
    // Reached only by a number cast to BodyType that matches no enumerator.
    throw std::invalid_argument("Invalid body type value");
}

std::string_view toName(BodyType type) {
    switch (type) {
    case BodyType::formUrlEncoded:
        return "formUrlEncoded";
    case BodyType::multipartForm:
        return "multipartForm";
    default:
        // Only the two form types have a name that differs from their value.
        return toValue(type);
    }
}

bool isStructured(BodyType type) {
    return type == BodyType::formUrlEncoded || type == BodyType::multipartForm || type == BodyType::graphql ||
           type == BodyType::binary;
}

// Ignores case but not spelling: "JSON" gives json, while "formUrlEncoded" becomes
// "formurlencoded" and fails for want of the hyphen.
BodyType bodyTypeFromString(std::string_view text) {
    const std::string lower = enum_text::asciiLower(text);
    for (BodyType type : kAllBodyTypes) {
        if (toValue(type) == lower) {
            return type;
        }
    }
    std::string message = "Invalid body type: \"" + std::string(text) + "\". Valid types are: ";
    for (std::size_t i = 0; i < kAllBodyTypes.size(); ++i) {
        if (i > 0) {
            message += ", ";
        }
        message += toValue(kAllBodyTypes[i]);
    }
    throw std::invalid_argument(message);
}

// Unlike bodyTypeFromString this is case-sensitive: "JSON" throws.
BodyType bodyTypeFromName(std::string_view name) {
    for (BodyType type : kAllBodyTypes) {
        if (toName(type) == name) {
            return type;
        }
    }
    throw std::invalid_argument("Invalid body type name: \"" + std::string(name) + "\"");
}

} // namespace vantiro
