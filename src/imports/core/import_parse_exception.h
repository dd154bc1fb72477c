#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace vantiro {

/// Raised by a parser when its input cannot be read at all; single broken items become issues instead.
class ImportParseException final : public std::runtime_error {
public:
    explicit ImportParseException(std::string message, std::optional<std::string> path = std::nullopt);

    const std::string& message() const noexcept { return m_message; }
    const std::optional<std::string>& path() const noexcept { return m_path; }

private:
    std::string m_message;
    std::optional<std::string> m_path;
};

} // namespace vantiro
