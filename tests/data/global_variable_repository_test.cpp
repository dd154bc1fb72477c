/*
 * Checks how a workspace's variables are stored in SQLite, by writing through the repository and
 * comparing what it reads back. SetUp builds the repository on the manager of the shared fixture,
 * so the base SetUp has to run first. `keys` flattens rows to strings, which lets one vector
 * comparison cover order, value and secret flag.
 */
#include "data/repositories/sqlite_global_variable_repository.h"
#include "data/repositories/sqlite_workspace_repository.h"
#include "database_test_support.h"
#include "domain/entities/workspace.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vantiro {
namespace {

using testing_support::DatabaseTest;

class GlobalVariableRepositoryTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        repo = std::make_unique<SqliteGlobalVariableRepository>(*manager);
    }
    std::vector<std::string> keys(const std::string& workspace = "w") {
        std::vector<std::string> out;
        for (const GlobalVariable& variable : repo->getByWorkspaceId(workspace)) {
            out.push_back(variable.key + "=" + variable.value + (variable.isSecret ? " (secret)" : ""));
        }
        return out;
    }
    std::unique_ptr<SqliteGlobalVariableRepository> repo;
};

TEST_F(GlobalVariableRepositoryTest, SaveAndSetValue_KeepOneValuePerKeyInSortOrder) {
    // Saved before "first" yet expected after it, so insertion order cannot explain the list;
    // "api.key" coming last rules out plain key order too.
    GlobalVariable second = GlobalVariable::create("w", "second", "2");
    second.sortOrder = 5;
    repo->save(second);
    repo->save(GlobalVariable::create("w", "first", "1", true));
    // The same key is accepted in another workspace, while repeating it in "w" throws: a key is
    // unique per workspace, not overall.
    repo->save(GlobalVariable::create("other", "first", "elsewhere"));
    EXPECT_THROW(repo->save(GlobalVariable::create("w", "first", "again")), std::invalid_argument);

    // Updating keeps the secret flag; a new key goes to the end with the flag given.
    repo->setValue("w", "first", "one", false);
    repo->setValue("w", "api.key", "k", true);
    EXPECT_EQ(keys(), (std::vector<std::string>{"first=one (secret)", "second=2", "api.key=k (secret)"}));

    // An empty optional removes the variable instead of storing an empty value.
    repo->setValue("w", "second", std::nullopt);
    EXPECT_EQ(keys(), (std::vector<std::string>{"first=one (secret)", "api.key=k (secret)"}));
    EXPECT_THROW(repo->setValue("w", "with space", "x"), std::invalid_argument);
    EXPECT_EQ(keys("other"), (std::vector<std::string>{"first=elsewhere"}));
}

TEST_F(GlobalVariableRepositoryTest, DeletedWorkspace_TakesItsGlobalsAlong) {
    // Shares the manager with `repo`, so the workspace delete acts on the same database that holds
    // the variables.
    SqliteWorkspaceRepository workspaces(*manager);
    Workspace workspace = Workspace::create("Mine");
    workspaces.save(workspace);
    repo->save(GlobalVariable::create(workspace.id, "token", "t"));
    repo->save(GlobalVariable::create("other", "token", "kept"));
    workspaces.remove(workspace.id);
    EXPECT_TRUE(repo->getByWorkspaceId(workspace.id).empty());
    EXPECT_EQ(keys("other"), (std::vector<std::string>{"token=kept"}));
}

} // namespace
} // namespace vantiro
