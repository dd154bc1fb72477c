#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

namespace vantiro {

/// Raised by a parser when its input cannot be read at all; single broken items become issues instead.
class ImportParseException final : public std::runtime_error {
public:
    /// Where a JSON reader stopped, so a screen can say it in its own words.
    struct JsonSyntaxError {
        std::size_t line = 0;   // from 1
        std::size_t column = 0; // from 1, in bytes
        std::string detail;     // the reader's own description, English

        bool operator==(const JsonSyntaxError&) const = default;
    };

    explicit ImportParseException(std::string message, std::optional<std::string> path = std::nullopt);

    /// "Invalid JSON: ..." with the place and the reader's detail.
    static ImportParseException invalidJson(JsonSyntaxError error, const std::string& path);

    const std::string& message() const noexcept { return m_message; }
    const std::optional<std::string>& path() const noexcept { return m_path; }
    const std::optional<JsonSyntaxError>& jsonSyntaxError() const noexcept { return m_jsonSyntaxError; }

private:
    std::string m_message;
    std::optional<std::string> m_path;
    std::optional<JsonSyntaxError> m_jsonSyntaxError;
};

} // namespace vantiro
