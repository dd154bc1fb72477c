#pragma once

#include <string>

namespace vantiro {

enum class ImportIssueSeverity { warning, error };

/// One problem met while importing: a skipped item (warning) or a part that could not be read (error).
struct ImportIssue {
    ImportIssueSeverity severity = ImportIssueSeverity::warning;
    std::string message;

    static ImportIssue warning(std::string text) { return {ImportIssueSeverity::warning, std::move(text)}; }
    static ImportIssue error(std::string text) { return {ImportIssueSeverity::error, std::move(text)}; }

    /// The warning for a request whose body could not be read: the request arrives without it.
    static ImportIssue unreadableBody(const std::string& requestName, const std::string& reason) {
        const std::string effect = "\" could not be read; the request was imported without a body (";
        return warning("The body of request \"" + requestName + effect + reason + ")");
    }

    bool operator==(const ImportIssue&) const = default;
};

} // namespace vantiro
