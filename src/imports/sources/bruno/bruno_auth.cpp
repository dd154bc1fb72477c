/*
 * Turns Bruno's name for an authentication mode and a lookup for its members into one AuthSetting.
 * The mode picks the branch, and the lookup is then asked for that branch's members. A mode or
 * OAuth 2 grant with no branch adds an entry to the caller's issues and gives none, so the import
 * goes on without authentication for that item.
 */
#include "imports/sources/bruno/bruno_auth.h"

#include "imports/core/auth_headers.h"

namespace vantiro {

AuthSetting brunoAuthSetting(const std::string& mode,
                             const std::function<std::optional<std::string>(std::string_view)>& field,
                             std::vector<ImportIssue>& issues) {
    // `.bru` files name members in snake_case, YAML files in camelCase: the first that is present wins.
    const auto get = [&field](std::string_view name, std::string_view alternative = {}, const char* fallback = "") {
        // Presence decides, not content: a member that is there but empty gives an empty text, and
        // neither the alternative nor the fallback is used.
        if (auto value = field(name)) {
            return *value;
        }
        if (!alternative.empty()) {
            if (auto value = field(alternative)) {
                return *value;
            }
        }
        return std::string(fallback);
    };
    // An empty mode counts as inherit, not as none.
    if (mode.empty() || mode == "inherit") {
        return AuthSetting::inherit();
    }
    if (mode == "none") {
        return AuthSetting::none();
    }
    if (mode == "bearer") {
        return AuthSetting::bearer(get("token"));
    }
    if (mode == "basic") {
        return AuthSetting::basic(get("username"), get("password"));
    }
    if (mode == "digest") {
        return AuthSetting::digest(get("username"), get("password"));
    }
    if (mode == "apikey") {
        // An absent placement means header; a value other than exactly "header", even an empty
        // one, sends the key as a query parameter.
        const std::string placement = get("placement", {}, "header");
        return AuthSetting::apiKey(get("key"), get("value"),
                                   placement == "header" ? ApiKeyPlacement::header : ApiKeyPlacement::query);
    }
    if (mode == "awsv4") {
        return AuthSetting::awsSigV4(get("accessKeyId", "access_key_id"), get("secretAccessKey", "secret_access_key"),
                                     get("region"), get("service"), get("sessionToken", "session_token"));
    }
    if (mode == "oauth2") {
        // An absent grant type means the authorization code flow; an empty one matches no branch
        // below and is reported as unsupported.
        const std::string grant = get("grant_type", "grantType", "authorization_code");
        OAuth2Settings o;
        if (grant == "client_credentials") {
            o.grant = OAuth2Grant::clientCredentials;
        } else if (grant == "password") {
            o.grant = OAuth2Grant::password;
        } else if (grant == "authorization_code") {
            o.grant = OAuth2Grant::authorizationCode;
        } else {
            issues.push_back(AuthHeaders::unsupported("oauth2 " + grant));
            return AuthSetting::none();
        }
        o.tokenUrl = get("access_token_url", "accessTokenUrl");
        o.authorizationUrl = get("authorization_url", "authorizationUrl");
        o.clientId = get("client_id", "clientId");
        o.clientSecret = get("client_secret", "clientSecret");
        o.scope = get("scope");
        o.username = get("username");
        o.password = get("password");
        o.audience = get("audience");
        const std::string placement = get("credentials_placement", "credentialsPlacement", "body");
        // Credentials go in the body unless the value is exactly "basic_auth_header", so an
        // unknown placement also means the body.
        o.clientAuth = placement == "basic_auth_header" ? OAuth2ClientAuth::basicHeader : OAuth2ClientAuth::body;
        o.headerPrefix = get("token_header_prefix", "tokenHeaderPrefix", "Bearer");
        return AuthSetting::oauth2Setting(std::move(o));
    }
    issues.push_back(AuthHeaders::unsupported(mode));
    return AuthSetting::none();
}

} // namespace vantiro
