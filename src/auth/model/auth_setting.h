#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

// How a request, folder or collection authenticates. Stored by value ("inherit", "bearer", ...).
enum class AuthMode { inherit, none, bearer, basic, apiKey, digest, awsSigV4, oauth2 };
enum class ApiKeyPlacement { header, query };
enum class OAuth2Grant { clientCredentials, password, authorizationCode };
// Where the client id and secret go in a token request: an HTTP Basic header or the form body.
enum class OAuth2ClientAuth { basicHeader, body };

std::string_view toValue(AuthMode mode);
std::string_view toValue(ApiKeyPlacement placement);
std::string_view toValue(OAuth2Grant grant);
std::string_view toValue(OAuth2ClientAuth clientAuth);
// Each throws std::invalid_argument naming the text and the valid values.
AuthMode authModeFromValue(std::string_view text);
ApiKeyPlacement apiKeyPlacementFromValue(std::string_view text);
OAuth2Grant oauth2GrantFromValue(std::string_view text);
OAuth2ClientAuth oauth2ClientAuthFromValue(std::string_view text);

// One extra parameter of a token or authorization request (audience, resource, ...).
struct AuthParameter {
    std::string key;
    std::string value;
    bool enabled = true;

    bool operator==(const AuthParameter&) const = default;
};

struct OAuth2Settings {
    OAuth2Grant grant = OAuth2Grant::clientCredentials;
    std::string tokenUrl;
    std::string authorizationUrl;
    std::string clientId;
    std::string clientSecret;
    std::string scope;
    std::string audience;
    // For the password grant.
    std::string username;
    std::string password;
    OAuth2ClientAuth clientAuth = OAuth2ClientAuth::basicHeader;
    // Put before the token in the Authorization header.
    std::string headerPrefix = "Bearer";
    std::vector<AuthParameter> extraParameters;

    bool operator==(const OAuth2Settings&) const = default;
};

// The authentication setting of one request version, folder or collection: a mode and its fields.
// Every text field may hold {{name}} placeholders, resolved at send time. Fields of the modes not
// chosen are kept while the setting lives in memory, so switching the mode back loses nothing, but
// only the chosen mode's fields are stored.
struct AuthSetting {
    AuthMode mode = AuthMode::inherit;

    // Bearer
    std::string token;
    std::string prefix = "Bearer";
    // Basic and Digest
    std::string username;
    std::string password;
    // API key
    std::string keyName;
    std::string keyValue;
    ApiKeyPlacement placement = ApiKeyPlacement::header;
    // AWS Signature v4
    std::string accessKey;
    std::string secretKey;
    std::string sessionToken;
    std::string region;
    std::string service;
    // OAuth 2.0
    OAuth2Settings oauth2;

    static AuthSetting inherit();
    static AuthSetting none();
    static AuthSetting bearer(std::string token, std::string prefix = "Bearer");
    static AuthSetting basic(std::string username, std::string password);
    static AuthSetting apiKey(std::string name, std::string value, ApiKeyPlacement placement);
    static AuthSetting digest(std::string username, std::string password);
    static AuthSetting awsSigV4(std::string accessKey, std::string secretKey, std::string region, std::string service,
                                std::string sessionToken = {});
    static AuthSetting oauth2Setting(OAuth2Settings settings);

    // The stored form: {"mode": ...} plus the chosen mode's fields, secrets included (the
    // database and an import preview hold them as given).
    nlohmann::ordered_json toJson() const;
    // Reads the stored form; a missing field is empty (or its default). Throws
    // std::invalid_argument for an unknown mode or a field of the wrong type.
    static AuthSetting fromJson(const nlohmann::ordered_json& json);

    // The storage text, and back; an absent (NULL) column reads as `whenAbsent`.
    std::string toStorage() const;
    static AuthSetting fromStorage(const std::optional<std::string>& text, const AuthSetting& whenAbsent);
    static AuthSetting fromStorage(const std::optional<std::string>& text);

    // Equal in what is stored: the mode and that mode's fields, so a setting read back from the
    // database equals the one written.
    bool operator==(const AuthSetting& other) const;
};

} // namespace vantiro
