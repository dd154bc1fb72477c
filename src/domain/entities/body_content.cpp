/*
 * Writes form fields, GraphQL bodies and binary bodies as JSON text and reads them back. Each
 * reader first sends the text through parse, which limits nesting and rejects malformed JSON, then
 * checks the outer shape and pulls out members with textMember. Writers replace invalid UTF-8
 * instead of throwing, while readers throw std::invalid_argument. Member names appear in both a
 * writer and its reader, so they have to change together.
 */
#include "domain/entities/body_content.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace vantiro {

namespace {

using Json = nlohmann::ordered_json;

// `what` is the body kind put into the error messages.
Json parse(std::string_view text, const char* what) {
    // The parser recurses per nesting level; none of these forms nests more than two deep, so a
    // deeper document is refused before it is parsed.
    int depth = 0;
    // Brackets inside a string are text, not nesting: `{"a": "[[["}` has depth 1. The scan
    // therefore follows strings.
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Eight open levels pass; the ninth opening bracket throws.
            if (++depth > 8) {
                throw std::invalid_argument(std::string("The ") + what + " body is nested too deeply");
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    // Exceptions are turned off here so that malformed text ends in the message below, which names
    // the body kind, and not in the library's own exception type.
    Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) {
        throw std::invalid_argument(std::string("The ") + what + " body is not valid JSON");
    }
    return json;
}

// `subject` names the object in messages: "A form field", "The GraphQL body".
std::string textMember(const Json& object, const char* name, const char* subject, bool required) {
    // A null member counts as absent: it is an error when required and otherwise reads as empty
    // text.
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) {
        if (required) {
            throw std::invalid_argument(std::string(subject) + " has no \"" + name + "\"");
        }
        return {};
    }
    if (!it->is_string()) {
        throw std::invalid_argument(std::string(subject) + "'s \"" + name + "\" is not text");
    }
    return it->get<std::string>();
}

// Returns its argument so the check can sit inside another call. It matters because find on a
// non-object just reports nothing found: without it, a GraphQL body of `[]` would read as an empty
// query.
const Json& requireObject(const Json& json, const char* what) {
    if (!json.is_object()) {
        throw std::invalid_argument(std::string("The ") + what + " body is not a JSON object");
    }
    return json;
}

} // namespace

std::string BodyContent::writeFields(const std::vector<FormField>& fields) {
    Json list = Json::array();
    for (const FormField& field : fields) {
        Json entry = {{"key", field.key},
                      {"value", field.value},
                      {"enabled", field.enabled},
                      {"type", field.type == FormField::Type::file ? "file" : "text"}};
        // Left out when unset, so that reading gives back an unset content type and not an empty
        // one.
        if (field.contentType) {
            entry["contentType"] = *field.contentType;
        }
        list.push_back(std::move(entry));
    }
    // Replacement characters instead of an exception for text that is not UTF-8: the body must
    // always be storable.
    return list.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::vector<FormField> BodyContent::readFields(std::string_view text) {
    const Json json = parse(text, "form");
    if (!json.is_array()) {
        throw std::invalid_argument("The form body is not a list of fields");
    }
    std::vector<FormField> fields;
    fields.reserve(json.size());
    for (const Json& entry : json) {
        if (!entry.is_object()) {
            throw std::invalid_argument("A form field is not a JSON object");
        }
        FormField field;
        field.key = textMember(entry, "key", "A form field", false);
        field.value = textMember(entry, "value", "A form field", false);
        // An absent or null flag keeps FormField's default, true.
        if (const auto enabled = entry.find("enabled"); enabled != entry.end() && !enabled->is_null()) {
            if (!enabled->is_boolean()) {
                throw std::invalid_argument("A form field's \"enabled\" is not true or false");
            }
            field.enabled = enabled->get<bool>();
        }
        const std::string type = textMember(entry, "type", "A form field", false);
        if (type == "file") {
            // Absent, null, empty and "text" all leave the default type, text; the comparison is
            // case-sensitive, so "File" throws.
            field.type = FormField::Type::file;
        } else if (!type.empty() && type != "text") {
            throw std::invalid_argument("A form field's type \"" + type + "\" is neither text nor file");
        }
        // Checked before calling textMember, which would turn an absent member into a set but
        // empty content type.
        if (const auto contentType = entry.find("contentType"); contentType != entry.end() && !contentType->is_null()) {
            field.contentType = textMember(entry, "contentType", "A form field", false);
        }
        fields.push_back(std::move(field));
    }
    return fields;
}

// The variables are stored as a JSON string, not as a nested object: `{"id":1}` becomes
// `"{\"id\":1}"`. Unfinished JSON therefore still fits.
std::string BodyContent::writeGraphql(const GraphqlBody& body) {
    return Json{{"query", body.query}, {"variables", body.variables}}.dump(-1, ' ', false,
                                                                          Json::error_handler_t::replace);
}

GraphqlBody BodyContent::readGraphql(std::string_view text) {
    const Json json = parse(text, "GraphQL");
    requireObject(json, "GraphQL");
    return GraphqlBody{textMember(json, "query", "The GraphQL body", false),
                       textMember(json, "variables", "The GraphQL body", false)};
}

std::string BodyContent::writeBinary(const BinaryBody& body) {
    return Json{{"path", body.path}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The path is the one member here that must be present; an empty string is accepted.
BinaryBody BodyContent::readBinary(std::string_view text) {
    const Json json = parse(text, "binary");
    return BinaryBody{textMember(requireObject(json, "binary"), "path", "The binary body", true)};
}

} // namespace vantiro
