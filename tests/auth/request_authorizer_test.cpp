/*
 * Follows authentication settings from storage to the wire. Each test saves settings for
 * collection c and its folders in a SQLite database, then sends a request placed in folder inner:
 * RequestAuthorizer::load works out which setting applies, authorize puts it into the request and
 * returns warnings, and HttpService sends the result to a local server. The tests then read back
 * the headers that arrived, the resolved context and the stored token. A token endpoint on the
 * same server numbers what it issues, which separates a fetched token from a kept one.
 */
#include "auth/oauth2/oauth2_client.h"
#include "auth/send/request_authorizer.h"
#include "auth_test_server.h"
#include "data/database_test_support.h"
#include "data/repositories/sqlite_auth_settings_repository.h"
#include "data/repositories/sqlite_collection_repository.h"
#include "data/repositories/sqlite_folder_repository.h"

#include <gtest/gtest.h>

namespace vantiro {
namespace {

using auth_test::TestServer;

// A collection "API" holding folder "Outer" holding folder "Inner"; the request sits in Inner.
class RequestAuthorizerTest : public testing_support::DatabaseTest {
protected:
    // The base SetUp runs first because manager and db() are used right after it. Rows go in from
    // parent to child (workspace, collection, outer, inner), since each one names the id of the
    // row above it. The routes are registered before the server starts.
    void SetUp() override {
        DatabaseTest::SetUp();
        repositoryStorage.emplace(*manager);
        db().exec("INSERT INTO workspaces VALUES ('w', 'W', '2024-01-01T00:00:00.000')");
        SqliteCollectionRepository(*manager).save(Collection{"c", "w", "API", false, std::nullopt, 0});
        SqliteFolderRepository folders(*manager);
        folders.save(Folder{"outer", "c", std::nullopt, "Outer", 0});
        folders.save(Folder{"inner", "c", "outer", "Inner", 0});
        // Of the handlers in these tests, this one alone calls record. Calls to /token and /refuse
        // therefore do not disturb the request count or the headers that a test reads back.
        server.server().Get("/echo", [this](const httplib::Request& request, httplib::Response& response) {
            server.record(request);
            response.set_content("ok", "text/plain");
        });
        // The counter goes into the token text, so the first fetch gives issued-1 and a second
        // would give issued-2. The lifetime of 3600 seconds keeps a token valid for the whole
        // test.
        server.server().Post("/token", [this](const httplib::Request&, httplib::Response& response) {
            ++tokensIssued;
            response.set_content(R"({"access_token":"issued-)" + std::to_string(tokensIssued) +
                                     R"(","expires_in":3600})",
                                 "application/json");
        });
        server.start();
    }

    // Folders and collections share the ScopeSettings shape and differ only in the repository
    // method that saves it. A test changes a scope's authentication by calling this again with the
    // same id.
    void setScope(bool isFolder, const std::string& id, const std::string& name, AuthSetting auth,
                  std::vector<Header> headers = {}) {
        ScopeSettings settings{id, name, std::nullopt, std::move(auth), std::move(headers)};
        if (isFolder) {
            repository().saveFolderSettings(settings);
        } else {
            repository().saveCollectionSettings(settings);
        }
    }

    // Authorizes and sends a request of folder Inner; returns the warnings.
    std::vector<std::string> sendFromInner(const AuthSetting& versionAuth, HeaderList headers = {}) {
        const RequestAuthContext context = RequestAuthorizer::load(repository(), "c", "inner", versionAuth, "v1");
        HttpService::Request request;
        request.method = "GET";
        request.url = server.url("/echo");
        request.headers = std::move(headers);
        // Just one variable has a value: {{token}} becomes from-env, while {{missing}} and {{idp}}
        // stay unresolved and lead to warnings.
        request.variables = {{"token", "from-env"}};
        lastContext = context;
        // Authorizing has to come before the send, because the next statement moves the request
        // away.
        std::vector<std::string> warnings = RequestAuthorizer::authorize(request, context, repository(), client);
        // The status check sits in the helper, so each test that sends also proves that the
        // request reached /echo, even when no token could be had.
        EXPECT_EQ(http.executeAndWait(std::move(request)).statusCode, 200);
        return warnings;
    }

    std::optional<SqliteAuthSettingsRepository> repositoryStorage; // the database opens in SetUp
    SqliteAuthSettingsRepository& repository() { return *repositoryStorage; }
    TestServer server;
    HttpService http;
    // Members are built in declaration order, so http has to stay above client, whose initializer
    // uses it.
    OAuth2Client client{http};
    int tokensIssued = 0;
    RequestAuthContext lastContext;
};

// Inner inherits, so the search moves up to Outer and stops there: its bearer token wins over the
// collection's basic credentials. Headers are merged from all the scopes instead, and for a name
// set twice the nearer scope wins, so X-Scope arrives as outer.
TEST_F(RequestAuthorizerTest, InheritingRequest_UsesTheNearestFolderAndEveryScopesHeaders) {
    setScope(false, "c", "API", AuthSetting::basic("col", "lection"), {Header::create("X-Scope", "collection")});
    setScope(true, "outer", "Outer", AuthSetting::bearer("{{token}}"),
             {Header::create("X-Scope", "outer"), Header::create("X-Outer", "1")});
    // The last argument, false, turns the header off, so the server reports it as absent.
    setScope(true, "inner", "Inner", AuthSetting::inherit(), {Header::create("X-Inner", "1", false)});

    ASSERT_EQ(sendFromInner(AuthSetting::inherit()), std::vector<std::string>());
    EXPECT_EQ(lastContext.effective.source, AuthSourceKind::folder);
    EXPECT_EQ(lastContext.effective.ownerName, "Outer");
    EXPECT_EQ(server.header("Authorization"), "Bearer from-env");
    EXPECT_EQ(server.header("X-Scope"), "outer");
    EXPECT_EQ(server.header("X-Outer"), "1");
    EXPECT_EQ(server.header("X-Inner"), "<absent>");

    // The request's own header beats both the folders' and the authentication's.
    ASSERT_EQ(sendFromInner(AuthSetting::inherit(), {{"x-scope", "request"}, {"Authorization", "Mine"}}),
              std::vector<std::string>());
    // The request spelled the name x-scope, so overriding a scope's header does not depend on
    // letter case.
    EXPECT_EQ(server.header("X-Scope"), "request");
    EXPECT_EQ(server.header("Authorization"), "Mine");
}

// Neither folder has settings saved here, which counts as inheriting: the search passes inner and
// outer and ends at the collection.
TEST_F(RequestAuthorizerTest, CollectionSettingReachesARequestThroughInheritingFolders) {
    setScope(false, "c", "API", AuthSetting::apiKey("X-Key", "k", ApiKeyPlacement::header));
    ASSERT_EQ(sendFromInner(AuthSetting::inherit()), std::vector<std::string>());
    EXPECT_EQ(lastContext.effective.source, AuthSourceKind::collection);
    EXPECT_EQ(server.header("X-Key"), "k");
}

TEST_F(RequestAuthorizerTest, OAuth2ClientCredentials_FetchesOnceAndKeepsTheTokenForItsOwner) {
    // The grant keeps its default, with which the client fetches a token by itself. The
    // authorizationCode case further down gets none that way.
    OAuth2Settings oauth2;
    oauth2.tokenUrl = server.url("/token");
    oauth2.clientId = "app";
    setScope(false, "c", "API", AuthSetting::oauth2Setting(oauth2));

    ASSERT_EQ(sendFromInner(AuthSetting::inherit()), std::vector<std::string>());
    EXPECT_EQ(server.header("Authorization"), "Bearer issued-1");
    // The token is stored under c, the collection that owns the setting, and not under the
    // request. The second send finds it there, so the counter stays at 1.
    ASSERT_TRUE(repository().token("c").has_value());
    EXPECT_EQ(repository().token("c")->accessToken, "issued-1");

    ASSERT_EQ(sendFromInner(AuthSetting::inherit()), std::vector<std::string>());
    EXPECT_EQ(server.header("Authorization"), "Bearer issued-1");
    EXPECT_EQ(tokensIssued, 1);
}

// An undefined placeholder goes out as typed, as newman sends it, and the warning names the field.
TEST_F(RequestAuthorizerTest, UnresolvedField_IsSentAsTypedWithAWarning) {
    setScope(false, "c", "API", AuthSetting::bearer("{{missing}}"));
    EXPECT_EQ(sendFromInner(AuthSetting::inherit()),
              (std::vector<std::string>{"Bearer token uses {{missing}}, which has no value"}));
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(server.header("Authorization"), "Bearer {{missing}}");
}

// A token that cannot be had never stops the request: it goes without an Authorization header, as newman sends a
// request whose OAuth 2.0 access token is empty, and the warnings say why.
TEST_F(RequestAuthorizerTest, OAuth2WithoutAToken_SendsTheRequestWithoutOne) {
    server.server().Post("/refuse", [](const httplib::Request&, httplib::Response& response) {
        response.status = 400;
        response.set_content(R"({"error":"invalid_client"})", "application/json");
    });
    struct Case {
        std::string name;
        OAuth2Settings settings;
        std::vector<std::string> warnings;
    };
    // The other cases copy this one and change only the token URL or the grant, so each warning
    // can be traced to a single difference.
    OAuth2Settings emptyUrl;
    emptyUrl.clientId = "app";
    OAuth2Settings undefinedUrl = emptyUrl;
    undefinedUrl.tokenUrl = "{{idp}}/token";
    OAuth2Settings refused = emptyUrl;
    refused.tokenUrl = server.url("/refuse");
    OAuth2Settings browser = emptyUrl;
    browser.grant = OAuth2Grant::authorizationCode;
    browser.tokenUrl = server.url("/token");
    const std::vector<Case> cases = {
        {"EmptyTokenUrl", emptyUrl, {"OAuth 2.0 token URL is empty", "OAuth 2.0 has no access token, so none is sent"}},
        {"UndefinedTokenUrl",
         undefinedUrl,
         {"OAuth 2.0 token URL uses {{idp}}, which has no value", "OAuth 2.0 has no access token, so none is sent"}},
        {"RefusedTokenRequest",
         refused,
         {"The OAuth 2.0 token request failed: The token endpoint answered 400: invalid_client",
          "OAuth 2.0 has no access token, so none is sent"}},
        {"CodeGrantWithoutToken",
         browser,
         {"There is no OAuth 2.0 access token yet; get a new access token first",
          "OAuth 2.0 has no access token, so none is sent"}},
    };
    for (const Case& c : cases) {
        setScope(false, "c", "API", AuthSetting::oauth2Setting(c.settings));
        // All cases share one server, so the count is compared with its value before the send. One
        // more request means that /echo was still called.
        const int before = server.requests();
        EXPECT_EQ(sendFromInner(AuthSetting::inherit()), c.warnings) << c.name;
        EXPECT_EQ(server.requests(), before + 1) << c.name;
        EXPECT_EQ(server.header("Authorization"), "<absent>") << c.name;
        // Nothing may be stored after a failure, and the next case relies on starting without a
        // token.
        EXPECT_FALSE(repository().token("c").has_value()) << c.name;
    }
    // The browser case has a working token URL, so a count of 0 shows that the code grant did not
    // call it.
    EXPECT_EQ(tokensIssued, 0);
}

// A kept token that is still valid is sent whatever the fields for asking a new one hold.
TEST_F(RequestAuthorizerTest, OAuth2KeptToken_IsSentEvenWithoutATokenUrl) {
    // Default settings have an empty token URL, which gave two warnings in the test above. With a
    // token stored under c, the same gap gives none.
    setScope(false, "c", "API", AuthSetting::oauth2Setting({}));
    repository().saveToken("c", OAuth2Token{"kept", "Bearer", {}, std::nullopt, ""});
    EXPECT_EQ(sendFromInner(AuthSetting::inherit()), std::vector<std::string>());
    EXPECT_EQ(server.header("Authorization"), "Bearer kept");
}

} // namespace
} // namespace vantiro
