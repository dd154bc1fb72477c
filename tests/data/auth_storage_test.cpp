/*
 * Checks how authentication settings and tokens are stored for request versions, folders and
 * collections. The migration test builds a file from the first two scripts, labels it as version
 * 2, lets a DatabaseManager upgrade it and compares text dumps from before and after. The fixture
 * tests start from one collection with two nested folders and drive the repositories over a shared
 * manager. They cover settings saved as a unit, the walk from a folder to its ancestors, and the
 * removal of tokens and headers along with their collection.
 */
#include "data/database/database_manager.h"
#include "data/repositories/sqlite_auth_settings_repository.h"
#include "data/repositories/sqlite_collection_repository.h"
#include "data/repositories/sqlite_folder_repository.h"
#include "data/repositories/sqlite_request_repository.h"
#include "database_test_support.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

namespace vantiro {
namespace {

using testing_support::DatabaseTest;
using testing_support::TempDirectory;

// Every column of every row of the tables that existed before authentication, as text.
std::string dumpOldColumns(SQLite::Database& db) {
    // The queries name their columns because later migrations add some, such as auth; with SELECT
    // * the dumps from before and after could not match. ORDER BY id keeps the row order stable.
    std::string out;
    for (const char* sql :
         {"SELECT id, workspace_id, name, history_enabled, markdown, sort_order FROM collections ORDER BY id",
          "SELECT id, collection_id, parent_folder_id, name, sort_order FROM folders ORDER BY id",
          "SELECT id, request_id, version_name, method, url, body, body_type, follow_redirects, history_enabled, "
          "markdown, sort_order FROM request_versions ORDER BY id",
          "SELECT id, collection_id, key, value, enabled FROM collection_headers ORDER BY id"}) {
        SQLite::Statement query(db, sql);
        while (query.executeStep()) {
            for (int i = 0; i < query.getColumnCount(); ++i) {
                const SQLite::Column column = query.getColumn(i);
                // NULL is spelled out because getString gives empty text for it. A missing
                // parent_folder_id that turned into an empty string would otherwise go unnoticed.
                out += column.isNull() ? "NULL" : column.getString();
                out += '|';
            }
            out += '\n';
        }
    }
    return out;
}

TEST(AuthMigration, FileBeforeAuthentication_KeepsEveryRowAndReadsAsInheritOrNone) {
    TempDirectory dir;
    const auto file = dir.path() / "support" / "vantiro.db";
    std::string before;
    {
        // SQLite creates a missing file but not a missing directory, so the parent has to be there
        // first.
        std::filesystem::create_directories(file.parent_path());
        SQLite::Database db(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(DatabaseManager::loadBuiltInMigrationScript("001_initial.sql"));
        db.exec(DatabaseManager::loadBuiltInMigrationScript("002_folders.sql"));
        db.exec("INSERT INTO workspaces VALUES ('w', 'W', '2024-01-01T00:00:00.000')");
        // An INSERT without a column list must give one value per column, so these rows fit the
        // tables as migrations 1 and 2 leave them, not the later ones.
        db.exec("INSERT INTO collections VALUES ('c', 'w', 'API', 1, 'notes', 2)");
        db.exec("INSERT INTO collection_headers VALUES ('h', 'c', 'X-Old', 'v', 0)");
        db.exec("INSERT INTO folders VALUES ('f', 'c', NULL, 'Payments', 1)");
        db.exec("INSERT INTO http_requests (id, collection_id, name, folder_id) VALUES ('r', 'c', 'Pay', 'f')");
        db.exec("INSERT INTO request_versions VALUES ('v', 'r', 'v1', 'POST', 'https://x', '{}', 'json', 1, NULL, "
                "NULL, 0)");
        db.exec("INSERT INTO request_headers VALUES ('rh', 'r', 'Authorization', 'Bearer synthesised', 1)");
        // The manager reads this number to decide where to start: 2 means that 003 is the next
        // script. Left at 0, the file would be treated as having had no migration.
        db.exec("PRAGMA user_version = 2");
        before = dumpOldColumns(db);
    }
    DatabaseManager manager(dir.path() / "support" / "vantiro");
    ::testing::internal::CaptureStderr();
    manager.initialize();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // rfind with position 0 tests for a prefix, so migrations added after 005 don't break this
    // check.
    EXPECT_EQ(printed.rfind("DatabaseManager: Running migration 003_body_types.sql\n"
                            "DatabaseManager: Running migration 004_script_owners.sql\n"
                            "DatabaseManager: Running migration 005_authentication.sql\n",
                            0),
              0U)
        << printed;
    EXPECT_EQ(dumpOldColumns(manager.database()), before);

    SqliteRequestRepository requests(manager);
    EXPECT_EQ(requests.getVersionsByRequestId("r").at(0).auth, AuthSetting::inherit());
    // A header an earlier import synthesised stays a header.
    EXPECT_EQ(requests.getRequestHeaders("r").at(0).value, "Bearer synthesised");
    SqliteAuthSettingsRepository settings(manager);
    EXPECT_EQ(settings.folderSettings("f")->auth.mode, AuthMode::inherit);
    const auto collection = settings.collectionSettings("c");
    EXPECT_EQ(collection->auth.mode, AuthMode::none);
    // The stored enabled value 0 has to come back as a disabled header.
    EXPECT_EQ(collection->headers, std::vector<Header>{Header::create("X-Old", "v", false)});
}

class AuthStorageTest : public DatabaseTest {
protected:
    void SetUp() override {
        // The base SetUp comes first because the lines below already use its manager and database.
        DatabaseTest::SetUp();
        db().exec("INSERT INTO workspaces VALUES ('w', 'W', '2024-01-01T00:00:00.000')");
        SqliteCollectionRepository(*manager).save(Collection{"c", "w", "API", false, std::nullopt, 0});
        SqliteFolderRepository folders(*manager);
        folders.save(Folder{"f1", "c", std::nullopt, "Outer", 0});
        // f2 lies inside f1. The parent check and the folder chain test rely on this nesting.
        folders.save(Folder{"f2", "c", "f1", "Inner", 0});
    }
};

TEST_F(AuthStorageTest, VersionAuth_IsWrittenAndReadWithTheVersion) {
    SqliteRequestRepository requests(*manager);
    RequestVersion version = RequestVersion::create("r", HttpMethod::get, "https://x", std::nullopt, BodyType::none);
    version.auth = AuthSetting::awsSigV4("AK", "SK", "eu-west-1", "s3");
    requests.saveVersion(version);
    // Comparing the whole version covers the four signing fields and the ordinary columns in one
    // go.
    EXPECT_EQ(requests.getVersionsByRequestId("r").at(0), version);
    version.auth = AuthSetting::inherit();
    requests.updateVersion(version);
    EXPECT_EQ(requests.getVersionsByRequestId("r").at(0).auth, AuthSetting::inherit());
    // Inherit is stored as NULL rather than as text. The table holds a single version, so a count
    // of 1 means the update cleared the earlier signing settings from the column.
    EXPECT_EQ(scalar("SELECT count(*) FROM request_versions WHERE auth IS NULL"), 1);
}

TEST_F(AuthStorageTest, ScopeSettings_SaveNameAuthAndHeadersTogether) {
    SqliteAuthSettingsRepository settings(*manager);
    // The second header is disabled, and comparing vectors also compares order, so flags and
    // positions are both checked.
    const std::vector<Header> headers{Header::create("X-A", "1"), Header::create("X-B", "2", false)};
    settings.saveFolderSettings({"f2", "Renamed", std::nullopt, AuthSetting::bearer("t"), headers});
    const auto folder = settings.folderSettings("f2");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->name, "Renamed");
    // The settings were saved with no parent, yet f1 is still the parent: saving settings does not
    // move a folder.
    EXPECT_EQ(folder->parentFolderId, "f1");
    EXPECT_EQ(folder->auth, AuthSetting::bearer("t"));
    EXPECT_EQ(folder->headers, headers);

    settings.saveCollectionSettings({"c", "API 2", std::nullopt, AuthSetting::basic("u", "p"), {headers[0]}});
    EXPECT_EQ(settings.collectionSettings("c")->auth, AuthSetting::basic("u", "p"));
    EXPECT_EQ(settings.collectionSettings("c")->headers, std::vector<Header>{headers[0]});
    // An id that matches no collection gives an empty optional, not an exception.
    EXPECT_EQ(settings.collectionSettings("missing"), std::nullopt);

    // A failing header write leaves the whole earlier state.
    failWrites("INSERT", "folder_headers", "1");
    // The condition 1 holds for any inserted row, so the first header write fails. The list must
    // not be empty here, as otherwise nothing would be inserted and nothing would throw. The new
    // name and auth have to go back together with the headers.
    EXPECT_ANY_THROW(settings.saveFolderSettings({"f2", "Broken", std::nullopt, AuthSetting::none(), headers}));
    EXPECT_EQ(settings.folderSettings("f2")->name, "Renamed");
    EXPECT_EQ(settings.folderSettings("f2")->headers, headers);
}

TEST_F(AuthStorageTest, FolderChain_IsInnermostFirstAndStopsAtALoop) {
    SqliteAuthSettingsRepository settings(*manager);
    std::vector<std::string> names;
    for (const ScopeSettings& folder : settings.folderChain("f2")) {
        names.push_back(folder.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Inner", "Outer"}));
    // Makes the parents circular: f2 to f1 to f2. The walk must stop on meeting a folder it has
    // already listed, which leaves two entries instead of an endless loop.
    db().exec("UPDATE folders SET parent_folder_id = 'f2' WHERE id = 'f1'");
    EXPECT_EQ(settings.folderChain("f2").size(), 2u);
    EXPECT_TRUE(settings.folderChain("none").empty());
}

TEST_F(AuthStorageTest, Tokens_AreKeptPerOwnerAndGoWithTheCollection) {
    SqliteAuthSettingsRepository settings(*manager);
    const OAuth2Token token{"access", "Bearer", "refresh", 1700000000, "read"};
    settings.saveToken("f1", token);
    // Folder and collection tokens share one store, keyed by the owner's id. This one leaves out
    // the refresh token and the expiry, to show that absent values come back absent and not as
    // empty text or zero.
    settings.saveToken("c", OAuth2Token{"other", "", std::nullopt, std::nullopt, ""});
    EXPECT_EQ(settings.token("f1"), token);
    EXPECT_EQ(settings.token("c")->refreshToken, std::nullopt);
    settings.removeToken("c");
    EXPECT_EQ(settings.token("c"), std::nullopt);

    // Gives the folder a header row, so the later count of 0 shows a real deletion. The token of
    // f1 is also still stored at this point.
    settings.saveFolderSettings({"f1", "Outer", std::nullopt, AuthSetting::none(), {Header::create("X", "1")}});
    // The manager's connection runs with foreign_keys off, so declared cascades do not act.
    // Removing the collection has to clear the tokens and headers of its folders itself.
    SqliteCollectionRepository(*manager).remove("c");
    EXPECT_EQ(scalar("SELECT count(*) FROM auth_tokens"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM folder_headers"), 0);
}

} // namespace
} // namespace vantiro
