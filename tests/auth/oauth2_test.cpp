/*
 * Exercises the OAuth 2.0 client, token manager, PKCE helpers and loopback listener, with a local
 * HTTP server playing the identity provider. The fixture's token handler records the request,
 * checks the client's credentials and answers by grant type; tests then compare what the client
 * made of the answer with what the server saw. The authorization handler stores the PKCE challenge
 * and redirect address that the token handler checks later, so in the code flow it has to be
 * visited first. Clocks are passed in, which lets expiry times be compared exactly.
 */
#include "auth/oauth2/authorization_code_flow.h"
#include "auth/oauth2/loopback_redirect_listener.h"
#include "auth/oauth2/oauth2_client.h"
#include "auth/oauth2/oauth2_token_manager.h"
#include "auth/oauth2/pkce.h"
#include "auth_test_server.h"
#include "core/utils/base64.h"

#include <gtest/gtest.h>

#include <future>

namespace vantiro {
namespace {

using auth_test::TestServer;
using namespace std::chrono_literals;

// In seconds, the unit of expires_in, so a lifetime of 3600 gives an expiry of exactly
// 1'700'003'600.
constexpr int64_t kNow = 1'700'000'000;

// Returns void so that a handler can answer and leave in one statement, as in "return json(...)".
void json(httplib::Response& response, int status, const std::string& body) {
    response.status = status;
    response.set_content(body, "application/json");
}

// A token endpoint and an authorization endpoint with one client ("app", secret "s&cret"), one
// user ("ann"/"pw") and one refresh token.
class OAuth2Test : public ::testing::Test {
protected:
    // The server starts last; settings() relies on that, because the URLs it builds contain the
    // port that start() binds.
    void SetUp() override {
        server.server().Post("/token", [this](const httplib::Request& request, httplib::Response& response) {
            // Recorded before any check, so refused requests are also counted and can be
            // inspected.
            server.record(request);
            std::string clientId = request.get_param_value("client_id");
            std::string secret = request.get_param_value("client_secret");
            const std::string basic = request.get_header_value("Authorization");
            // The id and secret are form-encoded before they are joined and Base64-encoded, so
            // "s&cret" must arrive as "s%26cret". A client that skipped this step would get a 401.
            const bool headerAuth = basic == "Basic " + base64Encode("app:s%26cret");
            const bool bodyAuth = clientId == "app" && secret == "s&cret";
            const std::string grant = request.get_param_value("grant_type");
            // A code exchange may name the client without a secret; the PKCE verifier checked
            // below then ties it to the authorization request.
            const bool publicCodeClient = grant == "authorization_code" && clientId == "app" && secret.empty();
            // One accepted form is enough. This runs before the grant is looked at, so a wrong
            // secret yields invalid_client even when the user's password is wrong too.
            if (!headerAuth && !bodyAuth && !publicCodeClient) {
                return json(response, 401, R"({"error":"invalid_client","error_description":"Client authentication failed"})");
            }
            if (grant == "client_credentials") {
                // The counter makes successive tokens differ (cc-1, cc-2), and the scope is echoed
                // so a test can see that it was sent and read back.
                return json(response, 200,
                            R"({"access_token":"cc-)" + std::to_string(++issued) +
                                R"(","token_type":"Bearer","expires_in":3600,"scope":")" +
                                request.get_param_value("scope") + "\"}");
            }
            if (grant == "password") {
                if (request.get_param_value("username") != "ann" || request.get_param_value("password") != "pw") {
                    return json(response, 400, R"({"error":"invalid_grant","error_description":"Bad user"})");
                }
                // The lifetime is deliberately a JSON string here, to check that the client reads
                // "120" as well as a number.
                return json(response, 200,
                            R"({"access_token":"pw-1","token_type":"Bearer","expires_in":"120","refresh_token":"r-1"})");
            }
            if (grant == "refresh_token") {
                if (request.get_param_value("refresh_token") != "r-1") {
                    return json(response, 400, R"({"error":"invalid_grant"})");
                }
                // Carries no refresh_token, so the caller has to keep the one it already holds.
                return json(response, 200, R"({"access_token":"refreshed","token_type":"Bearer","expires_in":3600})");
            }
            if (grant == "authorization_code") {
                // Hashes the verifier sent now and compares it with the challenge that /authorize
                // stored; without an earlier visit there the stored challenge is empty and the
                // check fails.
                const bool verified = pkce::challengeS256(request.get_param_value("code_verifier")) == challenge;
                if (request.get_param_value("code") != "the-code" || !verified ||
                    request.get_param_value("redirect_uri") != redirectUri) {
                    return json(response, 400, R"({"error":"invalid_grant","error_description":"PKCE check failed"})");
                }
                return json(response, 200, R"({"access_token":"code-token","refresh_token":"r-2","expires_in":60})");
            }
            json(response, 400, R"({"error":"unsupported_grant_type"})");
        });
        server.server().Get("/authorize", [this](const httplib::Request& request, httplib::Response& response) {
            // Both values are kept for the later code exchange, which must present the matching
            // verifier and the same redirect address.
            challenge = request.get_param_value("code_challenge");
            redirectUri = request.get_param_value("redirect_uri");
            if (request.get_param_value("code_challenge_method") != "S256" ||
                request.get_param_value("response_type") != "code" || request.get_param_value("client_id") != "app") {
                response.status = 400;
                return;
            }
            // The state goes back unchanged, since the listener refuses a redirect whose state
            // differs from the one it expects.
            response.set_redirect(redirectUri + "?code=the-code&state=" + request.get_param_value("state"));
        });
        server.server().Get("/html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html>maintenance</html>", "text/html");
        });
        server.start();
    }

    // Fills in the fields for all the grants used here, so a test changes just the one it is
    // about.
    OAuth2Settings settings(OAuth2Grant grant, OAuth2ClientAuth clientAuth = OAuth2ClientAuth::basicHeader) {
        OAuth2Settings s;
        s.grant = grant;
        s.tokenUrl = server.url("/token");
        s.authorizationUrl = server.url("/authorize");
        s.clientId = "app";
        s.clientSecret = "s&cret";
        s.username = "ann";
        s.password = "pw";
        s.clientAuth = clientAuth;
        return s;
    }

    TestServer server;
    HttpService http;
    // Declared after http because it is built from it, and members are initialised in declaration
    // order. Its clock stands still at kNow.
    OAuth2Client client{http, [] { return kNow; }};
    int issued = 0;
    std::string challenge;
    std::string redirectUri;
};

// Uses WithParamInterface because TestWithParam derives from ::testing::Test, which OAuth2Test
// already does; combining them would give two Test bases.
class ClientAuthTest : public OAuth2Test, public ::testing::WithParamInterface<OAuth2ClientAuth> {};

TEST_P(ClientAuthTest, ClientCredentials_GetsATokenWithItsExpiry) {
    OAuth2Settings s = settings(OAuth2Grant::clientCredentials, GetParam());
    s.scope = "read write";
    s.audience = "https://api.test";
    s.extraParameters = {{"resource", "r", true}, {"ignored", "x", false}};
    const OAuth2Result result = client.requestToken(s);
    ASSERT_TRUE(result.ok()) << result.error;
    // Each test gets a new fixture with issued at 0, so the first token is cc-1.
    EXPECT_EQ(result.token->accessToken, "cc-1");
    EXPECT_EQ(result.token->expiresAt, kNow + 3600);
    EXPECT_EQ(result.token->scope, "read write");
    EXPECT_EQ(server.param("audience"), "https://api.test");
    EXPECT_EQ(server.param("resource"), "r");
    EXPECT_EQ(server.param("ignored"), "<absent>");
    // The secret travels in exactly one of the two places.
    EXPECT_EQ(server.param("client_secret") == "<absent>", GetParam() == OAuth2ClientAuth::basicHeader);
}

TEST_P(ClientAuthTest, Password_GetsATokenAndRefreshToken) {
    const OAuth2Result result = client.requestToken(settings(OAuth2Grant::password, GetParam()));
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.token->accessToken, "pw-1");
    EXPECT_EQ(result.token->refreshToken, "r-1");
    EXPECT_EQ(result.token->expiresAt, kNow + 120); // a lifetime sent as text
}

INSTANTIATE_TEST_SUITE_P(BothStyles, ClientAuthTest,
                         ::testing::Values(OAuth2ClientAuth::basicHeader, OAuth2ClientAuth::body),
                         [](const auto& info) { return std::string(toValue(info.param)) == "header" ? "Header" : "Body"; });

// The message is built from the status, the error code and its description. The secret "nope"
// stops at client authentication with 401, while the password "bad" passes that check and fails
// the user check with 400.
TEST_F(OAuth2Test, ServerErrors_AreShownAsTheyCame) {
    OAuth2Settings wrongSecret = settings(OAuth2Grant::clientCredentials);
    wrongSecret.clientSecret = "nope";
    EXPECT_EQ(client.requestToken(wrongSecret).error,
              "The token endpoint answered 401: invalid_client: Client authentication failed");
    OAuth2Settings wrongUser = settings(OAuth2Grant::password);
    wrongUser.password = "bad";
    EXPECT_EQ(client.requestToken(wrongUser).error, "The token endpoint answered 400: invalid_grant: Bad user");
    OAuth2Settings html = settings(OAuth2Grant::clientCredentials);
    html.tokenUrl = server.url("/html");
    html.clientAuth = OAuth2ClientAuth::body;
    // Token requests are sent with POST, and the fixture's /html route answers GET, so the same
    // path needs a POST handler here.
    server.server().Post("/html", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html>maintenance</html>", "text/html");
    });
    EXPECT_EQ(client.requestToken(html).error,
              "The token endpoint answered 200 with a body that is not JSON: <html>maintenance</html>");
}

TEST(OAuth2Parse, AnswersWithoutATokenAreErrors) {
    const auto parse = [](int status, std::optional<std::string> body) {
        HttpResponse response;
        response.statusCode = status;
        response.body = std::move(body);
        return OAuth2Client::parseTokenResponse(response, kNow);
    };
    EXPECT_EQ(parse(200, "[1]").error, "The token endpoint answered 200 with JSON that is not an object: [1]");
    EXPECT_EQ(parse(200, R"({"token_type":"x"})").error,
              R"(The token endpoint answered 200 without an access token: {"token_type":"x"})");
    EXPECT_EQ(parse(500, std::nullopt).error, "The token endpoint answered 500 with a body that is not JSON with an empty body");
    // A token in an answer with a failure status must not be accepted.
    EXPECT_EQ(parse(503, R"({"access_token":"t"})").error,
              R"(The token endpoint answered 503 without an access token: {"access_token":"t"})");
    // An unreadable lifetime does not spoil the token; its expiry is just left unknown.
    const OAuth2Result lifetimeless = parse(200, R"({"access_token":"t","expires_in":"soon"})");
    ASSERT_TRUE(lifetimeless.ok());
    EXPECT_EQ(lifetimeless.token->expiresAt, std::nullopt);
}

// The token manager's choices, against a clock the test moves.
TEST_F(OAuth2Test, TokenForSend_KeepsRefreshesOrFetches) {
    int64_t now = kNow;
    // The manager reads the time through a reference to now, while the client keeps the fixture's
    // fixed clock. Both give kNow here, so fetched tokens expire 3600 seconds ahead for the
    // manager too.
    OAuth2TokenManager manager(client, [&now] { return now; });
    const OAuth2Settings cc = settings(OAuth2Grant::clientCredentials);

    // Nothing kept: client credentials fetch on their own.
    auto decision = manager.tokenForSend(cc, std::nullopt);
    // Fatal on failure, because the token is dereferenced below.
    ASSERT_TRUE(decision.result.ok()) << decision.result.error;
    EXPECT_TRUE(decision.fresh);
    const OAuth2Token kept = *decision.result.token;

    // Valid and not close to expiry: used as is, nothing sent.
    const int before = server.requests();
    decision = manager.tokenForSend(cc, kept);
    EXPECT_FALSE(decision.fresh);
    EXPECT_EQ(decision.result.token, kept);
    EXPECT_EQ(server.requests(), before);

    // Within the margin of its expiry with a refresh token: refreshed, the refresh token kept.
    OAuth2Token expiring{"old", "Bearer", "r-1", now + 30, ""};
    // The settings name the password grant, yet the refresh token is tried first: 30 seconds of
    // remaining life falls inside the margin.
    decision = manager.tokenForSend(settings(OAuth2Grant::password), expiring);
    ASSERT_TRUE(decision.result.ok()) << decision.result.error;
    EXPECT_TRUE(decision.fresh);
    EXPECT_EQ(decision.result.token->accessToken, "refreshed");
    // The server's refresh answer has no refresh token, so "r-1" can come only from the old token.
    EXPECT_EQ(decision.result.token->refreshToken, "r-1");
    EXPECT_EQ(server.param("grant_type"), "refresh_token");

    // The code grant needs the browser: without a usable token there is none, and the reason says what to do.
    decision = manager.tokenForSend(settings(OAuth2Grant::authorizationCode), OAuth2Token{"old", "", {}, now - 1, ""});
    // The token ended one second ago and has no refresh token, which leaves nothing the manager
    // can do without the user.
    EXPECT_FALSE(decision.result.ok());
    EXPECT_EQ(decision.result.error, "The OAuth 2.0 access token has expired; get a new access token");
}

// resolve returns an error text, or nullopt when it has filled in the resolved settings. The same
// settings are reused, each step changing them so that one problem remains.
TEST(OAuth2Resolve, MissingOrUnresolvedFields_NameTheField) {
    OAuth2Settings s;
    s.grant = OAuth2Grant::clientCredentials;
    s.clientId = "app";
    OAuth2Settings resolved;
    EXPECT_EQ(OAuth2TokenManager::resolve(s, {}, resolved), "Authentication: the field \"Token URL\" is empty");
    s.tokenUrl = "{{idp}}/token";
    // The empty client secret is accepted, and {{idp}} is replaced from the variables before the
    // URL is judged.
    EXPECT_EQ(OAuth2TokenManager::resolve(s, {{"idp", "https://id.test"}}, resolved), std::nullopt);
    EXPECT_EQ(resolved.tokenUrl, "https://id.test/token");
    s.clientSecret = "{{secret}}";
    EXPECT_EQ(OAuth2TokenManager::resolve(s, {{"idp", "https://id.test"}}, resolved),
              "Authentication: the field \"Client secret\" uses {{secret}}, which has no value in the active "
              "environment");
    // Cleared so that the unresolved {{secret}} cannot be reported in place of the URL scheme.
    s.clientSecret.clear();
    s.tokenUrl = "ftp://id.test";
    EXPECT_EQ(OAuth2TokenManager::resolve(s, {}, resolved),
              "Authentication: the field \"Token URL\" must start with http:// or https://");
    s.tokenUrl = "https://id.test";
    // The authorization URL becomes required with this grant; the client credentials steps above
    // passed without one.
    s.grant = OAuth2Grant::authorizationCode;
    EXPECT_EQ(OAuth2TokenManager::resolve(s, {}, resolved),
              "Authentication: the field \"Authorization URL\" is empty");
}

TEST(Pkce, ChallengeIsTheRfc7636Example) {
    EXPECT_EQ(pkce::challengeS256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    const std::string verifier = pkce::newVerifier();
    // 43 characters is the shortest verifier RFC 7636 allows, and is what 32 bytes take in
    // unpadded Base64url.
    EXPECT_EQ(verifier.size(), 43u);
    EXPECT_NE(verifier, pkce::newVerifier());
}

// The whole code flow, with the test playing the browser: it follows the authorization URL,
// which redirects to the loopback listener.
TEST_F(OAuth2Test, AuthorizationCodeWithPkce_EndToEnd) {
    for (const OAuth2ClientAuth clientAuth : {OAuth2ClientAuth::basicHeader, OAuth2ClientAuth::body}) {
        AuthorizationCodeFlow flow(client, settings(OAuth2Grant::authorizationCode, clientAuth));
        ASSERT_EQ(flow.start(), std::nullopt);
        // Calling rfind with position 0 tests for a prefix: it returns 0 when the URL starts with
        // the text and npos otherwise.
        ASSERT_EQ(flow.authorizationUrl().rfind(server.url("/authorize?response_type=code&client_id=app"), 0), 0u);

        // Runs on its own thread because finish() waits for the redirect that this request causes.
        // The URL is copied into the lambda.
        auto browser = std::async(std::launch::async, [url = flow.authorizationUrl()] {
            const size_t pathStart = url.find('/', std::string("http://").size());
            httplib::Client browserClient(url.substr(0, pathStart));
            // Following the redirect is what delivers the code to the listener, and the body
            // returned is then the listener's page.
            browserClient.set_follow_location(true);
            auto response = browserClient.Get(url.substr(pathStart).c_str());
            return response ? response->body : std::string("no response");
        });
        const OAuth2Result result = flow.finish(10s);
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.token->accessToken, "code-token");
        EXPECT_EQ(result.token->refreshToken, "r-2");
        EXPECT_NE(browser.get().find("Authorization complete"), std::string::npos);
    }
}

TEST(LoopbackRedirect, RefusesAWrongStateAndAcceptsOnlyOneRedirect) {
    LoopbackRedirectListener listener("expected");
    ASSERT_TRUE(listener.start());
    const std::string uri = listener.redirectUri();
    const std::string base = uri.substr(0, uri.find("/callback"));
    httplib::Client browser(base);

    // A forged state is refused without ending the wait, so the genuine redirect that follows is
    // still accepted.
    auto wrong = browser.Get("/callback?code=stolen&state=forged");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 400);
    auto right = browser.Get("/callback?code=good&state=expected");
    ASSERT_TRUE(right);
    EXPECT_EQ(right->status, 200);
    auto again = browser.Get("/callback?code=second&state=expected");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 400);

    // The redirect arrived before this call, so the listener must keep its outcome until asked;
    // "good" shows that neither refused request replaced it.
    const auto outcome = listener.wait(1s);
    EXPECT_EQ(outcome.code, "good");
}

TEST(LoopbackRedirect, ServerErrorTimeOutAndCancelEndTheWait) {
    {
        LoopbackRedirectListener listener("s");
        ASSERT_TRUE(listener.start());
        const std::string uri = listener.redirectUri();
        httplib::Client browser(uri.substr(0, uri.find("/callback")));
        // The error redirect carries the expected state as well, and its "%20" must appear decoded
        // in the message.
        ASSERT_TRUE(browser.Get("/callback?state=s&error=access_denied&error_description=User%20said%20no"));
        EXPECT_EQ(listener.wait(1s).error, "The authorization server answered: access_denied: User said no");
    }
    {
        LoopbackRedirectListener listener("s");
        ASSERT_TRUE(listener.start());
        EXPECT_EQ(listener.wait(50ms).error,
                  "No answer came from the browser in time; the authorization was abandoned");
    }
    {
        LoopbackRedirectListener listener("s");
        ASSERT_TRUE(listener.start());
        // The 30 second limit is far longer than the test should take, so the wait is meant to end
        // through cancel(). The thread may not have reached wait() by then, so a cancel that comes
        // first must count too.
        auto waiting = std::async(std::launch::async, [&listener] { return listener.wait(30s); });
        listener.cancel();
        EXPECT_EQ(waiting.get().error, "The authorization was cancelled");
    }
}

} // namespace
} // namespace vantiro
