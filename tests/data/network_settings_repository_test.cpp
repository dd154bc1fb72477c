/*
 * Checks that a workspace's network settings are stored and read back as one unit, across a main
 * table and two certificate tables. `everythingSet` supplies the filled-in value that the tests
 * save, change and compare whole. The fixture tests run on an already built database; the
 * migration test instead builds an older file in a temporary folder, closes it and opens it again
 * to see the tables added.
 */
#include "data/database/migration_scripts.h"
#include "data/repositories/sqlite_network_settings_repository.h"
#include "data/repositories/sqlite_workspace_repository.h"
#include "database_test_support.h"
#include "domain/entities/workspace.h"

#include <gtest/gtest.h>

namespace vantiro {
namespace {

using testing_support::DatabaseTest;
using testing_support::TempDirectory;

// Gives whole-object comparisons something to lose in each part. The quote in the password would
// break a statement that pasted the text in, the accented letter tests the encoding, and the two
// client certificates differ in kind and in which text is left empty.
NetworkSettings everythingSet() {
    NetworkSettings settings;
    settings.proxyMode = NetworkSettings::ProxyMode::manual;
    settings.proxyUrl = "socks5h://proxy.example:1080";
    settings.proxyUser = "alice";
    settings.proxyPassword = "pa'ss\u00e9";
    settings.noProxy = "localhost, .internal";
    settings.verifyTls = false;
    settings.caCertificates = {"/etc/corp/root.pem", "/etc/corp/cas"};
    settings.clientCertificates = {
        {"*.example.com", NetworkSettings::ClientCertificate::Kind::pkcs12, "/k/client.p12", "", "p12 secret"},
        {"api.test:8443", NetworkSettings::ClientCertificate::Kind::pem, "/k/c.pem", "/k/c.key", ""}};
    settings.connectTimeout = std::chrono::milliseconds(2500);
    settings.requestTimeout = std::chrono::milliseconds(60000);
    settings.maxRedirects = 3;
    settings.httpVersion = NetworkSettings::HttpVersion::http2;
    return settings;
}

class NetworkSettingsRepositoryTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        repo = std::make_unique<SqliteNetworkSettingsRepository>(*manager);
    }
    std::unique_ptr<SqliteNetworkSettingsRepository> repo;
};

// Nothing stored reads as an empty optional, which keeps it distinct from a workspace that saved
// the default settings, as "other" does in the next test.
TEST_F(NetworkSettingsRepositoryTest, NeverSaved_IsNothingSoSendsUseTheDefaults) {
    EXPECT_EQ(repo->getByWorkspaceId("w"), std::nullopt);
}

TEST_F(NetworkSettingsRepositoryTest, Saved_ReadsBackEqualPerWorkspaceAndListsInOrder) {
    const NetworkSettings settings = everythingSet();
    repo->save("w", settings);
    repo->save("other", NetworkSettings{});
    EXPECT_EQ(repo->getByWorkspaceId("w"), settings);
    EXPECT_EQ(repo->getByWorkspaceId("other"), NetworkSettings{});

    // Saving again replaces everything, lists included, rather than adding to them.
    NetworkSettings fewer = settings;
    fewer.caCertificates = {"/only.pem"};
    // One entry remains of two. If the second save added to the lists, three CA paths and three
    // client certificates would come back instead of one each.
    fewer.clientCertificates.pop_back();
    fewer.proxyMode = NetworkSettings::ProxyMode::none;
    repo->save("w", fewer);
    EXPECT_EQ(repo->getByWorkspaceId("w"), fewer);
    // One row for "w" and one for "other": the second save of "w" took the place of its row.
    EXPECT_EQ(scalar("SELECT count(*) FROM network_settings"), 2);
}

TEST_F(NetworkSettingsRepositoryTest, FailedSave_LeavesThePreviousSettingsWhole) {
    const NetworkSettings settings = everythingSet();
    repo->save("w", settings);
    // The condition "1" holds for each row, so the first client certificate insert fails. Reading
    // back the old proxy URL and both old lists then shows that the save was undone as a whole.
    failWrites("INSERT", "network_client_certificates", "1");
    NetworkSettings changed = settings;
    changed.proxyUrl = "http://new:1";
    EXPECT_ANY_THROW(repo->save("w", changed));
    EXPECT_EQ(repo->getByWorkspaceId("w"), settings);
}

TEST_F(NetworkSettingsRepositoryTest, DeletedWorkspace_TakesItsSettingsAndSecretsAlong) {
    SqliteWorkspaceRepository workspaces(*manager);
    Workspace workspace = Workspace::create("Mine");
    workspaces.save(workspace);
    repo->save(workspace.id, everythingSet());
    repo->save("other", everythingSet());
    workspaces.remove(workspace.id);
    EXPECT_EQ(repo->getByWorkspaceId(workspace.id), std::nullopt);
    // The tables are counted directly because an empty read of the settings does not show whether
    // certificate rows, with their passphrases, stayed behind.
    for (const char* table : {"network_settings", "network_ca_certificates", "network_client_certificates"}) {
        EXPECT_EQ(scalar(std::string("SELECT count(*) FROM ") + table + " WHERE workspace_id = ?", workspace.id), 0)
            << table;
    }
    EXPECT_EQ(repo->getByWorkspaceId("other"), everythingSet());
}

TEST(NetworkSettingsMigration, FileOfThePreviousVersion_GainsTheTablesAndKeepsItsRows) {
    TempDirectory dir;
    const std::filesystem::path support = dir.path() / "support" / "vantiro";
    {
        // Built by the migrations before this one only: this one and any after it run at open.
        DatabaseManager older(support, [](const std::string& name) {
            // Scripts from the network settings version up to the current one become a harmless
            // SELECT, so the first open passes through them without creating their tables.
            for (int version = kNetworkSettingsSchemaVersion; version <= DatabaseManager::kSchemaVersion; ++version) {
                if (name == migrationScriptName(version)) {
                    return std::string("SELECT 1;");
                }
            }
            return DatabaseManager::loadBuiltInMigrationScript(name);
        });
        ::testing::internal::CaptureStderr();
        // Output is captured and dropped here just to keep this setup step quiet; the capture has
        // to end before the next one starts.
        older.initialize();
        ::testing::internal::GetCapturedStderr();
        older.database().exec("INSERT INTO workspaces VALUES ('w1', 'Kept \u00e9', '2024-01-01T00:00:00.000')");
        // Sets the recorded version to one below the network settings step, so the next open
        // begins with exactly that script.
        older.database().exec("PRAGMA user_version = " + std::to_string(kNetworkSettingsSchemaVersion - 1));
    }
    // The older manager went out of scope at the brace above, so the file is opened afresh, this
    // time with the built-in scripts.
    DatabaseManager manager(support);
    ::testing::internal::CaptureStderr();
    manager.initialize();
    // The log naming the script is the evidence that the migration ran on this open.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(migrationScriptName(kNetworkSettingsSchemaVersion)),
              std::string::npos);
    // Joining both columns checks the old row's name and date in one comparison.
    EXPECT_EQ(manager.database().execAndGet("SELECT name || created_at FROM workspaces").getString(),
              "Kept \u00e92024-01-01T00:00:00.000");
    SqliteNetworkSettingsRepository repo(manager);
    EXPECT_EQ(repo.getByWorkspaceId("w1"), std::nullopt);
    repo.save("w1", everythingSet());
    EXPECT_EQ(repo.getByWorkspaceId("w1"), everythingSet());
}

} // namespace
} // namespace vantiro
