/*
 * Builds the two forms of a parse failure: what() carries a prefix and the path for logs and
 * generic handlers, while message() and path() keep the bare parts.
 */
#include "imports/core/import_parse_exception.h"

namespace vantiro {

namespace {

std::string textForm(const std::string& message, const std::optional<std::string>& path) {
    std::string text = "ImportParseException: " + message;
    if (path) {
        text += " (path: " + *path + ")";
    }
    return text;
}

} // namespace

// The base class is initialized first, so textForm still reads both arguments before they are
// moved into the members.
ImportParseException::ImportParseException(std::string message, std::optional<std::string> path)
    : std::runtime_error(textForm(message, path)), m_message(std::move(message)), m_path(std::move(path)) {}

ImportParseException ImportParseException::invalidJson(JsonSyntaxError error, const std::string& path) {
    ImportParseException exception("Invalid JSON: line " + std::to_string(error.line) + ", column " +
                                       std::to_string(error.column) + ": " + error.detail,
                                   path);
    // Moved only now, because the message above is built from the same fields.
    exception.m_jsonSyntaxError = std::move(error);
    return exception;
}

} // namespace vantiro
