#include "imports/core/auth_headers.h"

namespace vantiro {

void AuthHeaders::bearer(const std::optional<std::string>& token, std::vector<ParsedHeader>& headers) {
    if (token) {
        headers.push_back({"Authorization", "Bearer " + *token, true});
    }
}

void AuthHeaders::basic(const std::optional<std::string>& username, const std::optional<std::string>& password,
                        std::vector<ParsedHeader>& headers) {
    headers.push_back({"Authorization", "Basic " + base64(username.value_or("") + ":" + password.value_or("")), true});
}

void AuthHeaders::apiKey(const std::optional<std::string>& key, const std::optional<std::string>& value, bool inHeader,
                         std::vector<ParsedHeader>& headers, std::vector<ImportIssue>& issues) {
    if (!key || !value) {
        return;
    }
    if (inHeader) {
        headers.push_back({*key, *value, true});
    } else {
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
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned int chunk = (static_cast<unsigned char>(bytes[i]) << 16) |
                                   (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                                   static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(chunk >> 18) & 63];
        out += kAlphabet[(chunk >> 12) & 63];
        out += kAlphabet[(chunk >> 6) & 63];
        out += kAlphabet[chunk & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        unsigned int chunk = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) {
            chunk |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        out += kAlphabet[(chunk >> 18) & 63];
        out += kAlphabet[(chunk >> 12) & 63];
        out += rest == 2 ? kAlphabet[(chunk >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

} // namespace vantiro
