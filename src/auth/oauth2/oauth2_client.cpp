/*
 * Builds OAuth 2.0 token requests, sends them through the HTTP service and turns the answers into
 * a token or an error text. requestToken, exchangeCode and refresh each assemble the fields of
 * their grant and hand them to post, which adds the client's credentials and passes the response
 * to parseTokenResponse. Refusals by the server and unreadable answers come back as text in the
 * result, not as exceptions. authorizationUrl sends nothing; it only builds the address for the
 * browser.
 */
#include "auth/oauth2/oauth2_client.h"

#include "auth/send/auth_applier.h"
#include "auth/send/auth_fields.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace vantiro {
namespace {

using Form = std::vector<std::pair<std::string, std::string>>;

// Counted in bytes. A body of 1500 bytes is quoted as its first 1000 followed by "...", which
// keeps error messages readable when a server answers with a whole page.
constexpr size_t kQuotedBodyLimit = 1000;

// Keys and values are encoded separately, so an "&" or "=" inside a value cannot split the form.
// The pairs (a, 1) and (b, 2) give a=1&b=2. Serves both the request body and the URL query.
std::string encodeForm(const Form& form) {
    std::string out;
    for (const auto& [key, value] : form) {
        if (!out.empty()) {
            out += '&';
        }
        out += auth_fields::percentEncode(key) + "=" + auth_fields::percentEncode(value);
    }
    return out;
}

// Appends without looking for duplicates: an extra parameter with the key "scope" is sent beside
// the scope field, not in place of it. A parameter with a key but an empty value is still sent.
void addCommon(const OAuth2Settings& settings, Form& form) {
    if (!settings.scope.empty()) {
        form.emplace_back("scope", settings.scope);
    }
    if (!settings.audience.empty()) {
        form.emplace_back("audience", settings.audience);
    }
    for (const AuthParameter& parameter : settings.extraParameters) {
        if (parameter.enabled && !parameter.key.empty()) {
            form.emplace_back(parameter.key, parameter.value);
        }
    }
}

std::string statusText(const HttpResponse& response) {
    return "The token endpoint answered " + std::to_string(response.statusCode);
}

std::string quotedBody(const HttpResponse& response) {
    if (!response.body || response.body->empty()) {
        return " with an empty body";
    }
    std::string body = response.body->substr(0, kQuotedBodyLimit);
    if (response.body->size() > kQuotedBodyLimit) {
        body += "...";
    }
    return ": " + body;
}

// A member of another type counts as absent, so an odd optional field does not spoil an otherwise
// usable answer.
std::optional<std::string> textMember(const nlohmann::json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

} // namespace

OAuth2Client::OAuth2Client(HttpService& http, Clock now) : m_http(http), m_now(std::move(now)) {}

int64_t OAuth2Client::systemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The checks run from the least usable answer to the best: no response, not JSON, not an object,
// an error named by the server, no token. Each failure gets its own message.
OAuth2Result OAuth2Client::parseTokenResponse(const HttpResponse& response, int64_t now) {
    if (response.statusCode == 0) {
        return {std::nullopt, "The token endpoint could not be reached" +
                                  (response.failure ? ": " + response.failure->detail : std::string())};
    }
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(response.body.value_or(""));
    } catch (const nlohmann::json::exception&) {
        return {std::nullopt, statusText(response) + " with a body that is not JSON" + quotedBody(response)};
    }
    if (!json.is_object()) {
        return {std::nullopt, statusText(response) + " with JSON that is not an object" + quotedBody(response)};
    }
    // Tested before the status code, so an error sent with status 200 is still a failure, and the
    // server's own words are preferred to the quoted body.
    if (const auto error = textMember(json, "error")) {
        std::string text = statusText(response) + ": " + *error;
        if (const auto description = textMember(json, "error_description")) {
            text += ": " + *description;
        }
        if (const auto uri = textMember(json, "error_uri")) {
            text += " (" + *uri + ")";
        }
        return {std::nullopt, text};
    }
    const auto accessToken = textMember(json, "access_token");
    // Both a 2xx status and a non-empty token are required; a token in a 500 answer is not used.
    if (response.statusCode < 200 || response.statusCode >= 300 || !accessToken || accessToken->empty()) {
        return {std::nullopt, statusText(response) + " without an access token" + quotedBody(response)};
    }
    OAuth2Token token;
    token.accessToken = *accessToken;
    token.tokenType = textMember(json, "token_type").value_or("");
    token.refreshToken = textMember(json, "refresh_token");
    token.scope = textMember(json, "scope").value_or("");
    // Some servers send the lifetime as text.
    if (const auto expires = json.find("expires_in"); expires != json.end()) {
        // With now at 1000 and a lifetime of 3600, the token expires at 4600. The cap of 2 to the
        // power 40 seconds keeps the addition from overflowing. A negative lifetime leaves the
        // expiry unset.
        if (expires->is_number_integer() && expires->get<int64_t>() >= 0) {
            token.expiresAt = now + std::min<int64_t>(expires->get<int64_t>(), int64_t{1} << 40);
        } else if (expires->is_string()) {
            try {
                // stoll reads the leading number and ignores what follows, so "3600" and "3600s"
                // both give 3600, while "soon" throws and lands in the catch below.
                const long long seconds = std::stoll(expires->get<std::string>());
                if (seconds >= 0) {
                    token.expiresAt = now + std::min<long long>(seconds, 1LL << 40);
                }
            } catch (const std::exception&) {
                // An unreadable lifetime counts as none given.
            }
        }
    }
    return {std::move(token), {}};
}

// Takes the form by value because the client's credentials may be added to it.
OAuth2Result OAuth2Client::post(const OAuth2Settings& settings, Form form) {
    HttpService::Request request;
    request.method = "POST";
    request.url = settings.tokenUrl;
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.headers.emplace_back("Accept", "application/json");
    if (settings.clientAuth == OAuth2ClientAuth::basicHeader) {
        // RFC 6749 section 2.3.1: both parts form-encoded before the Basic scheme encodes them.
        request.headers.emplace_back("Authorization",
                                     AuthApplier::basicCredentials(auth_fields::percentEncode(settings.clientId),
                                                                   auth_fields::percentEncode(settings.clientSecret)));
    } else {
        // An empty secret is left out of the body, so a public client sends only its id.
        form.emplace_back("client_id", settings.clientId);
        if (!settings.clientSecret.empty()) {
            form.emplace_back("client_secret", settings.clientSecret);
        }
    }
    request.body = encodeForm(form);
    // The service sends a body for this kind only; the explicit Content-Type makes it a form.
    request.bodyType = "json";
    // Read before sending, so the time the request takes makes the token seem to expire slightly
    // early instead of slightly late.
    const int64_t sentAt = m_now();
    return parseTokenResponse(m_http.executeAndWait(std::move(request)), sentAt);
}

// Any grant other than password is sent as client_credentials, so an authorization code login has
// to use exchangeCode instead.
OAuth2Result OAuth2Client::requestToken(const OAuth2Settings& settings) {
    Form form;
    if (settings.grant == OAuth2Grant::password) {
        form.emplace_back("grant_type", "password");
        form.emplace_back("username", settings.username);
        form.emplace_back("password", settings.password);
    } else {
        form.emplace_back("grant_type", "client_credentials");
    }
    addCommon(settings, form);
    return post(settings, std::move(form));
}

// The redirect URI must be the one given to authorizationUrl, and the verifier the one its
// challenge was derived from, or the server will refuse the code.
OAuth2Result OAuth2Client::exchangeCode(const OAuth2Settings& settings, const std::string& code,
                                        const std::string& redirectUri, const std::string& codeVerifier) {
    Form form{{"grant_type", "authorization_code"},
              {"code", code},
              {"redirect_uri", redirectUri},
              {"code_verifier", codeVerifier}};
    // Only for the header variant: post adds client_id itself in the body variant, and a second
    // one here would send it twice.
    if (settings.clientAuth == OAuth2ClientAuth::basicHeader) {
        // Public clients have no secret and must still name themselves.
        form.emplace_back("client_id", settings.clientId);
    }
    return post(settings, std::move(form));
}

OAuth2Result OAuth2Client::refresh(const OAuth2Settings& settings, const std::string& refreshToken) {
    Form form{{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}};
    if (!settings.scope.empty()) {
        form.emplace_back("scope", settings.scope);
    }
    OAuth2Result result = post(settings, std::move(form));
    // A server may omit the refresh token when the old one stays valid. Keeping the old one lets
    // the next refresh work.
    if (result.token && !result.token->refreshToken) {
        result.token->refreshToken = refreshToken;
    }
    return result;
}

// The query carries the client id but not the secret, because this address passes through the
// browser.
std::string OAuth2Client::authorizationUrl(const OAuth2Settings& settings, const std::string& redirectUri,
                                           const std::string& state, const std::string& codeChallenge) {
    Form form{{"response_type", "code"},
              {"client_id", settings.clientId},
              {"redirect_uri", redirectUri},
              {"state", state},
              {"code_challenge", codeChallenge},
              {"code_challenge_method", "S256"}};
    addCommon(settings, form);
    const std::string& base = settings.authorizationUrl;
    // A configured address may already have a query: one ending in /auth?x=1 continues with
    // &response_type=code, one ending in /auth with ?response_type=code.
    const char separator = base.find('?') == std::string::npos ? '?' : '&';
    return base + separator + encodeForm(form);
}

} // namespace vantiro
