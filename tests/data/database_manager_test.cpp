/*
 * Tests DatabaseManager on real files in temporary directories: where the file lies, how
 * migrations run or fail, which files are refused, and how transactions and cached statements
 * behave. Most migration tests build an older file with raw SQL, label it through user_version and
 * close it, then let a manager initialize it and compare rows and the lines printed on stderr. A
 * script loader passed to the manager can count loads or supply broken scripts. Tests on the
 * DatabaseTest fixture start with a manager that is already open.
 */
#include "data/database/database_manager.h"
#include "data/repositories/sqlite_request_log_repository.h"
#include "data/repositories/sqlite_request_repository.h"
#include "data/database/migration_scripts.h"
#include "database_test_support.h"
#include "domain/errors/state_error.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <stdexcept>
#include <vector>

namespace vantiro {
namespace {

using testing_support::DatabaseTest;
using testing_support::readBytes;
using testing_support::TempDirectory;
using testing_support::writeBytes;

// The manager is given a support directory but keeps its file beside it: support/vantiro goes with
// support/vantiro.db. This helper and dbFileIn must stay in step.
std::filesystem::path supportDirIn(const TempDirectory& dir) {
    return dir.path() / "support" / "vantiro";
}

std::filesystem::path dbFileIn(const TempDirectory& dir) {
    return dir.path() / "support" / "vantiro.db";
}

int userVersionOf(const std::filesystem::path& file) {
    // A read-only connection of its own reads what is on disk without creating or changing the
    // file.
    SQLite::Database db(file, SQLite::OPEN_READONLY);
    return db.execAndGet("PRAGMA user_version").getInt();
}

// Builds a file as an older release left it: migration 1 only, at user_version 1, with a row.
void writeVersionOneFile(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    SQLite::Database db(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(DatabaseManager::loadBuiltInMigrationScript("001_initial.sql"));
    db.exec("INSERT INTO workspaces VALUES ('w1', 'Old', '2023-01-01T00:00:00.000')");
    // No collection c1 exists. The insert still works because SQLite does not enforce foreign keys
    // unless a connection turns that on.
    db.exec("INSERT INTO http_requests (id, collection_id, name) VALUES ('r1', 'c1', 'Kept')");
    db.exec("PRAGMA user_version = 1");
}

// Builds a file as this release makes it, with one workspace, then labels it with `version`.
void writeCurrentFileLabelled(const TempDirectory& dir, int version) {
    // The manager is local, so it closes the file on return and the write-ahead log is folded
    // back. Callers can then read the single file and get its whole content.
    DatabaseManager first(supportDirIn(dir));
    ::testing::internal::CaptureStderr();
    // The output is captured and dropped so that these migration lines don't mix with what the
    // caller checks. GoogleTest allows one stderr capture at a time, so callers must not have one
    // running.
    first.initialize();
    ::testing::internal::GetCapturedStderr();
    first.database().exec("INSERT INTO workspaces VALUES ('w1', 'Mine', '2024-01-01T00:00:00.000')");
    first.database().exec("PRAGMA user_version = " + std::to_string(version));
}

// What initialize prints while it brings a file from `from` to the current version.
std::string migrationLines(int from) {
    std::string out;
    // The script for from has already run, so the loop starts one above it. From 2 gives the lines
    // for 003 upwards to kSchemaVersion; from kSchemaVersion itself gives an empty string.
    for (int version = from + 1; version <= DatabaseManager::kSchemaVersion; ++version) {
        out += "DatabaseManager: Running migration " + migrationScriptName(version) + "\n";
    }
    return out;
}

// Names a case after the schema version it labels the file with.
std::string versionName(const ::testing::TestParamInfo<int>& info) {
    // GoogleTest accepts only letters, digits and underscores in such names; 40 becomes Version40.
    return "Version" + std::to_string(info.param);
}

// The built-in migration scripts, counting in `loads` how many were asked for.
auto countingLoader(int& loads) {
    // The counter is held by reference, so it must outlive the manager that keeps this loader. The
    // count goes up before the script is fetched, so a load that throws is counted too.
    return [&loads](const std::string& name) {
        ++loads;
        return DatabaseManager::loadBuiltInMigrationScript(name);
    };
}

// Each column as "name TYPE [NOT NULL] [DEFAULT x] [PK]", joined in declaration order.
std::string describeColumns(SQLite::Database& db, const std::string& table) {
    SQLite::Statement info(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
    info.bind(1, table);
    std::string out;
    while (info.executeStep()) {
        if (!out.empty()) {
            out += ", ";
        }
        out += info.getColumn(0).getString() + " " + info.getColumn(1).getString();
        if (info.getColumn(2).getInt() == 1) {
            out += " NOT NULL";
        }
        // SQLite reports the default as it was written in SQL, so a text default keeps its quotes,
        // as in DEFAULT 'none'. NULL here means that no default was declared.
        if (!info.getColumn(3).isNull()) {
            out += " DEFAULT " + info.getColumn(3).getString();
        }
        // pk gives the column's place in the primary key, counted from 1, and 0 for columns
        // outside it. The second column of a joint key would have 2 and get no mark.
        if (info.getColumn(4).getInt() == 1) {
            out += " PK";
        }
    }
    return out;
}

std::string describeForeignKeys(SQLite::Database& db, const std::string& table) {
    // Sorting by column makes the text independent of the order in which the keys were declared.
    // from, table and to are quoted because they are SQL keywords. A typical result is
    // folder_id->folders(id) SET NULL.
    SQLite::Statement info(db, "SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list(?) "
                               "ORDER BY \"from\"");
    info.bind(1, table);
    std::string out;
    while (info.executeStep()) {
        if (!out.empty()) {
            out += ", ";
        }
        out += info.getColumn(0).getString() + "->" + info.getColumn(1).getString() + "(" +
               info.getColumn(2).getString() + ") " + info.getColumn(3).getString();
    }
    return out;
}

TEST(DatabaseManager, DatabaseBeforeInitialize_ThrowsStateError) {
    TempDirectory dir;
    DatabaseManager manager(supportDirIn(dir));
    try {
        // Constructing a manager does not open the file, so asking for the database at this point
        // must throw.
        manager.database();
        FAIL();
    } catch (const StateError& e) {
        EXPECT_STREQ(e.what(), "DatabaseManager not initialized. Call initialize() first.");
    }
}

TEST(DatabaseManager, Path_IsInParentOfSupportDirectory) {
    TempDirectory dir;
    EXPECT_EQ(DatabaseManager(supportDirIn(dir)).getDatabasePath(), dbFileIn(dir));
    // Appending an empty path leaves a trailing separator, and parent_path of support/vantiro/ is
    // support/vantiro, not support. The manager has to give the same file for both spellings.
    EXPECT_EQ(DatabaseManager(supportDirIn(dir) / "").getDatabasePath(), dbFileIn(dir));
}

TEST(DatabaseManager, NewFile_IsOwnerOnlyAtTheCurrentVersionAfterEveryMigration) {
    TempDirectory dir;
    DatabaseManager manager(supportDirIn(dir));
    ::testing::internal::CaptureStderr();
    manager.initialize();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // Spells out the first two names, while the next check builds its lines from
    // migrationScriptName. A wrong name coming from that function could not slip through both.
    EXPECT_EQ(printed.rfind("DatabaseManager: Running migration 001_initial.sql\n"
                            "DatabaseManager: Running migration 002_folders.sql\n",
                            0),
              0u);
    EXPECT_EQ(printed, migrationLines(0));
    struct stat info {};
    ASSERT_EQ(::stat(dbFileIn(dir).c_str(), &info), 0);
    // st_mode also holds the file type; the mask keeps the nine permission bits. 0600 means that
    // the owner may read and write and nobody else has access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(manager.database().execAndGet("PRAGMA user_version").getInt(), DatabaseManager::kSchemaVersion);
}

TEST(DatabaseManager, OpenFile_WritesAheadToAPrivateLogFoldedBackOnClose) {
    TempDirectory dir;
    const std::filesystem::path file = dbFileIn(dir);
    const std::filesystem::path wal = file.string() + "-wal";
    const std::filesystem::path shm = file.string() + "-shm";
    {
        DatabaseManager manager(supportDirIn(dir));
        ::testing::internal::CaptureStderr();
        manager.initialize();
        EXPECT_EQ(::testing::internal::GetCapturedStderr().find("journal"), std::string::npos);
        SQLite::Database& db = manager.database();
        EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "wal");
        EXPECT_EQ(db.execAndGet("PRAGMA synchronous").getInt(), 1) << "NORMAL";
        EXPECT_EQ(db.execAndGet("PRAGMA foreign_keys").getInt(), 0) << "saves replace rows; see sqlite_cascade.h";
        db.exec("INSERT INTO workspaces VALUES ('w1', 'Kept', '2024-01-01T00:00:00.000')");
        // Both side files exist while the connection is open. The log can hold the same rows as
        // the main file, so it needs the same permissions.
        for (const auto& side : {wal, shm}) {
            struct stat info {};
            ASSERT_EQ(::stat(side.c_str(), &info), 0) << side;
            EXPECT_EQ(info.st_mode & 0777, 0600u) << side;
        }
    }
    // When the last connection closes, SQLite copies the log into the main file and deletes both
    // side files. The inner block exists to close the manager before this point.
    EXPECT_FALSE(std::filesystem::exists(wal));
    EXPECT_FALSE(std::filesystem::exists(shm));
    SQLite::Database reopened(file, SQLite::OPEN_READONLY);
    // With the log gone, the row can only have come from the main file.
    EXPECT_EQ(reopened.execAndGet("SELECT name FROM workspaces").getString(), "Kept");
}

TEST_F(DatabaseTest, NewFile_HasEveryTableExactlyAsDeclared) {
    // For each table, the first text is what describeColumns must give and the second what
    // describeForeignKeys must give; an empty second text means no foreign keys. A column added by
    // ALTER TABLE comes last, as folder_id does in http_requests, so the order in these texts
    // matters. A migration that changes a listed table needs its entry changed as well.
    const std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"workspaces", {"id TEXT PK, name TEXT NOT NULL, created_at TEXT NOT NULL", ""}},
        {"collections",
         {"id TEXT PK, workspace_id TEXT NOT NULL, name TEXT NOT NULL, history_enabled INTEGER NOT NULL DEFAULT 0, "
          "markdown TEXT, sort_order INTEGER NOT NULL DEFAULT 0, auth TEXT",
          "workspace_id->workspaces(id) CASCADE"}},
        {"collection_headers",
         {"id TEXT PK, collection_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, enabled INTEGER NOT NULL "
          "DEFAULT 1",
          "collection_id->collections(id) CASCADE"}},
        {"http_requests",
         {"id TEXT PK, collection_id TEXT NOT NULL, name TEXT NOT NULL, history_enabled INTEGER NOT NULL DEFAULT 0, "
          "sort_order INTEGER NOT NULL DEFAULT 0, folder_id TEXT",
          "collection_id->collections(id) CASCADE, folder_id->folders(id) SET NULL"}},
        {"request_headers",
         {"id TEXT PK, request_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, enabled INTEGER NOT NULL "
          "DEFAULT 1",
          "request_id->http_requests(id) CASCADE"}},
        {"request_versions",
         {"id TEXT PK, request_id TEXT NOT NULL, version_name TEXT NOT NULL, method TEXT NOT NULL, url TEXT NOT NULL, "
          "body TEXT, body_type TEXT NOT NULL DEFAULT 'none', follow_redirects INTEGER NOT NULL DEFAULT 0, "
          "history_enabled INTEGER, markdown TEXT, sort_order INTEGER NOT NULL DEFAULT 0, auth TEXT, assertions TEXT",
          "request_id->http_requests(id) CASCADE"}},
        {"environments",
         {"id TEXT PK, workspace_id TEXT NOT NULL, name TEXT NOT NULL, is_active INTEGER NOT NULL DEFAULT 0",
          "workspace_id->workspaces(id) CASCADE"}},
        {"environment_variables",
         {"id TEXT PK, workspace_id TEXT NOT NULL, key TEXT NOT NULL, sort_order INTEGER NOT NULL DEFAULT 0",
          "workspace_id->workspaces(id) CASCADE"}},
        {"environment_variable_values",
         {"id TEXT PK, variable_id TEXT NOT NULL, environment_id TEXT NOT NULL, value TEXT NOT NULL DEFAULT '', "
          "is_secret INTEGER NOT NULL DEFAULT 0",
          "environment_id->environments(id) CASCADE, variable_id->environment_variables(id) CASCADE"}},
        {"request_logs",
         {"id TEXT PK, request_id TEXT NOT NULL, version_id TEXT, timestamp TEXT NOT NULL, method TEXT NOT NULL, "
          "url TEXT NOT NULL, headers_sent TEXT NOT NULL DEFAULT '{}', body_sent TEXT, status_code INTEGER, "
          "response_headers TEXT, response_body TEXT, duration_ms INTEGER NOT NULL, workspace_id TEXT, "
          "from_runner INTEGER NOT NULL DEFAULT 0, response_size INTEGER, failure TEXT, request_as_edited TEXT",
          "request_id->http_requests(id) CASCADE"}},
        {"scripts",
         {"id TEXT PK, request_id TEXT, type TEXT NOT NULL, code TEXT NOT NULL, sort_order INTEGER NOT NULL "
          "DEFAULT 0, folder_id TEXT, collection_id TEXT",
          "collection_id->collections(id) CASCADE, folder_id->folders(id) CASCADE, "
          "request_id->http_requests(id) CASCADE"}},
        {"collection_variables",
         {"id TEXT PK, collection_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL DEFAULT '', "
          "enabled INTEGER NOT NULL DEFAULT 1, sort_order INTEGER NOT NULL DEFAULT 0, secret INTEGER NOT NULL DEFAULT 0",
          "collection_id->collections(id) CASCADE"}},
        {"folders",
         {"id TEXT PK, collection_id TEXT NOT NULL, parent_folder_id TEXT, name TEXT NOT NULL, sort_order INTEGER NOT "
          "NULL DEFAULT 0, auth TEXT",
          "collection_id->collections(id) CASCADE, parent_folder_id->folders(id) CASCADE"}},
        {"body_types", {"value TEXT PK", ""}},
        {"global_variables",
         {"id TEXT PK, workspace_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL DEFAULT '', "
          "is_secret INTEGER NOT NULL DEFAULT 0, sort_order INTEGER NOT NULL DEFAULT 0",
          "workspace_id->workspaces(id) CASCADE"}},
        {"cookies",
         {"id TEXT PK, workspace_id TEXT NOT NULL, domain TEXT NOT NULL, include_subdomains INTEGER NOT NULL DEFAULT 0, "
          "path TEXT NOT NULL DEFAULT '/', secure INTEGER NOT NULL DEFAULT 0, http_only INTEGER NOT NULL DEFAULT 0, "
          "expires INTEGER NOT NULL DEFAULT 0, name TEXT NOT NULL, value TEXT NOT NULL DEFAULT '', "
          "sort_order INTEGER NOT NULL DEFAULT 0",
          "workspace_id->workspaces(id) CASCADE"}},
        {"network_settings",
         {"workspace_id TEXT PK, proxy_mode TEXT NOT NULL DEFAULT 'system', proxy_url TEXT NOT NULL DEFAULT '', "
          "proxy_user TEXT NOT NULL DEFAULT '', proxy_password TEXT NOT NULL DEFAULT '', no_proxy TEXT NOT NULL "
          "DEFAULT '', verify_tls INTEGER NOT NULL DEFAULT 1, connect_timeout_ms INTEGER NOT NULL DEFAULT 30000, "
          "request_timeout_ms INTEGER NOT NULL DEFAULT 0, max_redirects INTEGER NOT NULL DEFAULT 10, "
          "http_version TEXT NOT NULL DEFAULT 'auto'",
          "workspace_id->workspaces(id) CASCADE"}},
        {"network_ca_certificates",
         {"id TEXT PK, workspace_id TEXT NOT NULL, path TEXT NOT NULL, sort_order INTEGER NOT NULL DEFAULT 0",
          "workspace_id->workspaces(id) CASCADE"}},
        {"network_client_certificates",
         {"id TEXT PK, workspace_id TEXT NOT NULL, host_pattern TEXT NOT NULL, kind TEXT NOT NULL DEFAULT 'pem', "
          "certificate_file TEXT NOT NULL, key_file TEXT NOT NULL DEFAULT '', passphrase TEXT NOT NULL DEFAULT '', "
          "sort_order INTEGER NOT NULL DEFAULT 0",
          "workspace_id->workspaces(id) CASCADE"}},
    };
    for (const auto& [table, shape] : expected) {
        // A missing table gives an empty description, so it fails here under its own name.
        EXPECT_EQ(describeColumns(db(), table), shape.first) << table;
        EXPECT_EQ(describeForeignKeys(db(), table), shape.second) << table;
    }
    // The map describes 19 tables; folder_headers and auth_tokens make up the 21. The count makes
    // a newly added table show up even if it gets no entry above.
    EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table'"), 21);
    EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE type IN ('view', 'trigger')"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                     "AND name = 'global_variables_workspace_key'"),
              1);
    // SQLite acts on the ON DELETE rules checked above only while foreign_keys is on. With 0, code
    // that deletes a parent row has to deal with the child rows itself.
    EXPECT_EQ(scalar("PRAGMA foreign_keys"), 0);
}

// A column that points at a parent without an index makes every lookup of the parent's children and every
// cascading delete scan the whole child table.
TEST_F(DatabaseTest, NewFile_EveryForeignKeyColumnLeadsAnIndex) {
    SQLite::Statement foreignKeys(db(), "SELECT m.name, f.\"from\" FROM sqlite_master m, pragma_foreign_key_list(m.name) f "
                                        "WHERE m.type = 'table' ORDER BY 1, 2");
    int checked = 0;
    while (foreignKeys.executeStep()) {
        const std::string table = foreignKeys.getColumn(0).getString();
        const std::string column = foreignKeys.getColumn(1).getString();
        // seqno 0 is the first column of an index. An index on (a, b) helps to look up a but not b
        // alone, so only the leading place counts. The index that SQLite makes for a text primary
        // key counts too, which covers network_settings.workspace_id.
        SQLite::Statement leading(db(), "SELECT count(*) FROM pragma_index_list(?1) l, pragma_index_info(l.name) i "
                                        "WHERE i.seqno = 0 AND i.name = ?2");
        leading.bind(1, table);
        leading.bind(2, column);
        ASSERT_TRUE(leading.executeStep());
        EXPECT_GE(leading.getColumn(0).getInt(), 1) << table << "." << column;
        ++checked;
    }
    // If the outer query gave no rows, the loop would check nothing and pass. A migration that
    // adds or drops a foreign key must change this number.
    EXPECT_EQ(checked, 23) << "every foreign key of the schema was looked at";
}

TEST(DatabaseManager, VersionOneFile_GainsFoldersAndKeepsRows) {
    TempDirectory dir;
    writeVersionOneFile(dbFileIn(dir));
    DatabaseManager manager(supportDirIn(dir));
    ::testing::internal::CaptureStderr();
    manager.initialize();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // The output must begin with 002: the file is labelled 1, so 001 must not run again on tables
    // that already exist.
    EXPECT_EQ(printed.rfind("DatabaseManager: Running migration 002_folders.sql\n", 0), 0u);
    EXPECT_EQ(printed, migrationLines(1));
    SQLite::Database& db = manager.database();
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), DatabaseManager::kSchemaVersion);
    EXPECT_TRUE(db.tableExists("folders"));
    EXPECT_EQ(db.execAndGet("SELECT name FROM workspaces WHERE id = 'w1'").getString(), "Old");
    // The row is older than the folder_id column, so it reads as NULL, which means that the
    // request lies in no folder.
    EXPECT_TRUE(db.execAndGet("SELECT folder_id FROM http_requests WHERE id = 'r1'").isNull());
}

// Every row of every table as quoted SQL values, in rowid order: equal texts mean equal bytes.
std::vector<std::string> columnsOf(SQLite::Database& db, const std::string& table) {
    // Gives the column names in declaration order as they are at the time of the call. A list
    // taken before a migration therefore leaves out the columns that the migration adds.
    SQLite::Statement columns(db, "SELECT name FROM pragma_table_info(?)");
    columns.bind(1, table);
    std::vector<std::string> names;
    while (columns.executeStep()) {
        names.push_back(columns.getColumn(0).getString());
    }
    return names;
}

// Every row of the table, the given columns (all of them when none are given) quoted exactly as stored.
std::string dumpRows(SQLite::Database& db, const std::string& table, std::vector<std::string> columns = {}) {
    if (columns.empty()) {
        columns = columnsOf(db, table);
    }
    std::string select;
    for (const std::string& column : columns) {
        // Builds one SQL expression for the whole row: id and name become quote("id") || ',' ||
        // quote("name"). quote writes text in quotes, blobs as X'..' and NULL as the bare word, so
        // a value that changed its type shows up as well as one that changed its content.
        select += (select.empty() ? "" : " || ',' || ") + std::string("quote(\"") + column + "\")";
    }
    SQLite::Statement rows(db, "SELECT " + select + " FROM \"" + table + "\" ORDER BY rowid");
    std::string out;
    while (rows.executeStep()) {
        out += rows.getColumn(0).getString() + "\n";
    }
    return out;
}

// The body kinds arrived with a schema version of their own; a file from before them opens with
// every row as it was, including bodies that are not valid JSON and kinds written in upper case.
TEST(DatabaseManager, VersionTwoFile_GainsTheBodyKindsAndKeepsEveryRowByteIdentical) {
    TempDirectory dir;
    const std::filesystem::path file = dbFileIn(dir);
    std::filesystem::create_directories(file.parent_path());
    // These are tables that the first two scripts create. Later tables do not exist yet when the
    // dumps from before are taken.
    const std::vector<std::string> tables = {"workspaces", "collections", "collection_headers", "http_requests",
                                             "request_headers", "request_versions", "environments",
                                             "environment_variables", "environment_variable_values", "request_logs",
                                             "scripts", "folders"};
    std::map<std::string, std::string> before;
    // Later versions may add columns (scripts gained their owners); the columns a row had keep their values.
    std::map<std::string, std::vector<std::string>> columnsBefore;
    {
        SQLite::Database db(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(DatabaseManager::loadBuiltInMigrationScript("001_initial.sql"));
        db.exec(DatabaseManager::loadBuiltInMigrationScript("002_folders.sql"));
        // Accented letters and an emoji would show any re-encoding of text during the migration.
        db.exec("INSERT INTO workspaces VALUES ('w1', 'Caf\u00e9 \U0001F600', '2023-01-01T00:00:00.000')");
        db.exec("INSERT INTO collections VALUES ('c1', 'w1', 'C', 1, '# doc', 3)");
        db.exec("INSERT INTO collection_headers VALUES ('ch1', 'c1', 'X-A', 'b', 0)");
        db.exec("INSERT INTO folders VALUES ('f1', 'c1', NULL, 'F', 0)");
        db.exec("INSERT INTO http_requests VALUES ('r1', 'c1', 'R', 0, 2, 'f1')");
        db.exec("INSERT INTO request_headers VALUES ('h1', 'r1', 'Accept', '*/*', 1)");
        db.exec("INSERT INTO request_versions VALUES ('v1', 'r1', 'v1', 'POST', '{{host}}/x', '{\"a\": [1,', 'JSON', "
                "1, NULL, NULL, 0)");
        db.exec("INSERT INTO request_versions VALUES ('v2', 'r1', 'v2', 'GET', 'u', NULL, 'none', 0, 1, 'md', 1)");
        // This body is a blob that starts with a zero byte. quote renders it as X'00FF41', so
        // cutting it short or turning it into text would be noticed.
        db.exec("INSERT INTO request_versions VALUES ('v3', 'r1', 'v3', 'PUT', 'u', x'00ff41', 'none', 0, 0, '', 2)");
        db.exec("INSERT INTO environments VALUES ('e1', 'w1', 'Dev', 1)");
        db.exec("INSERT INTO environment_variables VALUES ('ev1', 'w1', 'host', 0)");
        db.exec("INSERT INTO environment_variable_values VALUES ('evv1', 'ev1', 'e1', 'http://h', 1)");
        db.exec("INSERT INTO request_logs VALUES ('l1', 'r1', 'v1', 't', 'GET', 'u', '{}', 'b', 200, '{}', 'ok', 5)");
        db.exec("INSERT INTO scripts VALUES ('s1', 'r1', 'test', 'x()', 0)");
        db.exec("PRAGMA user_version = 2");
        for (const std::string& table : tables) {
            columnsBefore[table] = columnsOf(db, table);
            before[table] = dumpRows(db, table);
            // An empty dump would equal another empty dump and prove nothing, so each table has to
            // hold at least one row.
            ASSERT_FALSE(before[table].empty()) << table;
        }
    }
    DatabaseManager manager(supportDirIn(dir));
    ::testing::internal::CaptureStderr();
    manager.initialize();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), migrationLines(2));
    SQLite::Database& db = manager.database();
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), DatabaseManager::kSchemaVersion);
    for (const std::string& table : tables) {
        // Reads back just the columns that existed before, so that added columns don't count as a
        // difference.
        EXPECT_EQ(dumpRows(db, table, columnsBefore[table]), before[table]) << table;
    }
    // group_concat joins rows in the order it receives them, so the inner query sorts by rowid
    // first. The expected text therefore fixes the order of insertion too.
    EXPECT_EQ(db.execAndGet("SELECT group_concat(value, ',') FROM (SELECT value FROM body_types ORDER BY rowid)")
                  .getString(),
              "none,json,text,xml,form-urlencoded,multipart-form,graphql,binary");
}

// Files that need no migration step: the scripts are never even loaded.
class NoMigrationTest : public ::testing::TestWithParam<int> {};

TEST_P(NoMigrationTest, OpensWithoutRunningScriptsAndEndsAtTheCurrentVersion) {
    TempDirectory dir;
    writeCurrentFileLabelled(dir, GetParam());
    int loads = 0;
    // The counting loader shows that no script was even asked for. The empty stderr alone would
    // show only that none was announced.
    DatabaseManager manager(supportDirIn(dir), countingLoader(loads));
    ::testing::internal::CaptureStderr();
    manager.initialize();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(manager.database().execAndGet("PRAGMA user_version").getInt(), DatabaseManager::kSchemaVersion);
    // The one workspace stored by the helper must still be there, so the file was opened and not
    // made anew.
    EXPECT_EQ(manager.database().execAndGet("SELECT count(*) FROM workspaces").getInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(CurrentVersion, NoMigrationTest, ::testing::Values(DatabaseManager::kSchemaVersion),
                         versionName);

// A file from a newer release is refused, not relabelled: relabelling would make that release
// run its migrations over its own schema again.
class NewerSchemaTest : public ::testing::TestWithParam<int> {};

TEST_P(NewerSchemaTest, IsRefusedWithBothVersionsAndLeftByteIdentical) {
    TempDirectory dir;
    writeCurrentFileLabelled(dir, GetParam());
    // Taken after the helper's manager has closed, so these bytes are the full content and no side
    // file holds a part of it.
    const std::string before = readBytes(dbFileIn(dir));
    int loads = 0;
    DatabaseManager manager(supportDirIn(dir), countingLoader(loads));
    // The second attempt shows that a refused open leaves nothing half done in the manager.
    // Otherwise a repeated call could take it for initialized and return without an error.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            manager.initialize();
            FAIL() << "a newer file was opened";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            // The message has to name the file, the version found in it and the version this
            // program reads, so that a user can tell which of the two is older.
            EXPECT_NE(message.find(dbFileIn(dir).string()), std::string::npos) << message;
            EXPECT_NE(message.find("schema version " + std::to_string(GetParam())), std::string::npos) << message;
            EXPECT_NE(message.find("reads schema version " + std::to_string(DatabaseManager::kSchemaVersion)),
                      std::string::npos)
                << message;
        }
        EXPECT_FALSE(manager.isInitialized());
    }
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(readBytes(dbFileIn(dir)), before);
    EXPECT_EQ(userVersionOf(dbFileIn(dir)), GetParam());
}

// One above the current version is the nearest refused value; 40 stands for a distant one. It must
// stay above kSchemaVersion for the case to hold.
INSTANTIATE_TEST_SUITE_P(NewerVersions, NewerSchemaTest, ::testing::Values(DatabaseManager::kSchemaVersion + 1, 40),
                         versionName);

TEST(DatabaseManager, FailingMigration_LeavesFileUnchangedAndManagerUnusable) {
    TempDirectory dir;
    writeVersionOneFile(dbFileIn(dir));
    const std::string before = readBytes(dbFileIn(dir));
    DatabaseManager manager(supportDirIn(dir), [](const std::string& name) -> std::string {
        if (name == "002_folders.sql") {
            // The first statement is valid and the second is not, so a table has already been
            // created when the error comes. The rollback has to remove it.
            return "CREATE TABLE folders (id TEXT PRIMARY KEY);\nCREATE TABLE broken (;";
        }
        return DatabaseManager::loadBuiltInMigrationScript(name);
    });
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(manager.initialize(), SQLite::Exception);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(manager.isInitialized());
    EXPECT_THROW(manager.database(), StateError);
    // Equal bytes are a stronger check than equal rows: the failed attempt must not even have
    // rewritten a page of the file.
    EXPECT_EQ(readBytes(dbFileIn(dir)), before);
    EXPECT_EQ(userVersionOf(dbFileIn(dir)), 1);
}

TEST(DatabaseManager, FailureInSecondMigration_UndoesTheFirstToo) {
    TempDirectory dir;
    DatabaseManager manager(supportDirIn(dir), [](const std::string& name) -> std::string {
        if (name == "002_folders.sql") {
            // Fails while the script is being fetched, after 001 has already run on the new file.
            // The exception is not an SQLite one and still has to undo the work and reach the
            // caller with its type unchanged.
            throw std::invalid_argument("Unknown migration file: " + name);
        }
        return DatabaseManager::loadBuiltInMigrationScript(name);
    });
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(manager.initialize(), std::invalid_argument);
    ::testing::internal::GetCapturedStderr();
    SQLite::Database db(dbFileIn(dir), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 0);
    // No table from 001 is left, so the migrations of one initialize call stand or fall together
    // instead of being committed one by one.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM sqlite_master").getInt(), 0);
}

TEST(DatabaseManager, UnknownScriptName_IsRejected) {
    try {
        DatabaseManager::loadBuiltInMigrationScript("099_later.sql");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Unknown migration file: 099_later.sql");
    }
}

TEST(DatabaseManager, MigrationScript_SplitsOnSemicolonsAndSkipsBlankPieces) {
    TempDirectory dir;
    DatabaseManager manager(supportDirIn(dir), [](const std::string& name) -> std::string {
        if (name == "001_initial.sql") {
            // Splitting at the semicolons gives four pieces: a blank, table a, an empty one and
            // table b. The blank and empty pieces must be skipped, and the last must run although
            // no semicolon closes it.
            return " ;\n CREATE TABLE a (x TEXT) ;;\n\tCREATE TABLE b (y TEXT)\n";
        }
        if (name == "002_folders.sql") {
            return "CREATE TABLE c (z TEXT)";
        }
        return "SELECT 1"; // later migrations play no part here
    });
    ::testing::internal::CaptureStderr();
    manager.initialize();
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(manager.database().tableExists("a"));
    EXPECT_TRUE(manager.database().tableExists("b"));
    EXPECT_TRUE(manager.database().tableExists("c"));
}

// Whatever sits at the database path, if it is not a sound SQLite database the open fails with a
// clear message and the bytes stay exactly as they were.
struct BadFileCase {
    const char* label;
    // A plain function pointer is enough, since lambdas without captures convert to it. The
    // directory is for cases that have to build a real file before they can damage it.
    std::string (*bytes)(const TempDirectory& scratch);
};

std::string damagedDatabase(const TempDirectory& scratch) {
    const auto file = scratch.path() / "good.db";
    {
        SQLite::Database db(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE t (x TEXT)");
        // 200 rows of 200 letters come to about 40,000 bytes, far more than one 4096-byte page.
        // The table thus spreads over many pages, and the file reaches well past the range
        // overwritten below.
        for (int i = 0; i < 200; ++i) {
            db.exec("INSERT INTO t VALUES ('" + std::string(200, 'a' + i % 26) + "')");
        }
    }
    // Read after the block has closed the connection, when the pages are in the file.
    std::string bytes = readBytes(file);
    // Overwrite the table's root page (page 2) with garbage, keeping the valid header.
    for (std::size_t i = 4096; i < 4096 + 512 && i < bytes.size(); ++i) {
        // With 4096-byte pages, page 1 covers bytes 0 to 4095, so bytes 4096 to 4607 are the start
        // of page 2. The header and the schema stay readable; the damage shows only when the
        // table's own pages are looked at.
        bytes[i] = static_cast<char>(0xA5);
    }
    return bytes;
}

class BadFileTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadFileTest, InitializeFailsClearlyAndLeavesFileAsItWas) {
    TempDirectory dir;
    const std::string bytes = GetParam().bytes(dir);
    writeBytes(dbFileIn(dir), bytes);
    DatabaseManager manager(supportDirIn(dir));
    try {
        manager.initialize();
        FAIL() << "opened a bad file";
    } catch (const std::runtime_error& e) {
        // The four cases share one message, although some fail at the header and DamagedPages has
        // a valid one. Opening the file is therefore not enough to accept it; its content must be
        // checked too.
        EXPECT_NE(std::string(e.what()).find("is not an SQLite database or is damaged"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(manager.isInitialized());
    EXPECT_EQ(readBytes(dbFileIn(dir)), bytes);
    // A rollback journal left beside the file would mean that a write had been started on it.
    EXPECT_FALSE(std::filesystem::exists(dbFileIn(dir).string() + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFileTest,
    ::testing::Values(BadFileCase{"PlainText", [](const TempDirectory&) { return std::string("not a database\n"); }},
                      BadFileCase{"JsonDocument",
                                  [](const TempDirectory&) { return std::string(R"({"workspaces": []})"); }},
                      BadFileCase{"HeaderThenGarbage",
                                  [](const TempDirectory&) {
                                      // The length 16 keeps the zero byte that ends the SQLite
                                      // header. Built from the literal alone, the string would
                                      // stop at 15 bytes and the header would not be valid.
                                      return std::string("SQLite format 3\0", 16) + std::string(4000, '\x7f');
                                  }},
                      BadFileCase{"DamagedPages", damagedDatabase}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DatabaseManager, DirectoryAtDatabasePath_FailsNamingThePath) {
    TempDirectory dir;
    // The subdirectory turns the database path itself into a directory that is not empty. It must
    // still be there afterwards, so initialize may not clear the way for a new file.
    std::filesystem::create_directories(dbFileIn(dir) / "inside");
    DatabaseManager manager(supportDirIn(dir));
    try {
        manager.initialize();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(dbFileIn(dir).string()), std::string::npos) << e.what();
    }
    EXPECT_TRUE(std::filesystem::exists(dbFileIn(dir) / "inside"));
    EXPECT_THROW(manager.database(), StateError);
}

TEST(DatabaseManager, InitializeTwice_OpensOnce) {
    TempDirectory dir;
    DatabaseManager manager(supportDirIn(dir));
    ::testing::internal::CaptureStderr();
    manager.initialize();
    // The address is kept to show that the second call leaves the same connection object in place,
    // so references handed out earlier stay valid.
    SQLite::Database* first = &manager.database();
    manager.initialize();
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Searching from the front and from the back must find the same position, so the script name
    // was not printed twice.
    EXPECT_EQ(log.find("002_folders.sql"), log.rfind("002_folders.sql"));
    EXPECT_EQ(&manager.database(), first);
}

// transaction(): commits, rolls back on an exception, and nests through savepoints.
TEST_F(DatabaseTest, Transaction_CommitsWorkAndReturnsItsResult) {
    // transaction passes on what the function returns, here 42, and has committed by the time it
    // does so.
    const int result = manager->transaction([&] {
        db().exec("INSERT INTO workspaces VALUES ('a', 'A', '2024-01-01T00:00:00.000')");
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(scalar("SELECT count(*) FROM workspaces"), 1);
    EXPECT_FALSE(manager->inTransaction());
}

TEST_F(DatabaseTest, Transaction_ExceptionRollsBackAndPropagatesUnchanged) {
    // The insert succeeds before the throw, so there is something to undo. out_of_range has
    // nothing to do with the database; it must arrive as it is and not be wrapped in another type.
    EXPECT_THROW(manager->transaction([&] {
        db().exec("INSERT INTO workspaces VALUES ('a', 'A', '2024-01-01T00:00:00.000')");
        throw std::out_of_range("stop");
    }),
                 std::out_of_range);
    EXPECT_EQ(scalar("SELECT count(*) FROM workspaces"), 0);
    EXPECT_FALSE(manager->inTransaction());
    // A rolled-back transaction must leave the manager ready for the next one, which this insert
    // uses.
    manager->transaction([&] { db().exec("INSERT INTO workspaces VALUES ('b', 'B', '2024-01-01T00:00:00.000')"); });
    EXPECT_EQ(scalar("SELECT count(*) FROM workspaces"), 1);
}

TEST_F(DatabaseTest, NestedTransaction_FailureUndoesOnlyTheInnerWork) {
    manager->transaction([&] {
        db().exec("INSERT INTO workspaces VALUES ('outer', 'O', '2024-01-01T00:00:00.000')");
        // The catch sits inside the outer function. If the exception got out of it, the outer
        // transaction would roll back as well.
        try {
            manager->transaction([&] {
                db().exec("INSERT INTO workspaces VALUES ('inner', 'I', '2024-01-01T00:00:00.000')");
                // The insert before this line has worked, so the savepoint has real work to undo
                // when the unknown table raises the error.
                db().exec("INSERT INTO no_such_table VALUES (1)");
            });
        } catch (const SQLite::Exception&) {
        }
        // Another nested transaction after the failed one shows that its savepoint was cleared
        // away properly.
        manager->transaction(
            [&] { db().exec("INSERT INTO workspaces VALUES ('next', 'N', '2024-01-01T00:00:00.000')"); });
    });
    SQLite::Statement ids(db(), "SELECT id FROM workspaces ORDER BY id");
    std::vector<std::string> stored;
    while (ids.executeStep()) {
        stored.push_back(ids.getColumn(0).getString());
    }
    // Sorted by id, next comes before outer; inner is missing because its savepoint was rolled
    // back.
    EXPECT_EQ(stored, (std::vector<std::string>{"next", "outer"}));
}

TEST_F(DatabaseTest, NestedTransaction_OuterFailureUndoesCommittedInnerWork) {
    EXPECT_THROW(manager->transaction([&] {
        // Ending an inner transaction makes nothing permanent. Its row lasts only if the outer one
        // commits, and the throw below prevents that.
        manager->transaction(
            [&] { db().exec("INSERT INTO workspaces VALUES ('in', 'I', '2024-01-01T00:00:00.000')"); });
        throw std::runtime_error("later step failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(scalar("SELECT count(*) FROM workspaces"), 0);
    EXPECT_FALSE(manager->inTransaction());
}

} // namespace
} // namespace vantiro

namespace vantiro {
namespace {

TEST_F(DatabaseTest, CachedStatement_IsReusedButNestedUseGetsItsOwn) {
    db().exec("INSERT INTO workspaces VALUES ('a', 'A', 't'), ('b', 'B', 't')");
    const std::string sql = "SELECT id FROM workspaces WHERE id >= ? ORDER BY id";
    // Serves only as an identity to compare addresses with; the statement is not used through this
    // pointer.
    SQLite::Statement* first = nullptr;
    {
        auto outer = manager->statement(sql);
        first = &*outer;
        outer->bind(1, "a");
        ASSERT_TRUE(outer->executeStep());
        {
            // Same SQL while the outer query is still stepping: must not disturb it.
            auto inner = manager->statement(sql);
            // While the outer handle is in use, the same SQL must give a different statement.
            // Sharing one would reset the outer query and overwrite its bound value.
            EXPECT_NE(&*inner, first);
            inner->bind(1, "b");
            ASSERT_TRUE(inner->executeStep());
            EXPECT_EQ(inner->getColumn(0).getString(), "b");
        }
        // The outer query selects a and b and has read a. It must go on to b, whatever the inner
        // one did with the same SQL.
        ASSERT_TRUE(outer->executeStep());
        EXPECT_EQ(outer->getColumn(0).getString(), "b");
    }
    auto again = manager->statement(sql);
    // Once both handles are gone, the next request gets the outer statement back, although the
    // inner one was released before it.
    EXPECT_EQ(&*again, first);
    EXPECT_EQ(again->getBindParameterCount(), 1);
    EXPECT_FALSE(again->executeStep()); // bindings were cleared: NULL matches nothing
}

TEST_F(DatabaseTest, AbandonedQuery_HoldsNoLockOnTheFile) {
    db().exec("INSERT INTO workspaces VALUES ('a', 'A', 't'), ('b', 'B', 't')");
    {
        auto query = manager->statement("SELECT id FROM workspaces ORDER BY id");
        ASSERT_TRUE(query->executeStep()); // read one row of two, then walk away
    }
    // Another process (vantiro-cli) must be able to write now.
    SQLite::Database other(manager->getDatabasePath(), SQLite::OPEN_READWRITE);
    // A second connection to the same file takes the write lock, deletes and commits in one call.
    // It must not run into a lock kept by the unfinished query above.
    EXPECT_NO_THROW(other.exec("BEGIN EXCLUSIVE; DELETE FROM workspaces; COMMIT;"));
}

} // namespace
} // namespace vantiro

namespace vantiro {
namespace {

// Every row a query gives, each as its columns' texts joined by "|": what a migration must leave unchanged.
std::vector<std::string> rowsOf(SQLite::Database& db, const std::string& sql) {
    // Rows come in the order the query gives, so a query whose results are to be compared needs an
    // ORDER BY. Added or lost rows show as a different length.
    std::vector<std::string> rows;
    SQLite::Statement query(db, sql);
    while (query.executeStep()) {
        std::string row;
        for (int column = 0; column < query.getColumnCount(); ++column) {
            row += query.getColumn(column).getString() + "|";
        }
        rows.push_back(row);
    }
    return rows;
}

// A file as the release before script owners left it, with scripts of every type in it.
TEST(DatabaseManager, VersionTwoFile_KeepsEveryScriptRowAndGainsScriptOwnersAndCollectionVariables) {
    TempDirectory dir;
    // The query includes rowid, so a migration that copies the rows into a new table has to keep
    // their rowids too. The named columns all exist both before and after.
    const std::string rowsQuery = "SELECT rowid, id, request_id, type, code, sort_order FROM scripts ORDER BY rowid";
    std::vector<std::string> before;
    {
        std::filesystem::create_directories(dbFileIn(dir).parent_path());
        SQLite::Database db(dbFileIn(dir), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(DatabaseManager::loadBuiltInMigrationScript("001_initial.sql"));
        db.exec(DatabaseManager::loadBuiltInMigrationScript("002_folders.sql"));
        db.exec("INSERT INTO http_requests (id, collection_id, name) VALUES ('r1', 'c1', 'Kept')");
        // s2 goes in before s1, so the order by rowid differs from the order by id, and a copy
        // made in id order would be noticed. The accent, line break and outer spaces in the code
        // texts must survive as they are.
        db.exec("INSERT INTO scripts VALUES ('s2', 'r1', 'test', 'test(\"é\", function () {});\n', 3)");
        db.exec("INSERT INTO scripts VALUES ('s1', 'r1', 'pre-request', '  bru.setVar(\"a\", 1)  ', 0)");
        db.exec("PRAGMA user_version = 2");
        SQLite::Statement rows(db, rowsQuery);
        while (rows.executeStep()) {
            before.push_back(rows.getColumn(0).getString() + "|" + rows.getColumn(1).getString() + "|" +
                             rows.getColumn(2).getString() + "|" + rows.getColumn(3).getString() + "|" +
                             rows.getColumn(4).getString() + "|" + rows.getColumn(5).getString());
        }
    }
    DatabaseManager manager(supportDirIn(dir));
    ::testing::internal::CaptureStderr();
    manager.initialize();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), migrationLines(2));
    SQLite::Database& db = manager.database();
    std::vector<std::string> after;
    SQLite::Statement rows(db, rowsQuery);
    while (rows.executeStep()) {
        after.push_back(rows.getColumn(0).getString() + "|" + rows.getColumn(1).getString() + "|" +
                        rows.getColumn(2).getString() + "|" + rows.getColumn(3).getString() + "|" +
                        rows.getColumn(4).getString() + "|" + rows.getColumn(5).getString());
    }
    EXPECT_EQ(after, before);
    rows.reset();
    // The two old scripts keep their request as owner, and the new owner columns stay NULL for
    // them.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM scripts WHERE folder_id IS NULL AND collection_id IS NULL").getInt(),
              2);

    // Neither folder f1 nor collection c1 exists here, which is accepted because foreign keys are
    // not enforced. What the table does check is how many owner columns are filled.
    db.exec("INSERT INTO scripts (id, folder_id, type, code) VALUES ('f', 'f1', 'test', 'x')");
    db.exec("INSERT INTO scripts (id, collection_id, type, code) VALUES ('c', 'c1', 'test', 'x')");
    // Exactly one owner: none, or two, is refused.
    EXPECT_THROW(db.exec("INSERT INTO scripts (id, type, code) VALUES ('none', 'test', 'x')"), SQLite::Exception);
    EXPECT_THROW(db.exec("INSERT INTO scripts (id, request_id, folder_id, type, code) VALUES ('two', 'r1', 'f1', 'test', 'x')"),
                 SQLite::Exception);
    EXPECT_TRUE(db.tableExists("collection_variables"));
}

// A file from before collection variables could be secret: every variable keeps its values and is not secret.
TEST(DatabaseManager, FileBeforeSecretCollectionVariables_KeepsEveryVariableAsNotSecret) {
    constexpr int kLastVersionWithoutSecrets = 6;
    TempDirectory dir;
    const std::string rowsQuery =
        "SELECT rowid, id, collection_id, key, value, enabled, sort_order FROM collection_variables ORDER BY rowid";
    const auto dump = [&rowsQuery](SQLite::Database& db) { return rowsOf(db, rowsQuery); };
    std::vector<std::string> before;
    {
        std::filesystem::create_directories(dbFileIn(dir).parent_path());
        SQLite::Database db(dbFileIn(dir), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Running the scripts by number up to a chosen version rebuilds the schema as it stood at
        // that version.
        for (int version = 1; version <= kLastVersionWithoutSecrets; ++version) {
            db.exec(DatabaseManager::loadBuiltInMigrationScript(migrationScriptName(version)));
        }
        // Six values for the six columns that the table has at version 6. With the secret column
        // already present, this insert would be refused for its number of values.
        db.exec("INSERT INTO collection_variables VALUES ('v1', 'c1', 'token', 'sécret\n', 0, 2)");
        db.exec("INSERT INTO collection_variables VALUES ('v2', 'c1', 'base', '', 1, 0)");
        db.exec("PRAGMA user_version = " + std::to_string(kLastVersionWithoutSecrets));
        before = dump(db);
    }
    DatabaseManager manager(supportDirIn(dir));
    ::testing::internal::CaptureStderr();
    manager.initialize();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), migrationLines(kLastVersionWithoutSecrets));
    EXPECT_EQ(dump(manager.database()), before);
    // secret did not exist when the two rows were written, so they must take on 0 during the
    // migration.
    EXPECT_EQ(manager.database().execAndGet("SELECT count(*) FROM collection_variables WHERE secret = 0").getInt(), 2);
}

TEST(DatabaseManager, FileBeforeRequestHistory_KeepsEveryLogRowAndReadsItAsAnEditorSend) {
    // Derived from the version that brought the history columns, so adding later migrations does
    // not move the starting point of this test.
    constexpr int kLastVersionWithoutHistory = kRequestHistorySchemaVersion - 1;
    TempDirectory dir;
    const auto dump = [](SQLite::Database& db) {
        return rowsOf(db, "SELECT rowid, id, request_id, version_id, timestamp, method, url, headers_sent, body_sent, "
                          "status_code, response_headers, response_body, duration_ms FROM request_logs ORDER BY rowid");
    };
    std::vector<std::string> before;
    {
        std::filesystem::create_directories(dbFileIn(dir).parent_path());
        SQLite::Database db(dbFileIn(dir), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        for (int version = 1; version <= kLastVersionWithoutHistory; ++version) {
            db.exec(DatabaseManager::loadBuiltInMigrationScript(migrationScriptName(version)));
        }
        // The first row fills the twelve old columns; the second names only those it needs, so
        // optional values are NULL or take their default. Both kinds must come through unchanged.
        db.exec("INSERT INTO request_logs VALUES ('l1', 'r1', 'v1', '2024-05-01T10:00:00', 'GET', 'https://x', "
                "'{\"Accept\":\"*/*\"}', 'b', 200, '{}', 'ok', 5)");
        db.exec("INSERT INTO request_logs (id, request_id, timestamp, method, url, duration_ms) VALUES "
                "('l2', 'r1', '2024-05-01T11:00:00', 'POST', 'https://y', 7)");
        db.exec("PRAGMA user_version = " + std::to_string(kLastVersionWithoutHistory));
        before = dump(db);
    }
    DatabaseManager manager(supportDirIn(dir));
    ::testing::internal::CaptureStderr();
    manager.initialize();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), migrationLines(kLastVersionWithoutHistory));
    EXPECT_EQ(dump(manager.database()), before);

    SqliteRequestLogRepository logs(manager);
    const RequestLogPage page = logs.pageByRequest("r1", std::nullopt, 10);
    ASSERT_EQ(page.rows.size(), 2U);
    // The row from 11:00 comes before the one from 10:00: the page lists the newest first.
    EXPECT_EQ(page.rows[0].url, "https://y");
    EXPECT_FALSE(page.rows[0].fromRunner);
    const std::optional<RequestLog> old = logs.getById("l1");
    ASSERT_TRUE(old.has_value());
    // The headers were stored as a JSON object in a text column and come back as a list of name
    // and value pairs.
    EXPECT_EQ(old->headersSent, (HeaderList{{"Accept", "*/*"}}));
    // The old row had no size column. The 2 is the length in bytes of its stored body, ok.
    EXPECT_EQ(old->responseBytes, 2);
    EXPECT_FALSE(old->edited.has_value());
}

TEST(DatabaseManager, FileBeforeAssertions_KeepsEveryVersionRowAndReadsItWithoutAssertions) {
    constexpr int kLastVersionWithoutAssertions = kAssertionsSchemaVersion - 1;
    TempDirectory dir;
    const auto dump = [](SQLite::Database& db) {
        // auth belongs to the comparison because it existed before assertions did. The assertions
        // column is left out, as the older file does not have it.
        return rowsOf(db, "SELECT rowid, id, request_id, version_name, method, url, body, body_type, follow_redirects, "
                          "history_enabled, markdown, sort_order, auth FROM request_versions ORDER BY rowid");
    };
    std::vector<std::string> before;
    {
        std::filesystem::create_directories(dbFileIn(dir).parent_path());
        SQLite::Database db(dbFileIn(dir), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        for (int version = 1; version <= kLastVersionWithoutAssertions; ++version) {
            db.exec(DatabaseManager::loadBuiltInMigrationScript(migrationScriptName(version)));
        }
        db.exec("INSERT INTO http_requests (id, collection_id, name) VALUES ('r1', 'c1', 'Kept')");
        db.exec("INSERT INTO request_versions VALUES ('v1', 'r1', 'v1', 'POST', 'https://x/{{id}}', '{\"a\":1}', "
                "'json', 1, 0, 'notes', 0, NULL)");
        db.exec("INSERT INTO request_versions VALUES ('v2', 'r1', 'v2', 'GET', 'https://y', NULL, 'none', 0, NULL, NULL, "
                "1, '{\"mode\":\"none\"}')");
        db.exec("PRAGMA user_version = " + std::to_string(kLastVersionWithoutAssertions));
        before = dump(db);
    }
    DatabaseManager manager(supportDirIn(dir));
    ::testing::internal::CaptureStderr();
    manager.initialize();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), migrationLines(kLastVersionWithoutAssertions));
    EXPECT_EQ(dump(manager.database()), before);
    EXPECT_EQ(manager.database().execAndGet("SELECT count(*) FROM request_versions WHERE assertions IS NULL").getInt(), 2);

    SqliteRequestRepository requests(manager);
    std::vector<RequestVersion> versions = requests.getVersionsByRequestId("r1");
    ASSERT_EQ(versions.size(), 2U);
    // NULL in the column reads as an empty list, so old versions need no special case in the code
    // that uses them.
    EXPECT_TRUE(versions[0].assertions.empty());
    EXPECT_EQ(versions[0].url, "https://x/{{id}}");

    // Saved with assertions, they read back whole and in order; saved without, the column is NULL again.
    versions[0].assertions = {Assertion{"res.status", "eq", "200", true}, Assertion{"res.body", "isJson", "", false},
                              Assertion{"res.body.name", "", "\"a: b\"", true}};
    // updateVersion changes an existing row, while saveVersion further down stores a new one. Both
    // have to write the assertions.
    requests.updateVersion(versions[0]);
    EXPECT_EQ(requests.getVersionsByRequestId("r1")[0].assertions, versions[0].assertions);
    RequestVersion copy = versions[0];
    copy.id = "v3";
    // The versions come back by sort order, with 0 and 1 already taken, so 2 puts the copy at
    // index 2, where it is looked up below.
    copy.sortOrder = 2;
    requests.saveVersion(copy);
    EXPECT_EQ(requests.getVersionsByRequestId("r1")[2].assertions, versions[0].assertions);
    versions[0].assertions.clear();
    requests.updateVersion(versions[0]);
    EXPECT_TRUE(requests.getVersionsByRequestId("r1")[0].assertions.empty());
    // v1 was cleared and v2 had no assertions, which makes two; v3 still holds its list. If an
    // empty list were stored as text, the count would be 1.
    EXPECT_EQ(manager.database().execAndGet("SELECT count(*) FROM request_versions WHERE assertions IS NULL").getInt(), 2);
}

} // namespace
} // namespace vantiro
