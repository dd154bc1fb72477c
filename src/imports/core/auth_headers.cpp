/*
 * Turns imported credentials into enabled headers appended to the caller's list, and into warnings
 * where no header can carry them.
 */
#include "imports/core/auth_headers.h"

#include "core/utils/base64.h"

namespace vantiro {

// Only a missing token is skipped; an empty one still adds the header.
void AuthHeaders::bearer(const std::optional<std::string>& token, std::vector<ParsedHeader>& headers) {
    if (token) {
        headers.push_back({"Authorization", "Bearer " + *token, true});
    }
}

void AuthHeaders::basic(const std::optional<std::string>& username, const std::optional<std::string>& password,
                        std::vector<ParsedHeader>& headers) {
    // A missing part counts as empty and the colon stays: user "a" without a password encodes "a:"
    // as "YTo=".
    headers.push_back({"Authorization", "Basic " + base64(username.value_or("") + ":" + password.value_or("")), true});
}

void AuthHeaders::apiKey(const std::optional<std::string>& key, const std::optional<std::string>& value, bool inHeader,
                         std::vector<ParsedHeader>& headers, std::vector<ImportIssue>& issues) {
    // Half a pair adds neither a header nor an issue.
    if (!key || !value) {
        return;
    }
    if (inHeader) {
        headers.push_back({*key, *value, true});
    } else {
        // The warning names the key but leaves out its value, which may be secret.
        issues.push_back(ImportIssue::warning("API Key auth with query placement is not supported. Key \"" + *key +
                                              "\" was skipped."));
    }
}

ImportIssue AuthHeaders::unsupported(const std::string& type) {
    return ImportIssue::warning("Auth type \"" + type +
                                "\" is not fully supported during import. The request was imported without "
                                "authentication headers.");
}

std::string AuthHeaders::base64(std::string_view bytes) {
    return base64Encode(bytes);
}

} // namespace vantiro
