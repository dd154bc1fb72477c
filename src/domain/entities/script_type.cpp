/*
 * Maps script types to two spellings, the value and the member name, and back. The lookups walk
 * kAllScriptTypes and compare against toValue() or toName(), so a new type must be added to the
 * array and to both switches.
 */
#include "domain/entities/script_type.h"

#include "domain/entities/enum_text.h"

#include <stdexcept>
#include <string>

namespace vantiro {

std::string_view toValue(ScriptType type) {
    switch (type) {
    case ScriptType::preRequest:
        return "pre-request";
    case ScriptType::postResponse:
        return "post-response";
    case ScriptType::test:
        return "test";
    }
    // Reached only when the enum holds a number that is none of its members.
    throw std::invalid_argument("Invalid script type value");
}

std::string_view toName(ScriptType type) {
    switch (type) {
    case ScriptType::preRequest:
        return "preRequest";
    case ScriptType::postResponse:
        return "postResponse";
    case ScriptType::test:
        return "test";
    }
    throw std::invalid_argument("Invalid script type value");
}

ScriptType scriptTypeFromString(std::string_view text) {
    // Only the input is lowered, so the values in toValue() must stay in lower case to be found.
    const std::string lower = enum_text::asciiLower(text);
    for (ScriptType type : kAllScriptTypes) {
        if (toValue(type) == lower) {
            return type;
        }
    }
    throw std::invalid_argument("Invalid script type: \"" + std::string(text) + "\"");
}

ScriptType scriptTypeFromName(std::string_view name) {
    for (ScriptType type : kAllScriptTypes) {
        // Compared with case: "PreRequest" throws.
        if (toName(type) == name) {
            return type;
        }
    }
    throw std::invalid_argument("Invalid script type name: \"" + std::string(name) + "\"");
}

} // namespace vantiro
