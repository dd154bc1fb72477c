/*
 * Checks the SQLite repositories against the database that the DatabaseTest fixture provides: what
 * they store and read back, how they order lists, and which rows a delete takes along. The first
 * two fixtures each hold one repository and go through its own calls. The cascade fixtures instead
 * seed two workspaces of the same shape with raw SQL, delete something under "a", and compare row
 * counts per table, with "b" as the control. Their parameterized suites repeat deletes with a
 * failure forced in one table and expect an exception, a closed transaction and unchanged counts.
 */
#include "data/repositories/sqlite_collection_repository.h"
#include "data/repositories/sqlite_environment_repository.h"
#include "data/repositories/sqlite_folder_repository.h"
#include "data/repositories/sqlite_request_repository.h"
#include "data/repositories/sqlite_workspace_repository.h"
#include "database_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace vantiro {
namespace {

using testing_support::DatabaseTest;

// Fills the record directly, so the test fixes the id and creation time that Workspace::create
// would generate, and can tell in advance how the rows must sort.
Workspace workspaceAt(const std::string& id, const std::string& name, const std::string& createdAt) {
    return Workspace{id, name, parseDateTime(createdAt)};
}

class WorkspaceRepositoryTest : public DatabaseTest {
protected:
    // Builds the repository on first use, because the manager it needs is dereferenced here and
    // must already be set up. Later calls in the same test return the same instance.
    SqliteWorkspaceRepository& repo() {
        if (!m_repo) {
            m_repo = std::make_unique<SqliteWorkspaceRepository>(*manager);
        }
        return *m_repo;
    }
    std::unique_ptr<SqliteWorkspaceRepository> m_repo;
};

// The rows are saved in neither ascending nor descending order, so insertion order cannot pass for
// sorting. "new" is one microsecond later than "mid"; a store that kept milliseconds would tie
// them.
TEST_F(WorkspaceRepositoryTest, GetAll_ListsNewestFirst) {
    repo().save(workspaceAt("mid", "Mid", "2024-02-01T10:00:00.000"));
    repo().save(workspaceAt("new", "New", "2024-02-01T10:00:00.000001"));
    repo().save(workspaceAt("old", "Old", "2023-12-31T23:59:59.999999"));
    std::vector<std::string> ids;
    for (const Workspace& w : repo().getAll()) {
        ids.push_back(w.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"new", "mid", "old"}));
}

// The default workspace has an empty name, which Workspace::create refuses, yet it must be
// storable. Comparing the whole record also means the creation time has to survive being written
// and parsed again. An unknown id gives nullopt, not an exception.
TEST_F(WorkspaceRepositoryTest, SavedWorkspace_ReadsBackEqualIncludingEmptyDefaultName) {
    const Workspace w = Workspace::createDefault();
    repo().save(w);
    EXPECT_EQ(repo().getById(w.id), w);
    EXPECT_EQ(repo().getById("missing"), std::nullopt);
}

TEST_F(WorkspaceRepositoryTest, SaveOfStoredId_ReplacesNameAndTime) {
    repo().save(workspaceAt("w", "First", "2024-01-01T00:00:00.000"));
    const Workspace replacement = workspaceAt("w", "Second", "2025-01-01T00:00:00.000");
    repo().save(replacement);
    // Comparing the full list, not just the one id, also shows that the second save left no extra
    // row behind.
    EXPECT_EQ(repo().getAll(), std::vector<Workspace>{replacement});
}

TEST_F(WorkspaceRepositoryTest, UpdateAndDeleteOfUnknownId_ChangeNothing) {
    const Workspace stored = Workspace::create("Kept");
    repo().save(stored);
    // This record has a fresh id that was never saved, so an update that fell back to inserting
    // would show up as a second row.
    repo().update(Workspace::create("Ghost"));
    repo().remove("ghost-id");
    EXPECT_EQ(repo().getAll(), std::vector<Workspace>{stored});
    // An update that did nothing at all would pass the checks above, so a stored id is updated too
    // and must change.
    const Workspace renamed = stored.copyWithName("Renamed");
    repo().update(renamed);
    EXPECT_EQ(repo().getById(stored.id), renamed);
}

TEST_F(WorkspaceRepositoryTest, UnreadableCreationTime_FailsTheRead) {
    // Raw SQL is needed because the repository writes times from a parsed value and could not
    // produce this text. One unreadable row makes the whole list fail; it is not skipped.
    db().exec("INSERT INTO workspaces VALUES ('w', 'Broken', 'last tuesday')");
    EXPECT_THROW(repo().getAll(), std::invalid_argument);
}

// No workspace row is saved for these tests. Ids such as "w" are just text that the collections
// carry and that the list filters on.
class CollectionRepositoryTest : public DatabaseTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, since the next line dereferences the manager.
        DatabaseTest::SetUp();
        repo = std::make_unique<SqliteCollectionRepository>(*manager);
    }
    std::vector<std::string> namesIn(const std::string& workspaceId) {
        std::vector<std::string> names;
        for (const Collection& c : repo->getByWorkspaceId(workspaceId)) {
            names.push_back(c.name);
        }
        return names;
    }
    std::unique_ptr<SqliteCollectionRepository> repo;
};

// The four names share sort order 0, so their bytes decide: A (65), Z (90), a (97), b (98). A
// comparison that ignored case would put Z last. "zz first" would be last by name, but its sort
// order of -1 puts it in front.
TEST_F(CollectionRepositoryTest, List_OrdersBySortOrderThenNameByteWise) {
    for (const char* name : {"b", "A", "a", "Z"}) {
        repo->save(Collection::create("w", name));
    }
    Collection first = Collection::create("w", "zz first");
    first.sortOrder = -1;
    repo->save(first);
    // A collection of another workspace, which must not appear in the list for "w".
    repo->save(Collection::create("other", "Elsewhere"));
    EXPECT_EQ(namesIn("w"), (std::vector<std::string>{"zz first", "A", "Z", "a", "b"}));
    EXPECT_TRUE(repo->getByWorkspaceId("empty").empty());
}

TEST_F(CollectionRepositoryTest, Update_WritesEveryColumnAsTheRecordHoldsThem) {
    Collection c = Collection::create("w", "Old");
    c.markdown = "# Notes";
    c.historyEnabled = true;
    c.sortOrder = 4;
    repo->save(c);
    Collection renamed = c;
    renamed.name = "New";
    repo->update(renamed);
    EXPECT_EQ(repo->getById(c.id), renamed);
    // Clearing an optional field must reach the column as well. An update that skipped unset
    // fields would leave "# Notes" in place.
    renamed.markdown = std::nullopt;
    repo->update(renamed);
    EXPECT_EQ(repo->getById(c.id)->markdown, std::nullopt);
    // The new record's id is not stored, so the update matches no row and must not insert one.
    repo->update(Collection::create("w", "Ghost"));
    EXPECT_EQ(namesIn("w"), std::vector<std::string>{"New"});
}

// The second remove names an id that was never saved and must pass without an exception.
TEST_F(CollectionRepositoryTest, Delete_RemovesTheCollectionAndUnknownIdsChangeNothing) {
    const Collection c = Collection::create("w", "Doomed");
    repo->save(c);
    repo->remove(c.id);
    repo->remove("never-stored");
    EXPECT_TRUE(namesIn("w").empty());
    EXPECT_EQ(repo->getById(c.id), std::nullopt);
}

// Deleting a collection or a workspace takes every row that belongs to it out of the file (a
// deleted collection's header tokens must not stay on disk), touches nothing of anyone else, and
// is all or nothing.
class CascadeDeleteTest : public DatabaseTest {
protected:
    // Tables whose rows belong to a workspace, each row's id starting with the workspace's letter.
    static constexpr const char* kTables[] = {
        "workspaces",    "collections",     "collection_headers",    "folders",
        "http_requests", "request_headers", "request_versions",      "scripts",
        "request_logs",  "environments",    "environment_variables", "environment_variable_values",
        "folder_headers", "collection_variables", "cookies"};

    // Tests delete under "a" and leave "b" alone. Both get the same rows, so counts for one can
    // also serve as the expected counts for the other.
    void SetUp() override {
        DatabaseTest::SetUp();
        seed("a");
        seed("b");
    }

    // A workspace `p` with two collections (p-c1, p-c2), each holding a folder in a folder, a
    // request in it and one at the top, with headers, versions, scripts and logs; and two
    // environments sharing a variable, with a value each.
    void seed(const std::string& p) {
        // Parents go in before the rows that refer to them, here and below, so each id already
        // exists when it is used. Ids are built by appending to the parent's id, which lets a
        // prefix select a whole subtree.
        db().exec("INSERT INTO workspaces VALUES ('" + p + "', 'W', '2024-01-01T00:00:00.000')");
        for (const std::string& c : {p + "-c1", p + "-c2"}) {
            db().exec("INSERT INTO collections (id, workspace_id, name) VALUES ('" + c + "', '" + p + "', 'C')");
            db().exec("INSERT INTO collection_headers (id, collection_id, key, value) VALUES ('" + c + "-h', '" + c +
                      "', 'Authorization', 'Bearer secret')");
            db().exec("INSERT INTO folders (id, collection_id, name) VALUES ('" + c + "-f', '" + c + "', 'F')");
            // The inner folder "-g" names "-f" as its parent, so deleting "-f" has to go down one
            // more level to find everything.
            db().exec("INSERT INTO folders (id, collection_id, parent_folder_id, name) VALUES ('" + c + "-g', '" + c +
                      "', '" + c + "-f', 'G')");
            // The collection's and each folder's own scripts, headers and variables.
            db().exec("INSERT INTO scripts (id, collection_id, type, code) VALUES ('" + c + "-cs', '" + c +
                      "', 'pre', 'x')");
            db().exec("INSERT INTO collection_variables (id, collection_id, key) VALUES ('" + c + "-cv', '" + c +
                      "', 'k')");
            for (const std::string& f : {c + "-f", c + "-g"}) {
                db().exec("INSERT INTO scripts (id, folder_id, type, code) VALUES ('" + f + "-s', '" + f +
                          "', 'test', 'x')");
                db().exec("INSERT INTO folder_headers (id, folder_id, key, value) VALUES ('" + f + "-h', '" + f +
                          "', 'X-Key', 'secret')");
            }
            for (const std::string& r : {c + "-r1", c + "-r2"}) {
                // The request ending in 1 goes into the inner folder and the other has no folder.
                // For example, a-c1-r1 gets folder a-c1-g, while a-c1-r2 gets NULL and must
                // survive when folder a-c1-f is deleted.
                db().exec("INSERT INTO http_requests (id, collection_id, name, folder_id) VALUES ('" + r + "', '" + c +
                          "', 'R', " + (r.ends_with("1") ? "'" + c + "-g'" : std::string("NULL")) + ")");
                db().exec("INSERT INTO request_headers (id, request_id, key, value) VALUES ('" + r + "-h', '" + r +
                          "', 'X-Token', 'secret')");
                db().exec("INSERT INTO request_versions (id, request_id, version_name, method, url) VALUES ('" + r +
                          "-v', '" + r + "', 'Default', 'GET', 'https://x')");
                db().exec("INSERT INTO scripts (id, request_id, type, code) VALUES ('" + r + "-s', '" + r +
                          "', 'pre', 'x')");
                db().exec("INSERT INTO request_logs (id, request_id, timestamp, method, url, duration_ms) VALUES ('" +
                          r + "-l', '" + r + "', 't', 'GET', 'https://x', 1)");
            }
        }
        // One variable serves both environments, each with its own value row (a-e1-val and
        // a-e2-val). Deleting an environment therefore takes one value, and deleting the variable
        // takes two.
        db().exec("INSERT INTO environment_variables (id, workspace_id, key) VALUES ('" + p + "-var', '" + p +
                  "', 'token')");
        db().exec("INSERT INTO cookies (id, workspace_id, domain, name, value) VALUES ('" + p + "-ck', '" + p +
                  "', 'api.test', 'sid', 'secret')");
        for (const std::string& e : {p + "-e1", p + "-e2"}) {
            db().exec("INSERT INTO environments (id, workspace_id, name) VALUES ('" + e + "', '" + p + "', 'E')");
            db().exec("INSERT INTO environment_variable_values (id, variable_id, environment_id, value) VALUES ('" + e +
                      "-val', '" + p + "-var', '" + e + "', 'secret')");
        }
    }

    // Rows left in each table whose id starts with `prefix`.
    std::map<std::string, long long> rowsStartingWith(const std::string& prefix) {
        // Each table gets an entry even when its count is zero, so two results have the same keys
        // and can be compared as whole maps.
        std::map<std::string, long long> rows;
        for (const char* table : kTables) {
            // Compares the start of the id exactly, with no wildcards: "a-c1" matches "a-c1" and
            // "a-c1-r1-h" but not "a-c2". An empty prefix compares two empty strings and so counts
            // all rows. The table name is joined into the text because SQL cannot bind a name as a
            // parameter.
            rows[table] =
                scalar(std::string("SELECT count(*) FROM ") + table + " WHERE substr(id, 1, length(?1)) = ?1", prefix);
        }
        return rows;
    }

    // Counts for the control workspace. Tests take them before a delete under "a" and compare them
    // again afterwards.
    std::map<std::string, long long> seededRows() { return rowsStartingWith("b"); }

    // Holds an explicit zero for each table. An empty map would not equal the result of
    // rowsStartingWith, even with no rows left.
    static std::map<std::string, long long> none() {
        std::map<std::string, long long> rows;
        for (const char* table : kTables) {
            rows[table] = 0;
        }
        return rows;
    }
};

TEST_F(CascadeDeleteTest, DeleteCollection_RemovesEverythingItHeldAndNothingElse) {
    const auto untouched = seededRows();
    SqliteCollectionRepository(*manager).remove("a-c1");
    EXPECT_EQ(rowsStartingWith("a-c1"), none());
    // The sibling collection was seeded like its counterpart under "b", so equal counts mean it
    // lost nothing.
    EXPECT_EQ(rowsStartingWith("a-c2"), rowsStartingWith("b-c2"));
    // Environment values belong to the workspace, not to a collection. Both a-e1-val and a-e2-val
    // must still be there.
    EXPECT_EQ(scalar("SELECT count(*) FROM environment_variable_values WHERE id LIKE 'a-%'"), 2);
    EXPECT_EQ(seededRows(), untouched);
}

TEST_F(CascadeDeleteTest, DeleteWorkspace_RemovesItsCollectionsAndEnvironmentsWithAllTheyHeld) {
    const auto untouched = seededRows();
    SqliteWorkspaceRepository(*manager).remove("a");
    // The prefix "a" also matches the workspace row itself, whose id is just "a", and the variable
    // and cookie that hang directly off the workspace.
    EXPECT_EQ(rowsStartingWith("a"), none());
    EXPECT_EQ(seededRows(), untouched);
}

struct FailingDeleteCase {
    const char* name;
    bool workspace;    // delete the workspace "a", or its collection "a-c1"
    std::string table; // the table whose delete fails
};

// WithParamInterface adds the parameter without a second Test base class, which TestWithParam
// would bring in beside the one the cascade fixture already has.
class FailingCascadeDeleteTest : public CascadeDeleteTest, public ::testing::WithParamInterface<FailingDeleteCase> {};

TEST_P(FailingCascadeDeleteTest, FailureMidway_LeavesEveryRow) {
    const auto before = rowsStartingWith("a");
    // The failure is arranged after seeding and after the first count, so it affects just the
    // delete under test.
    failWrites("DELETE", GetParam().table, "1");
    if (GetParam().workspace) {
        EXPECT_THROW(SqliteWorkspaceRepository(*manager).remove("a"), SQLite::Exception);
    } else {
        EXPECT_THROW(SqliteCollectionRepository(*manager).remove("a-c1"), SQLite::Exception);
    }
    // An exception must not leave the transaction open. The count below then shows that rows
    // deleted before the failing step have come back.
    EXPECT_FALSE(manager->inTransaction());
    EXPECT_EQ(rowsStartingWith("a"), before);
}

// Each kind of delete is made to fail once at the record's own table and once at a table below it,
// so the break falls on different statements.
INSTANTIATE_TEST_SUITE_P(Cases, FailingCascadeDeleteTest,
                         ::testing::Values(FailingDeleteCase{"CollectionAtItsOwnRow", false, "collections"},
                                           FailingDeleteCase{"CollectionAtItsFolders", false, "folders"},
                                           FailingDeleteCase{"WorkspaceAtItsOwnRow", true, "workspaces"},
                                           FailingDeleteCase{"WorkspaceAtItsEnvironments", true, "environments"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Deleting one request, environment or variable takes what depends on it and nothing more.
struct SingleDeleteCase {
    const char* name;
    // Takes the manager as an argument because the cases are built outside any fixture, while each
    // test has its own manager.
    std::function<void(DatabaseManager&)> remove;
    // Tables that are not listed must lose nothing.
    std::map<std::string, long long> removed; // rows each table loses
    const char* failingTable;                 // a table whose delete fails midway, for the all-or-nothing case
};

// The counts follow from the seeded tree. Folder a-c1-f contains a-c1-g, which contains request
// a-c1-r1, so two folders, two folder headers and one request go. The three scripts are one for
// each folder and one for the request. Deleting environment a-e1 keeps the shared variable and the
// other environment's value.
std::vector<SingleDeleteCase> singleDeleteCases() {
    return {
        {"Request",
         [](DatabaseManager& m) { SqliteRequestRepository(m).remove("a-c1-r1"); },
         {{"http_requests", 1}, {"request_headers", 1}, {"request_versions", 1}, {"scripts", 1}, {"request_logs", 1}},
         "http_requests"},
        {"FolderWithTheFolderInIt",
         [](DatabaseManager& m) { SqliteFolderRepository(m).removeWithContents("a-c1-f"); },
         {{"folders", 2},
          {"folder_headers", 2},
          {"http_requests", 1},
          {"request_headers", 1},
          {"request_versions", 1},
          {"scripts", 3},
          {"request_logs", 1}},
         "folders"},
        {"Environment",
         [](DatabaseManager& m) { SqliteEnvironmentRepository(m).remove("a-e1"); },
         {{"environments", 1}, {"environment_variable_values", 1}},
         "environments"},
        {"Variable",
         [](DatabaseManager& m) { SqliteEnvironmentRepository(m).deleteVariable("a-var"); },
         {{"environment_variables", 1}, {"environment_variable_values", 2}},
         "environment_variables"},
    };
}

class SingleDeleteTest : public CascadeDeleteTest, public ::testing::WithParamInterface<SingleDeleteCase> {
protected:
    // The empty prefix matches each id, so this covers both workspaces at once.
    std::map<std::string, long long> allRows() { return rowsStartingWith(""); }
};

TEST_P(SingleDeleteTest, Delete_RemovesItsDependentRowsAndNothingElse) {
    auto expected = allRows();
    for (const auto& [table, count] : GetParam().removed) {
        // Starts from the counts before the delete. In the folder case scripts go from 20 to 17
        // and folders from 8 to 6. Comparing the whole map then catches rows left behind as well
        // as rows taken by mistake.
        expected[table] -= count;
    }
    GetParam().remove(*manager);
    EXPECT_EQ(allRows(), expected);
}

TEST_P(SingleDeleteTest, FailureMidway_LeavesEveryRow) {
    const auto before = allRows();
    failWrites("DELETE", GetParam().failingTable, "1");
    EXPECT_THROW(GetParam().remove(*manager), SQLite::Exception);
    EXPECT_FALSE(manager->inTransaction());
    EXPECT_EQ(allRows(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, SingleDeleteTest, ::testing::ValuesIn(singleDeleteCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The column can hold any integer, but just 1 reads as true. The value 2 is chosen because an
// ordinary C++ conversion to bool would turn it into true.
TEST_F(CollectionRepositoryTest, StoredBooleanOtherThanOne_ReadsFalse) {
    db().exec("INSERT INTO collections (id, workspace_id, name, history_enabled) VALUES ('c', 'w', 'X', 2)");
    EXPECT_FALSE(repo->getById("c")->historyEnabled);
}

TEST_F(DatabaseTest, FolderSave_WritesNullParentAndReplacesById) {
    SqliteFolderRepository folders(*manager);
    Folder top = Folder::create("c", "Top");
    folders.save(top);
    folders.save(Folder::create("c", "Inner", top.id));
    // A folder without a parent must be stored with NULL. An empty string would not match IS NULL.
    EXPECT_EQ(scalar("SELECT count(*) FROM folders WHERE parent_folder_id IS NULL"), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM folders WHERE parent_folder_id = ?", top.id), 1);
    top.name = "Renamed";
    folders.save(top);
    // Saving the parent again under its id adds no row, and the inner folder that refers to it is
    // still there.
    EXPECT_EQ(scalar("SELECT count(*) FROM folders"), 2);
    EXPECT_EQ(db().execAndGet("SELECT name FROM folders WHERE id = '" + top.id + "'").getString(), "Renamed");
}

} // namespace
} // namespace vantiro
