#pragma once

#include "auth/model/auth_setting.h"
#include "auth/model/oauth2_token.h"
#include "services/http_response.h"
#include "services/http_service.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vantiro {

// The outcome of one token request: a token, or the error to show (the server's own words when it
// gave an RFC 6749 error).
struct OAuth2Result {
    std::optional<OAuth2Token> token;
    std::string error;

    bool ok() const { return token.has_value(); }
};

// Talks to an OAuth 2.0 token endpoint through HttpService. Settings are taken as resolved (no
// placeholders left); checking them is the caller's part, see OAuth2Settings resolution in
// OAuth2TokenManager. Calls block until the endpoint answers: run them off the UI thread.
class OAuth2Client final {
public:
    using Clock = std::function<int64_t()>;

    explicit OAuth2Client(HttpService& http, Clock now = systemNow);

    // Client credentials or password grant, as the settings name.
    OAuth2Result requestToken(const OAuth2Settings& settings);
    // Authorization code grant: trades the code for a token, proving the PKCE verifier.
    OAuth2Result exchangeCode(const OAuth2Settings& settings, const std::string& code, const std::string& redirectUri,
                              const std::string& codeVerifier);
    // A new access token for a refresh token; a response without a new refresh token keeps the old one.
    OAuth2Result refresh(const OAuth2Settings& settings, const std::string& refreshToken);

    // The authorization URL the browser opens for the code flow.
    static std::string authorizationUrl(const OAuth2Settings& settings, const std::string& redirectUri,
                                        const std::string& state, const std::string& codeChallenge);

    // Reads a token endpoint's answer (RFC 6749 section 5): a token from a 2xx JSON object with
    // "access_token"; otherwise the error as the server gave it, with the status and body when
    // the answer is not an RFC 6749 error. `now` turns "expires_in" into an expiry time.
    static OAuth2Result parseTokenResponse(const HttpResponse& response, int64_t now);

    static int64_t systemNow();

private:
    OAuth2Result post(const OAuth2Settings& settings, std::vector<std::pair<std::string, std::string>> form);

    HttpService& m_http;
    Clock m_now;
};

} // namespace vantiro
