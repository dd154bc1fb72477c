#pragma once

#include "imports/core/import_issue.h"
#include "imports/core/parsed_data.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

/// The request authentication of the source files, turned into the headers it stands for. Every source
/// parser uses the same rules, so one credential imports alike from either tool.
class AuthHeaders final {
public:
    /// "Authorization: Bearer <token>"; nothing without a token.
    static void bearer(const std::optional<std::string>& token, std::vector<ParsedHeader>& headers);

    /// "Authorization: Basic " + Base64 of "<username>:<password>" (a missing part counts as empty).
    static void basic(const std::optional<std::string>& username, const std::optional<std::string>& password,
                      std::vector<ParsedHeader>& headers);

    /// A header of the given key and value when `inHeader`; a warning that names the key otherwise.
    /// Nothing when the key or the value is missing.
    static void apiKey(const std::optional<std::string>& key, const std::optional<std::string>& value, bool inHeader,
                       std::vector<ParsedHeader>& headers, std::vector<ImportIssue>& issues);

    /// The warning for an authentication type that gives no header.
    static ImportIssue unsupported(const std::string& type);

    /// Standard Base64 (RFC 4648, with padding).
    static std::string base64(std::string_view bytes);
};

} // namespace vantiro
