/*
 * Classifies a response body and maps content types to their names and back. Detection asks the
 * Content-Type header first; a missing header or an unknown media type leads to a look at the
 * body. One name table serves both directions of the name lookup.
 */
#include "core/utils/content_type.h"

#include "core/utils/ascii_text.h"
#include "core/utils/json_pretty_printer.h"
#include "core/utils/utf8_text.h"

#include <array>
#include <utility>

namespace vantiro {

namespace {

std::optional<std::string> extractContentType(const HeaderList& headers) {
    for (const auto& [name, value] : headers) {
        if (asciiLower(name) != "content-type") {
            continue;
        }
        const std::string_view view(value);
        // Without a ';' find() gives npos and substr() keeps the whole value. "Text/HTML;
        // charset=utf-8" becomes "text/html".
        return asciiLower(Utf8Text::trim(view.substr(0, view.find(';'))));
    }
    return std::nullopt;
}

// Expects the lower-case text from extractContentType(), since the comparison is case-sensitive.
// "application/problem+json" contains none of the listed names, so the body decides there.
std::optional<ContentType> fromContentTypeHeader(const std::string& mediaType) {
    // Order matters: the tests are substring checks, and the first that matches wins.
    static constexpr std::array<std::pair<std::string_view, ContentType>, 14> kRules{{
        {"application/json", ContentType::json},
        {"application/vnd.api+json", ContentType::json},
        {"text/html", ContentType::html},
        {"application/xml", ContentType::xml},
        {"text/xml", ContentType::xml},
        {"application/xhtml+xml", ContentType::xml},
        {"application/soap+xml", ContentType::xml},
        {"application/javascript", ContentType::json},
        {"text/javascript", ContentType::json},
        {"application/ecmascript", ContentType::json},
        {"text/yaml", ContentType::yaml},
        {"application/x-yaml", ContentType::yaml},
        {"text/markdown", ContentType::markdown},
        {"text/x-markdown", ContentType::markdown},
    }};
    for (const auto& [needle, type] : kRules) {
        if (mediaType.find(needle) != std::string::npos) {
            return type;
        }
    }
    return std::nullopt;
}

ContentType detectFromBody(std::string_view body) {
    const std::string_view trimmed = Utf8Text::trim(body);
    if (trimmed.empty()) {
        return ContentType::text;
    }
    // The first character is checked before the costly parse, which also leaves a bare number or
    // quoted string as plain text.
    if ((trimmed.front() == '{' || trimmed.front() == '[') && JsonPrettyPrinter::isValid(trimmed)) {
        return ContentType::json;
    }
    // Markup without an XML declaration counts as HTML, even when it is XML starting at its root
    // element.
    if (trimmed.front() == '<') {
        return trimmed.starts_with("<?xml") ? ContentType::xml : ContentType::html;
    }
    return ContentType::text;
}

constexpr std::array<std::pair<std::string_view, ContentType>, 6> kNames{{
    {"json", ContentType::json},
    {"html", ContentType::html},
    {"xml", ContentType::xml},
    {"yaml", ContentType::yaml},
    {"markdown", ContentType::markdown},
    {"text", ContentType::text},
}};

} // namespace

std::string_view contentTypeName(ContentType type) {
    for (const auto& [name, value] : kNames) {
        if (value == type) {
            return name;
        }
    }
    // Reached only for a value outside the table.
    return "text";
}

// The match is exact: "json" is found, "JSON" gives nullopt.
std::optional<ContentType> contentTypeFromName(std::string_view name) {
    for (const auto& [candidate, value] : kNames) {
        if (candidate == name) {
            return value;
        }
    }
    return std::nullopt;
}

ContentType detectContentType(const HeaderList& headers, std::string_view body) {
    if (const auto mediaType = extractContentType(headers)) {
        if (const auto type = fromContentTypeHeader(*mediaType)) {
            return *type;
        }
    }
    return detectFromBody(body);
}

} // namespace vantiro
