#include "data/repositories/sqlite_collection_repository.h"
#include "data/repositories/sqlite_folder_repository.h"
#include "data/repositories/sqlite_workspace_repository.h"
#include "database_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vantiro {
namespace {

using testing_support::DatabaseTest;

Workspace workspaceAt(const std::string& id, const std::string& name, const std::string& createdAt) {
    return Workspace{id, name, parseDateTime(createdAt)};
}

class WorkspaceRepositoryTest : public DatabaseTest {
protected:
    SqliteWorkspaceRepository& repo() {
        if (!m_repo) {
            m_repo = std::make_unique<SqliteWorkspaceRepository>(*manager);
        }
        return *m_repo;
    }
    std::unique_ptr<SqliteWorkspaceRepository> m_repo;
};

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
    EXPECT_EQ(repo().getAll(), std::vector<Workspace>{replacement});
}

TEST_F(WorkspaceRepositoryTest, UpdateAndDeleteOfUnknownId_ChangeNothing) {
    const Workspace stored = Workspace::create("Kept");
    repo().save(stored);
    repo().update(Workspace::create("Ghost"));
    repo().remove("ghost-id");
    EXPECT_EQ(repo().getAll(), std::vector<Workspace>{stored});
    const Workspace renamed = stored.copyWithName("Renamed");
    repo().update(renamed);
    EXPECT_EQ(repo().getById(stored.id), renamed);
}

TEST_F(WorkspaceRepositoryTest, Delete_LeavesItsCollectionsAndEnvironmentsInTheFile) {
    const Workspace w = Workspace::create("Gone");
    repo().save(w);
    SqliteCollectionRepository(*manager).save(Collection::create(w.id, "API"));
    db().exec("INSERT INTO environments (id, workspace_id, name) VALUES ('e', '" + w.id + "', 'Dev')");
    repo().remove(w.id);
    EXPECT_TRUE(repo().getAll().empty());
    EXPECT_EQ(scalar("SELECT count(*) FROM collections WHERE workspace_id = ?", w.id), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM environments WHERE workspace_id = ?", w.id), 1);
}

TEST_F(WorkspaceRepositoryTest, UnreadableCreationTime_FailsTheRead) {
    db().exec("INSERT INTO workspaces VALUES ('w', 'Broken', 'last tuesday')");
    EXPECT_THROW(repo().getAll(), std::invalid_argument);
}

class CollectionRepositoryTest : public DatabaseTest {
protected:
    void SetUp() override {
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

TEST_F(CollectionRepositoryTest, List_OrdersBySortOrderThenNameByteWise) {
    for (const char* name : {"b", "A", "a", "Z"}) {
        repo->save(Collection::create("w", name));
    }
    Collection first = Collection::create("w", "zz first");
    first.sortOrder = -1;
    repo->save(first);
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
    renamed.markdown = std::nullopt;
    repo->update(renamed);
    EXPECT_EQ(repo->getById(c.id)->markdown, std::nullopt);
    repo->update(Collection::create("w", "Ghost"));
    EXPECT_EQ(namesIn("w"), std::vector<std::string>{"New"});
}

TEST_F(CollectionRepositoryTest, Delete_RemovesOnlyTheCollectionRow) {
    const Collection c = Collection::create("w", "Doomed");
    repo->save(c);
    db().exec("INSERT INTO http_requests (id, collection_id, name) VALUES ('r', '" + c.id + "', 'Survivor')");
    repo->remove(c.id);
    repo->remove("never-stored");
    EXPECT_TRUE(namesIn("w").empty());
    EXPECT_EQ(repo->getById(c.id), std::nullopt);
    EXPECT_EQ(scalar("SELECT count(*) FROM http_requests WHERE collection_id = ?", c.id), 1);
}

TEST_F(CollectionRepositoryTest, StoredBooleanOtherThanOne_ReadsFalse) {
    db().exec("INSERT INTO collections (id, workspace_id, name, history_enabled) VALUES ('c', 'w', 'X', 2)");
    EXPECT_FALSE(repo->getById("c")->historyEnabled);
}

TEST_F(DatabaseTest, FolderSave_WritesNullParentAndReplacesById) {
    SqliteFolderRepository folders(*manager);
    Folder top = Folder::create("c", "Top");
    folders.save(top);
    folders.save(Folder::create("c", "Inner", top.id));
    EXPECT_EQ(scalar("SELECT count(*) FROM folders WHERE parent_folder_id IS NULL"), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM folders WHERE parent_folder_id = ?", top.id), 1);
    top.name = "Renamed";
    folders.save(top);
    EXPECT_EQ(scalar("SELECT count(*) FROM folders"), 2);
    EXPECT_EQ(db().execAndGet("SELECT name FROM folders WHERE id = '" + top.id + "'").getString(), "Renamed");
}

} // namespace
} // namespace vantiro
