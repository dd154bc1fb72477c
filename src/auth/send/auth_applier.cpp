/*
 * Puts an effective authentication setting onto an outgoing request. apply first gives way to a
 * header the user set, then resolves the mode's fields and changes the headers, the URL or
 * curlAuth, which leaves digest and AWS signing to libcurl. Problems become warnings and do not
 * stop the send. fieldWarnings gets the same warnings from a throwaway request, and
 * addInheritedHeaders merges the headers of outer scopes by name.
 */
#include "auth/send/auth_applier.h"

#include "auth/oauth2/oauth2_token_manager.h"
#include "auth/send/auth_fields.h"
#include "core/utils/ascii_text.h"
#include "core/utils/base64.h"

#include <algorithm>
#include <cctype>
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

// RFC 9110's token characters: what a header name may hold.
bool isHeaderName(std::string_view name) {
    static constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
    // The cast matters: std::isalnum is undefined for negative values, which a plain char can hold
    // for non-ASCII bytes. An empty name is refused, since all_of alone would accept it.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || kSymbols.find(c) != std::string_view::npos;
    });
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
        // The key name is given as typed, before variables are filled in, so apply compares the
        // resolved name once more when it adds the header.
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
    // User "a" with password "b" gives "Basic YTpi". The receiver splits at the first colon, so a
    // password may hold colons but a user name may not.
    return "Basic " + base64Encode(user + ":" + password);
}

std::optional<std::string> AuthApplier::overriddenHeader(const HeaderList& headers, const AuthSetting& auth) {
    const std::string name = headerAddedBy(auth);
    // An API key sent in the query gives an empty name here, and so counts as not overridden.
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
            // The enabled test comes first so that a disabled header does not claim its name and
            // an outer scope can still supply it. insert() reports false for a name already taken,
            // which also drops a repeat within one scope.
            if (header.enabled && taken.insert(asciiLower(header.key)).second) {
                fromScope.emplace_back(header.key, header.value);
            }
        }
        // Outer scopes come first on the wire, as they are the more general.
        inherited.insert(inherited.begin(), fromScope.begin(), fromScope.end());
    }
    // With X on the request, x and B in the folder, and A and b in the collection, the result is
    // A, B, X.
    headers.insert(headers.begin(), inherited.begin(), inherited.end());
}

std::vector<std::string> AuthApplier::apply(HttpService::Request& request, const AuthSetting& auth,
                                            const std::optional<OAuth2Token>& token) {
    std::vector<std::string> warnings;
    if (overriddenHeader(request.headers, auth)) {
        return warnings; // the user's own header goes out; the setting's fields do not matter
    }
    const auto& variables = request.variables;
    const auto field = [&](std::string_view label, const std::string& text, bool expected) {
        return auth_fields::resolve(label, text, variables, expected, warnings);
    };
    // The check at the top of apply knows neither resolved API key names nor X-Amz-Security-Token,
    // so each header is compared again before it is added.
    const auto addHeader = [&](const std::string& name, std::string value) {
        if (!hasHeader(request.headers, name)) {
            request.headers.emplace_back(name, std::move(value));
        }
    };

    switch (auth.mode) {
    case AuthMode::inherit:
    case AuthMode::none:
        break;
    case AuthMode::bearer: {
        const std::string prefix = field("Bearer prefix", auth.prefix, false);
        const std::string tokenText = field("Bearer token", auth.token, true);
        // Without a token there is nothing to send: no "Bearer " header on its own.
        if (!tokenText.empty()) {
            addHeader("Authorization", prefix.empty() ? tokenText : prefix + " " + tokenText);
        }
        break;
    }
    case AuthMode::basic: {
        const std::string user = field("Basic auth username", auth.username, true);
        const std::string password = field("Basic auth password", auth.password, false);
        addHeader("Authorization", basicCredentials(user, password));
        break;
    }
    case AuthMode::apiKey: {
        const std::string name = field("API key name", auth.keyName, true);
        const std::string value = field("API key value", auth.keyValue, true);
        if (auth.placement == ApiKeyPlacement::query) {
            // Added even without a name ("?=value"), as other clients do.
            request.url = withQueryParameter(request.url, name, value);
        } else if (isHeaderName(name)) {
            addHeader(name, value);
        } else if (!name.empty() && !auth_fields::hasPlaceholder(name)) {
            // An empty name or a leftover placeholder was already reported by field(). This covers
            // finished names such as "X Key", where the space is not allowed.
            warnings.push_back("API key name is not a valid header name, so no header is added");
        }
        break;
    }
    case AuthMode::digest: {
        const std::string user = field("Digest username", auth.username, true);
        const std::string password = field("Digest password", auth.password, false);
        // Without a user name the server's challenge is left unanswered.
        if (!user.empty()) {
            // The last member is the provider string for AWS signing, so it stays empty for
            // digest.
            request.curlAuth = HttpService::CurlAuth{HttpService::CurlAuth::Kind::digest, user, password, {}};
        }
        break;
    }
    case AuthMode::awsSigV4: {
        const std::string accessKey = field("AWS access key", auth.accessKey, true);
        const std::string secretKey = field("AWS secret key", auth.secretKey, true);
        const std::string sessionToken = field("AWS session token", auth.sessionToken, false);
        std::string region = field("AWS region", auth.region, false);
        std::string service = field("AWS service", auth.service, false);
        // The defaults other clients sign with when these are left empty.
        if (region.empty()) {
            region = "us-east-1";
            warnings.push_back("AWS region is empty, so us-east-1 is used");
        }
        if (service.empty()) {
            service = "execute-api";
            warnings.push_back("AWS service is empty, so execute-api is used");
        }
        // libcurl reads the provider string split at colons.
        if (region.find(':') != std::string::npos || service.find(':') != std::string::npos) {
            // Region "eu:1" would make "aws:amz:eu:1:execute-api", where "1" lands in the
            // service's place. Leaving before curlAuth is set is what keeps the request unsigned.
            warnings.push_back(std::string(region.find(':') != std::string::npos ? "AWS region" : "AWS service") +
                               " holds a ':', so the request is sent unsigned");
            break;
        }
        request.curlAuth = HttpService::CurlAuth{HttpService::CurlAuth::Kind::awsSigV4, accessKey, secretKey,
                                                 "aws:amz:" + region + ":" + service};
        // Temporary AWS credentials come with a session token that must travel with the request;
        // long-term keys have none, so an empty one is normal.
        if (!sessionToken.empty()) {
            addHeader("X-Amz-Security-Token", sessionToken);
        }
        break;
    }
    case AuthMode::oauth2: {
        const std::string prefix = field("OAuth 2.0 header prefix", auth.oauth2.headerPrefix, false);
        // The prefix is resolved before this test, so its warning appears even when there is no
        // token. The token is sent as received, without filling in variables.
        if (!token || token->accessToken.empty()) {
            warnings.push_back("OAuth 2.0 has no access token, so none is sent");
            break;
        }
        addHeader("Authorization", prefix.empty() ? token->accessToken : prefix + " " + token->accessToken);
        break;
    }
    }
    return warnings;
}

std::vector<std::string> AuthApplier::fieldWarnings(const AuthSetting& auth,
                                                    const VariableResolver::Variables& variables) {
    // The request has no headers, so the override check cannot cut the warnings short, and the URL
    // just gives a query API key something to be added to. Both are thrown away.
    HttpService::Request request;
    request.url = "http://localhost/";
    request.variables = variables;
    if (auth.mode != AuthMode::oauth2) {
        return apply(request, auth);
    }
    // Which token a send would use is only known when it is sent.
    std::vector<std::string> warnings = OAuth2TokenManager::resolveForSend(auth.oauth2, variables).warnings;
    // Called for its warning alone: resolveForSend leaves the prefix out, and the resolved text is
    // not needed here.
    auth_fields::resolve("OAuth 2.0 header prefix", auth.oauth2.headerPrefix, variables, false, warnings);
    return warnings;
}

} // namespace vantiro
