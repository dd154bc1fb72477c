/*
 * Converts an authentication setting between its in-memory struct and its stored JSON text. Each
 * enum has a table pairing its values with their stored names, and both directions of conversion
 * read that same table. Writing goes from toStorage through toJson; reading goes from fromStorage
 * through fromJson, which takes the mode first and then the members belonging to that mode. The
 * two switches must stay in step, because a field written under one name and read under another
 * would be lost without an error. Malformed stored input surfaces as std::invalid_argument.
 */
#include "auth/model/auth_setting.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace vantiro {
namespace {

using Json = nlohmann::ordered_json;

// Looks for an exact, case-sensitive match and gathers the names it passes on the way, so a failed
// search already holds the full list for the message. For the text "cookie", the placement table
// gives: Invalid API key placement: "cookie". Valid values are: header, query.
template <typename Enum, size_t N>
Enum fromValue(std::string_view text, const std::array<std::pair<Enum, std::string_view>, N>& table,
               const char* what) {
    std::string valid;
    for (const auto& [value, name] : table) {
        if (name == text) {
            return value;
        }
        // The separator goes before each name except the first, which leaves no trailing comma.
        valid += (valid.empty() ? "" : ", ") + std::string(name);
    }
    throw std::invalid_argument(std::string("Invalid ") + what + ": \"" + std::string(text) +
                                "\". Valid values are: " + valid);
}

// The reverse lookup does not throw: a value with no row in the table yields the first row's name.
// A new enumerator therefore needs its own row, or it would be stored under the name of another
// value.
template <typename Enum, size_t N>
std::string_view toValueIn(Enum value, const std::array<std::pair<Enum, std::string_view>, N>& table) {
    for (const auto& [candidate, name] : table) {
        if (candidate == value) {
            return name;
        }
    }
    return table.front().second;
}

// These names are the stored format, so renaming one makes settings already saved under the old
// name fail to load. The order matters in two places: the first row is the fallback of toValueIn,
// and error messages list the names in this order.
constexpr std::array<std::pair<AuthMode, std::string_view>, 8> kModes{{{AuthMode::inherit, "inherit"},
                                                                       {AuthMode::none, "none"},
                                                                       {AuthMode::bearer, "bearer"},
                                                                       {AuthMode::basic, "basic"},
                                                                       {AuthMode::apiKey, "apikey"},
                                                                       {AuthMode::digest, "digest"},
                                                                       {AuthMode::awsSigV4, "awsv4"},
                                                                       {AuthMode::oauth2, "oauth2"}}};
constexpr std::array<std::pair<ApiKeyPlacement, std::string_view>, 2> kPlacements{
    {{ApiKeyPlacement::header, "header"}, {ApiKeyPlacement::query, "query"}}};
constexpr std::array<std::pair<OAuth2Grant, std::string_view>, 3> kGrants{
    {{OAuth2Grant::clientCredentials, "client_credentials"},
     {OAuth2Grant::password, "password"},
     {OAuth2Grant::authorizationCode, "authorization_code"}}};
constexpr std::array<std::pair<OAuth2ClientAuth, std::string_view>, 2> kClientAuths{
    {{OAuth2ClientAuth::basicHeader, "header"}, {OAuth2ClientAuth::body, "body"}}};

// Reads one member as text: absent or null is the default, anything but a string is an error.
std::string text(const Json& json, const char* key, std::string fallback = {}) {
    const auto it = json.find(key);
    // Only an absent or null member takes the fallback. An empty string that is present stays
    // empty, so a bearer prefix cleared on purpose does not come back as "Bearer".
    if (it == json.end() || it->is_null()) {
        return fallback;
    }
    if (!it->is_string()) {
        throw std::invalid_argument(std::string("Invalid authentication: \"") + key + "\" is not a text");
    }
    return it->get<std::string>();
}

// Writes the member even when the value is empty, which lets the reader tell a cleared field from
// a missing one.
void put(Json& json, const char* key, const std::string& value) {
    json[key] = value;
}

} // namespace

std::string_view toValue(AuthMode mode) {
    return toValueIn(mode, kModes);
}
std::string_view toValue(ApiKeyPlacement placement) {
    return toValueIn(placement, kPlacements);
}
std::string_view toValue(OAuth2Grant grant) {
    return toValueIn(grant, kGrants);
}
std::string_view toValue(OAuth2ClientAuth clientAuth) {
    return toValueIn(clientAuth, kClientAuths);
}
AuthMode authModeFromValue(std::string_view text) {
    return fromValue(text, kModes, "authentication mode");
}
ApiKeyPlacement apiKeyPlacementFromValue(std::string_view text) {
    return fromValue(text, kPlacements, "API key placement");
}
OAuth2Grant oauth2GrantFromValue(std::string_view text) {
    return fromValue(text, kGrants, "OAuth 2.0 grant type");
}
OAuth2ClientAuth oauth2ClientAuthFromValue(std::string_view text) {
    return fromValue(text, kClientAuths, "OAuth 2.0 client authentication");
}

// Differs from inherit(): none is a decision of its own and ends the search in
// resolveEffectiveAuth, while inherit passes the search on to the next scope.
AuthSetting AuthSetting::none() {
    AuthSetting setting;
    setting.mode = AuthMode::none;
    return setting;
}

AuthSetting AuthSetting::bearer(std::string token, std::string prefix) {
    AuthSetting setting;
    setting.mode = AuthMode::bearer;
    setting.token = std::move(token);
    setting.prefix = std::move(prefix);
    return setting;
}

AuthSetting AuthSetting::basic(std::string username, std::string password) {
    AuthSetting setting;
    setting.mode = AuthMode::basic;
    setting.username = std::move(username);
    setting.password = std::move(password);
    return setting;
}

AuthSetting AuthSetting::apiKey(std::string name, std::string value, ApiKeyPlacement placement) {
    AuthSetting setting;
    setting.mode = AuthMode::apiKey;
    setting.keyName = std::move(name);
    setting.keyValue = std::move(value);
    setting.placement = placement;
    return setting;
}

// Digest uses the same two fields as Basic, so it builds a Basic setting and then replaces the
// mode.
AuthSetting AuthSetting::digest(std::string username, std::string password) {
    AuthSetting setting = basic(std::move(username), std::move(password));
    setting.mode = AuthMode::digest;
    return setting;
}

AuthSetting AuthSetting::awsSigV4(std::string accessKey, std::string secretKey, std::string region,
                                  std::string service, std::string sessionToken) {
    AuthSetting setting;
    setting.mode = AuthMode::awsSigV4;
    setting.accessKey = std::move(accessKey);
    setting.secretKey = std::move(secretKey);
    setting.region = std::move(region);
    setting.service = std::move(service);
    setting.sessionToken = std::move(sessionToken);
    return setting;
}

AuthSetting AuthSetting::oauth2Setting(OAuth2Settings settings) {
    AuthSetting setting;
    setting.mode = AuthMode::oauth2;
    setting.oauth2 = std::move(settings);
    return setting;
}

// Starts with the mode and adds only the fields of that mode, so values left over from another
// mode do not reach storage. The ordered JSON type keeps members in insertion order, which makes
// the output the same for equal settings.
nlohmann::ordered_json AuthSetting::toJson() const {
    Json json{{"mode", toValue(mode)}};
    switch (mode) {
    case AuthMode::inherit:
    case AuthMode::none:
        break;
    case AuthMode::bearer:
        put(json, "token", token);
        put(json, "prefix", prefix);
        break;
    // Both modes store the same members; the "mode" member alone tells them apart when read back.
    case AuthMode::basic:
    case AuthMode::digest:
        put(json, "username", username);
        put(json, "password", password);
        break;
    case AuthMode::apiKey:
        put(json, "key", keyName);
        put(json, "value", keyValue);
        json["in"] = toValue(placement);
        break;
    case AuthMode::awsSigV4:
        put(json, "accessKey", accessKey);
        put(json, "secretKey", secretKey);
        put(json, "sessionToken", sessionToken);
        put(json, "region", region);
        put(json, "service", service);
        break;
    // The "username" and "password" members here come from the nested OAuth 2.0 settings, not from
    // the Basic and Digest fields of the same names.
    case AuthMode::oauth2: {
        json["grantType"] = toValue(oauth2.grant);
        put(json, "tokenUrl", oauth2.tokenUrl);
        put(json, "authorizationUrl", oauth2.authorizationUrl);
        put(json, "clientId", oauth2.clientId);
        put(json, "clientSecret", oauth2.clientSecret);
        put(json, "scope", oauth2.scope);
        put(json, "audience", oauth2.audience);
        put(json, "username", oauth2.username);
        put(json, "password", oauth2.password);
        json["clientAuthentication"] = toValue(oauth2.clientAuth);
        put(json, "headerPrefix", oauth2.headerPrefix);
        Json extra = Json::array();
        for (const AuthParameter& parameter : oauth2.extraParameters) {
            // Disabled parameters are stored too, with their flag, so that switching one off does
            // not delete it.
            extra.push_back(Json{{"key", parameter.key}, {"value", parameter.value}, {"enabled", parameter.enabled}});
        }
        json["extraParameters"] = std::move(extra);
        break;
    }
    }
    return json;
}

// Fills a default setting, so fields outside the chosen mode keep their defaults. Members that the
// mode does not use are ignored. An empty object reads as inherit, because that is the fallback
// for a missing mode.
AuthSetting AuthSetting::fromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) {
        throw std::invalid_argument("Invalid authentication: not an object");
    }
    AuthSetting setting;
    setting.mode = authModeFromValue(text(json, "mode", "inherit"));
    switch (setting.mode) {
    case AuthMode::inherit:
    case AuthMode::none:
        break;
    case AuthMode::bearer:
        setting.token = text(json, "token");
        setting.prefix = text(json, "prefix", "Bearer");
        break;
    case AuthMode::basic:
    case AuthMode::digest:
        setting.username = text(json, "username");
        setting.password = text(json, "password");
        break;
    case AuthMode::apiKey:
        setting.keyName = text(json, "key");
        setting.keyValue = text(json, "value");
        // The fallback is a stored name and passes through the same lookup as given text, so it
        // has to match a row of the table.
        setting.placement = apiKeyPlacementFromValue(text(json, "in", "header"));
        break;
    case AuthMode::awsSigV4:
        setting.accessKey = text(json, "accessKey");
        setting.secretKey = text(json, "secretKey");
        setting.sessionToken = text(json, "sessionToken");
        setting.region = text(json, "region");
        setting.service = text(json, "service");
        break;
    case AuthMode::oauth2: {
        OAuth2Settings& o = setting.oauth2;
        o.grant = oauth2GrantFromValue(text(json, "grantType", "client_credentials"));
        o.tokenUrl = text(json, "tokenUrl");
        o.authorizationUrl = text(json, "authorizationUrl");
        o.clientId = text(json, "clientId");
        o.clientSecret = text(json, "clientSecret");
        o.scope = text(json, "scope");
        o.audience = text(json, "audience");
        o.username = text(json, "username");
        o.password = text(json, "password");
        o.clientAuth = oauth2ClientAuthFromValue(text(json, "clientAuthentication", "header"));
        o.headerPrefix = text(json, "headerPrefix", "Bearer");
        // An absent or null list leaves the parameters empty; any other type that is not an array
        // is refused.
        if (const auto extra = json.find("extraParameters"); extra != json.end() && !extra->is_null()) {
            if (!extra->is_array()) {
                throw std::invalid_argument("Invalid authentication: \"extraParameters\" is not a list");
            }
            for (const Json& entry : *extra) {
                if (!entry.is_object()) {
                    throw std::invalid_argument("Invalid authentication: an extra parameter is not an object");
                }
                // A missing flag means enabled. Unlike the text members, a null here is refused,
                // because null is not a boolean.
                const auto enabled = entry.find("enabled");
                if (enabled != entry.end() && !enabled->is_boolean()) {
                    throw std::invalid_argument("Invalid authentication: \"enabled\" is not true or false");
                }
                o.extraParameters.push_back(
                    {text(entry, "key"), text(entry, "value"), enabled == entry.end() || enabled->get<bool>()});
            }
        }
        break;
    }
    }
    return setting;
}

// The dump is compact, on one line. The library throws its own exception, not
// std::invalid_argument, when a field holds text that is not valid UTF-8.
std::string AuthSetting::toStorage() const {
    return toJson().dump();
}

AuthSetting AuthSetting::inherit() {
    return AuthSetting();
}

AuthSetting AuthSetting::fromStorage(const std::optional<std::string>& text) {
    return fromStorage(text, inherit());
}

// Only a missing value yields whenAbsent. Text that is present must parse and be an object: the
// stored text null is valid JSON, yet fromJson refuses it.
AuthSetting AuthSetting::fromStorage(const std::optional<std::string>& text, const AuthSetting& whenAbsent) {
    if (!text) {
        return whenAbsent;
    }
    Json json;
    try {
        json = Json::parse(*text);
    } catch (const Json::exception&) {
        // Turns the library's parse error into the exception type that fromJson throws, so callers
        // handle one type for all bad stored text.
        throw std::invalid_argument("Invalid authentication: the stored text is not JSON");
    }
    return fromJson(json);
}

// Comparing the modes first avoids building JSON for settings that clearly differ. Two bearer
// settings with the same token and prefix are equal even if their leftover usernames differ. The
// defaulted comparisons of AuthScope and EffectiveAuth rely on this operator as well.
bool AuthSetting::operator==(const AuthSetting& other) const {
    return mode == other.mode && toJson() == other.toJson();
}

} // namespace vantiro
