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
    void SetUp() override {
        DatabaseTest::SetUp();
        repositoryStorage.emplace(*manager);
        db().exec("INSERT INTO workspaces VALUES ('w', 'W', '2024-01-01T00:00:00.000')");
        SqliteCollectionRepository(*manager).save(Collection{"c", "w", "API", false, std::nullopt, 0});
        SqliteFolderRepository folders(*manager);
        folders.save(Folder{"outer", "c", std::nullopt, "Outer", 0});
        folders.save(Folder{"inner", "c", "outer", "Inner", 0});
        server.server().Get("/echo", [this](const httplib::Request& request, httplib::Response& response) {
            server.record(request);
            response.set_content("ok", "text/plain");
        });
        server.server().Post("/token", [this](const httplib::Request&, httplib::Response& response) {
            ++tokensIssued;
            response.set_content(R"({"access_token":"issued-)" + std::to_string(tokensIssued) +
                                     R"(","expires_in":3600})",
                                 "application/json");
        });
        server.start();
    }

    void setScope(bool isFolder, const std::string& id, const std::string& name, AuthSetting auth,
                  std::vector<Header> headers = {}) {
        ScopeSettings settings{id, name, std::nullopt, std::move(auth), std::move(headers)};
        if (isFolder) {
            repository().saveFolderSettings(settings);
        } else {
            repository().saveCollectionSettings(settings);
        }
    }

    std::optional<std::string> sendFromInner(const AuthSetting& versionAuth, HeaderList headers = {}) {
        const RequestAuthContext context = RequestAuthorizer::load(repository(), "c", "inner", versionAuth, "v1");
        HttpService::Request request;
        request.method = "GET";
        request.url = server.url("/echo");
        request.headers = std::move(headers);
        request.variables = {{"token", "from-env"}};
        lastContext = context;
        if (auto failure = RequestAuthorizer::authorize(request, context, repository(), client)) {
            return failure;
        }
        EXPECT_EQ(http.executeAndWait(std::move(request)).statusCode, 200);
        return std::nullopt;
    }

    std::optional<SqliteAuthSettingsRepository> repositoryStorage; // the database opens in SetUp
    SqliteAuthSettingsRepository& repository() { return *repositoryStorage; }
    TestServer server;
    HttpService http;
    OAuth2Client client{http};
    int tokensIssued = 0;
    RequestAuthContext lastContext;
};

TEST_F(RequestAuthorizerTest, InheritingRequest_UsesTheNearestFolderAndEveryScopesHeaders) {
    setScope(false, "c", "API", AuthSetting::basic("col", "lection"), {Header::create("X-Scope", "collection")});
    setScope(true, "outer", "Outer", AuthSetting::bearer("{{token}}"),
             {Header::create("X-Scope", "outer"), Header::create("X-Outer", "1")});
    setScope(true, "inner", "Inner", AuthSetting::inherit(), {Header::create("X-Inner", "1", false)});

    ASSERT_EQ(sendFromInner(AuthSetting::inherit()), std::nullopt);
    EXPECT_EQ(lastContext.effective.source, AuthSourceKind::folder);
    EXPECT_EQ(lastContext.effective.ownerName, "Outer");
    EXPECT_EQ(server.header("Authorization"), "Bearer from-env");
    EXPECT_EQ(server.header("X-Scope"), "outer");
    EXPECT_EQ(server.header("X-Outer"), "1");
    EXPECT_EQ(server.header("X-Inner"), "<absent>");

    // The request's own header beats both the folders' and the authentication's.
    ASSERT_EQ(sendFromInner(AuthSetting::inherit(), {{"x-scope", "request"}, {"Authorization", "Mine"}}), std::nullopt);
    EXPECT_EQ(server.header("X-Scope"), "request");
    EXPECT_EQ(server.header("Authorization"), "Mine");
}

TEST_F(RequestAuthorizerTest, CollectionSettingReachesARequestThroughInheritingFolders) {
    setScope(false, "c", "API", AuthSetting::apiKey("X-Key", "k", ApiKeyPlacement::header));
    ASSERT_EQ(sendFromInner(AuthSetting::inherit()), std::nullopt);
    EXPECT_EQ(lastContext.effective.source, AuthSourceKind::collection);
    EXPECT_EQ(server.header("X-Key"), "k");
}

TEST_F(RequestAuthorizerTest, OAuth2ClientCredentials_FetchesOnceAndKeepsTheTokenForItsOwner) {
    OAuth2Settings oauth2;
    oauth2.tokenUrl = server.url("/token");
    oauth2.clientId = "app";
    setScope(false, "c", "API", AuthSetting::oauth2Setting(oauth2));

    ASSERT_EQ(sendFromInner(AuthSetting::inherit()), std::nullopt);
    EXPECT_EQ(server.header("Authorization"), "Bearer issued-1");
    ASSERT_TRUE(repository().token("c").has_value());
    EXPECT_EQ(repository().token("c")->accessToken, "issued-1");

    ASSERT_EQ(sendFromInner(AuthSetting::inherit()), std::nullopt);
    EXPECT_EQ(server.header("Authorization"), "Bearer issued-1");
    EXPECT_EQ(tokensIssued, 1);
}

TEST_F(RequestAuthorizerTest, Failure_LeavesTheRequestAndNothingIsSent) {
    setScope(false, "c", "API", AuthSetting::bearer("{{missing}}"));
    EXPECT_EQ(sendFromInner(AuthSetting::inherit()),
              "Authentication: the field \"Token\" uses {{missing}}, which has no value in the active environment");
    EXPECT_EQ(server.requests(), 0);
}

} // namespace
} // namespace vantiro
