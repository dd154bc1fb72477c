#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantiro {

// An OAuth 2.0 access token as the token endpoint gave it, kept for the place (request version,
// folder or collection) whose setting fetched it.
struct OAuth2Token {
    std::string accessToken;
    std::string tokenType;
    std::optional<std::string> refreshToken;
    // Seconds since the Unix epoch; absent when the server named no lifetime.
    std::optional<int64_t> expiresAt;
    std::string scope;

    // Whether the token is past its expiry, or within `marginSeconds` of it, at `now`.
    bool expiresWithin(int64_t now, int64_t marginSeconds) const {
        return expiresAt && *expiresAt - marginSeconds <= now;
    }

    bool operator==(const OAuth2Token&) const = default;
};

} // namespace vantiro
