/*
 * Fills variables into OAuth 2.0 settings and picks the source of the access token. The two
 * resolving methods are static and ask no server: resolve reports a failure for work that must
 * stop, resolveForSend collects warnings and sets canRequest. Their output is what tokenForSend
 * and fetchNew expect, since these pass settings straight to the client, whose calls block. No
 * token is stored here: the caller hands in the kept one and saves the result when `fresh` is set.
 */
#include "auth/oauth2/oauth2_token_manager.h"

#include "auth/send/auth_fields.h"

namespace vantiro {

OAuth2TokenManager::OAuth2TokenManager(OAuth2Client& client, OAuth2Client::Clock now)
    : m_client(client), m_now(std::move(now)) {}

std::optional<std::string> OAuth2TokenManager::resolve(const OAuth2Settings& settings,
                                                       const VariableResolver::Variables& variables,
                                                       OAuth2Settings& resolved) {
    std::optional<std::string> failure;
    // All calls share `failure`, and auth_fields::resolve leaves it alone once set, so the call
    // order decides what is reported: with token URL and client ID both empty, the token URL is
    // named.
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
    // A parameter that is switched off keeps its placeholders as typed and cannot cause a failure.
    // The key is resolved first because the value's label quotes it.
    for (AuthParameter& parameter : resolved.extraParameters) {
        if (parameter.enabled) {
            parameter.key = field("Parameter name", parameter.key, false);
            parameter.value = field("Parameter " + parameter.key, parameter.value, false);
        }
    }
    // Runs last so that a missing value is reported ahead of a wrong scheme. An empty URL is
    // skipped, as the grant that needs it has already failed above.
    for (const std::string* url : {&resolved.tokenUrl, &resolved.authorizationUrl}) {
        if (!failure && !url->empty() && url->rfind("http://", 0) != 0 && url->rfind("https://", 0) != 0) {
            failure = std::string("Authentication: the field \"") +
                      (url == &resolved.tokenUrl ? "Token URL" : "Authorization URL") +
                      "\" must start with http:// or https://";
        }
    }
    return failure;
}

OAuth2TokenManager::SendSettings OAuth2TokenManager::resolveForSend(const OAuth2Settings& settings,
                                                                   const VariableResolver::Variables& variables) {
    SendSettings out;
    const auto field = [&](std::string_view label, const std::string& text, bool expected) {
        return auth_fields::resolve(label, text, variables, expected, out.warnings);
    };
    OAuth2Settings& resolved = out.resolved;
    resolved = settings;
    resolved.tokenUrl = field("OAuth 2.0 token URL", settings.tokenUrl, true);
    resolved.clientId = field("OAuth 2.0 client ID", settings.clientId, true);
    resolved.clientSecret = field("OAuth 2.0 client secret", settings.clientSecret, false);
    resolved.scope = field("OAuth 2.0 scope", settings.scope, false);
    resolved.audience = field("OAuth 2.0 audience", settings.audience, false);
    resolved.username = field("OAuth 2.0 username", settings.username, settings.grant == OAuth2Grant::password);
    resolved.password = field("OAuth 2.0 password", settings.password, false);
    // The browser's page and the header prefix are no part of asking for a token.
    resolved.authorizationUrl = VariableResolver::resolve(settings.authorizationUrl, variables);
    // Resolved without a warning because AuthApplier resolves the prefix again under its own
    // label; collecting one here too would name it twice.
    resolved.headerPrefix = VariableResolver::resolve(settings.headerPrefix, variables);
    for (AuthParameter& parameter : resolved.extraParameters) {
        if (parameter.enabled) {
            parameter.key = field("OAuth 2.0 parameter name", parameter.key, false);
            parameter.value = field("OAuth 2.0 parameter " + parameter.key, parameter.value, false);
        }
    }
    const std::string& url = resolved.tokenUrl;
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!url.empty() && !auth_fields::hasPlaceholder(url) && !web) {
        out.warnings.emplace_back("OAuth 2.0 token URL does not start with http:// or https://");
    }
    out.canRequest = web && !auth_fields::hasPlaceholder(url);
    return out;
}

// Must stay the same test as the first step of tokenForSend, so that true here means a send makes
// no token request.
bool OAuth2TokenManager::usable(const std::optional<OAuth2Token>& kept) const {
    return kept && !kept->accessToken.empty() && !kept->expiresWithin(m_now(), kRefreshMarginSeconds);
}

// Tries the kept token, then its refresh token, then a new grant. With the 60-second margin a
// token with 30 seconds left is not reused, which leaves time for the request to arrive. Each
// failure returns `fresh` as false, so the caller does not overwrite what it keeps.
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
            // Returns here to pass on the server's reason; going on would replace it with the
            // general "has expired" message below.
            return {{std::nullopt, "Refreshing the OAuth 2.0 access token failed: " + refreshed.error}, false};
        }
    }
    if (resolved.grant == OAuth2Grant::authorizationCode) {
        return {{std::nullopt, kept ? "The OAuth 2.0 access token has expired; get a new access token"
                                    : "There is no OAuth 2.0 access token yet; get a new access token first"},
                false};
    }
    OAuth2Result fetched = m_client.requestToken(resolved);
    const bool ok = fetched.ok();
    if (!ok) {
        fetched.error = "The OAuth 2.0 token request failed: " + fetched.error;
    }
    return {std::move(fetched), ok};
}

OAuth2Result OAuth2TokenManager::fetchNew(const OAuth2Settings& resolved) {
    return m_client.requestToken(resolved);
}

} // namespace vantiro
