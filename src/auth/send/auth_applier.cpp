#include "auth/send/auth_applier.h"

#include "auth/send/auth_fields.h"
#include "core/utils/ascii_text.h"
#include "core/utils/base64.h"

#include <set>

namespace vantiro {
namespace {

bool hasHeader(const HeaderList& headers, std::string_view name) {
    const std::string wanted = asciiLower(name);
    for (const auto& [key, value] : headers) {
        if (asciiLower(key) == wanted) {
            return true;
        }
    }
    return false;
}

// The header a setting adds by itself, by name; empty when it adds none (or adds only a query
// parameter). Digest and AWS add Authorization through libcurl.
std::string headerAddedBy(const AuthSetting& auth) {
    switch (auth.mode) {
    case AuthMode::bearer:
    case AuthMode::basic:
    case AuthMode::digest:
    case AuthMode::awsSigV4:
    case AuthMode::oauth2:
        return "Authorization";
    case AuthMode::apiKey:
        return auth.placement == ApiKeyPlacement::header ? auth.keyName : std::string();
    case AuthMode::inherit:
    case AuthMode::none:
        return {};
    }
    return {};
}

// Adds "name=value" to the query, before any fragment.
std::string withQueryParameter(const std::string& url, const std::string& name, const std::string& value) {
    const size_t hash = url.find('#');
    std::string base = url.substr(0, hash);
    const std::string fragment = hash == std::string::npos ? std::string() : url.substr(hash);
    const char separator =
        base.find('?') == std::string::npos ? '?' : (base.back() == '?' || base.back() == '&' ? '\0' : '&');
    if (separator != '\0') {
        base += separator;
    }
    return base + auth_fields::percentEncode(name) + "=" + auth_fields::percentEncode(value) + fragment;
}

} // namespace

std::string AuthApplier::basicCredentials(const std::string& user, const std::string& password) {
    return "Basic " + base64Encode(user + ":" + password);
}

std::optional<std::string> AuthApplier::overriddenHeader(const HeaderList& headers, const AuthSetting& auth) {
    const std::string name = headerAddedBy(auth);
    if (!name.empty() && hasHeader(headers, name)) {
        return name;
    }
    return std::nullopt;
}

void AuthApplier::addInheritedHeaders(HeaderList& headers, const std::vector<std::vector<Header>>& scopes) {
    std::set<std::string> taken;
    for (const auto& [key, value] : headers) {
        taken.insert(asciiLower(key));
    }
    HeaderList inherited;
    for (const std::vector<Header>& scope : scopes) {
        HeaderList fromScope;
        for (const Header& header : scope) {
            if (header.enabled && taken.insert(asciiLower(header.key)).second) {
                fromScope.emplace_back(header.key, header.value);
            }
        }
        // Outer scopes come first on the wire, as they are the more general.
        inherited.insert(inherited.begin(), fromScope.begin(), fromScope.end());
    }
    headers.insert(headers.begin(), inherited.begin(), inherited.end());
}

std::optional<std::string> AuthApplier::apply(HttpService::Request& request, const AuthSetting& auth,
                                              const std::optional<OAuth2Token>& token) {
    const auto& variables = request.variables;
    std::optional<std::string> failure;
    const auto field = [&](std::string_view label, const std::string& text, bool required) {
        return auth_fields::resolve(label, text, variables, required, failure);
    };
    const auto addHeader = [&](const std::string& name, std::string value) {
        if (!hasHeader(request.headers, name)) {
            request.headers.emplace_back(name, std::move(value));
        }
    };

    switch (auth.mode) {
    case AuthMode::inherit:
    case AuthMode::none:
        return std::nullopt;
    case AuthMode::bearer: {
        const std::string prefix = field("Prefix", auth.prefix, false);
        const std::string tokenText = field("Token", auth.token, true);
        if (failure) {
            return failure;
        }
        addHeader("Authorization", prefix.empty() ? tokenText : prefix + " " + tokenText);
        return std::nullopt;
    }
    case AuthMode::basic: {
        const std::string user = field("Username", auth.username, true);
        const std::string password = field("Password", auth.password, false);
        if (failure) {
            return failure;
        }
        addHeader("Authorization", basicCredentials(user, password));
        return std::nullopt;
    }
    case AuthMode::apiKey: {
        const std::string name = field("Key", auth.keyName, true);
        const std::string value = field("Value", auth.keyValue, false);
        if (failure) {
            return failure;
        }
        if (auth.placement == ApiKeyPlacement::header) {
            addHeader(name, value);
        } else {
            request.url = withQueryParameter(request.url, name, value);
        }
        return std::nullopt;
    }
    case AuthMode::digest: {
        const std::string user = field("Username", auth.username, true);
        const std::string password = field("Password", auth.password, false);
        if (failure) {
            return failure;
        }
        if (!hasHeader(request.headers, "Authorization")) {
            request.curlAuth = HttpService::CurlAuth{HttpService::CurlAuth::Kind::digest, user, password, {}};
        }
        return std::nullopt;
    }
    case AuthMode::awsSigV4: {
        const std::string accessKey = field("Access key", auth.accessKey, true);
        const std::string secretKey = field("Secret key", auth.secretKey, true);
        const std::string sessionToken = field("Session token", auth.sessionToken, false);
        const std::string region = field("Region", auth.region, true);
        const std::string service = field("Service", auth.service, true);
        if (failure) {
            return failure;
        }
        // libcurl reads the provider string split at colons.
        if (region.find(':') != std::string::npos) {
            return "Authentication: the field \"Region\" must not contain ':'";
        }
        if (service.find(':') != std::string::npos) {
            return "Authentication: the field \"Service\" must not contain ':'";
        }
        if (!hasHeader(request.headers, "Authorization")) {
            request.curlAuth = HttpService::CurlAuth{HttpService::CurlAuth::Kind::awsSigV4, accessKey, secretKey,
                                                     "aws:amz:" + region + ":" + service};
            if (!sessionToken.empty()) {
                addHeader("X-Amz-Security-Token", sessionToken);
            }
        }
        return std::nullopt;
    }
    case AuthMode::oauth2: {
        if (hasHeader(request.headers, "Authorization")) {
            return std::nullopt;
        }
        if (!token || token->accessToken.empty()) {
            return std::string("Authentication: there is no OAuth 2.0 access token yet; get a new access token first");
        }
        const std::string prefix = field("Header prefix", auth.oauth2.headerPrefix, false);
        if (failure) {
            return failure;
        }
        addHeader("Authorization", prefix.empty() ? token->accessToken : prefix + " " + token->accessToken);
        return std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace vantiro
