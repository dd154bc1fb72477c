#include "auth/oauth2/oauth2_token_manager.h"

#include "auth/send/auth_fields.h"

namespace vantiro {

OAuth2TokenManager::OAuth2TokenManager(OAuth2Client& client, OAuth2Client::Clock now)
    : m_client(client), m_now(std::move(now)) {}

std::optional<std::string> OAuth2TokenManager::resolve(const OAuth2Settings& settings,
                                                       const VariableResolver::Variables& variables,
                                                       OAuth2Settings& resolved) {
    std::optional<std::string> failure;
    const auto field = [&](std::string_view label, const std::string& text, bool required) {
        return auth_fields::resolve(label, text, variables, required, failure);
    };
    resolved = settings;
    const bool codeFlow = settings.grant == OAuth2Grant::authorizationCode;
    const bool passwordGrant = settings.grant == OAuth2Grant::password;
    resolved.tokenUrl = field("Token URL", settings.tokenUrl, true);
    resolved.authorizationUrl = field("Authorization URL", settings.authorizationUrl, codeFlow);
    resolved.clientId = field("Client ID", settings.clientId, true);
    resolved.clientSecret = field("Client secret", settings.clientSecret, false);
    resolved.scope = field("Scope", settings.scope, false);
    resolved.audience = field("Audience", settings.audience, false);
    resolved.username = field("Username", settings.username, passwordGrant);
    resolved.password = field("Password", settings.password, false);
    resolved.headerPrefix = field("Header prefix", settings.headerPrefix, false);
    for (AuthParameter& parameter : resolved.extraParameters) {
        if (parameter.enabled) {
            parameter.key = field("Parameter name", parameter.key, false);
            parameter.value = field("Parameter " + parameter.key, parameter.value, false);
        }
    }
    for (const std::string* url : {&resolved.tokenUrl, &resolved.authorizationUrl}) {
        if (!failure && !url->empty() && url->rfind("http://", 0) != 0 && url->rfind("https://", 0) != 0) {
            failure = std::string("Authentication: the field \"") +
                      (url == &resolved.tokenUrl ? "Token URL" : "Authorization URL") +
                      "\" must start with http:// or https://";
        }
    }
    return failure;
}

OAuth2TokenManager::Decision OAuth2TokenManager::tokenForSend(const OAuth2Settings& resolved,
                                                              const std::optional<OAuth2Token>& kept) {
    const int64_t now = m_now();
    if (kept && !kept->accessToken.empty() && !kept->expiresWithin(now, kRefreshMarginSeconds)) {
        return {{kept, {}}, false};
    }
    if (kept && kept->refreshToken && !kept->refreshToken->empty()) {
        OAuth2Result refreshed = m_client.refresh(resolved, *kept->refreshToken);
        if (refreshed.ok()) {
            return {std::move(refreshed), true};
        }
        // A refused refresh token falls through to a new grant where no browser is needed.
        if (resolved.grant == OAuth2Grant::authorizationCode) {
            return {{std::nullopt, "Refreshing the access token failed: " + refreshed.error}, false};
        }
    }
    if (resolved.grant == OAuth2Grant::authorizationCode) {
        return {{std::nullopt, kept ? "Authentication: the OAuth 2.0 access token has expired; get a new access token"
                                    : "Authentication: there is no OAuth 2.0 access token yet; get a new access token "
                                      "first"},
                false};
    }
    OAuth2Result fetched = m_client.requestToken(resolved);
    const bool ok = fetched.ok();
    return {std::move(fetched), ok};
}

OAuth2Result OAuth2TokenManager::fetchNew(const OAuth2Settings& resolved) {
    return m_client.requestToken(resolved);
}

} // namespace vantiro
