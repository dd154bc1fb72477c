/*
 * Exercises SqliteEnvironmentRepository on the database that the DatabaseTest fixture supplies,
 * checking what the repository returns and, through raw SQL counts, which rows it really stored.
 * Many cases rest on one distinction: save and saveVariable also add empty value rows that pair
 * environments with variables, while insertEnvironment and insertVariable write just the row they
 * are given. The active set of a workspace is read through its active environment, so those tests
 * call setActive before they expect any entries. Workspaces "w" and "other" share the same tables,
 * so a missing workspace filter shows up as a wrong count.
 */
#include "data/repositories/sqlite_environment_repository.h"
#include "database_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vantiro {
namespace {

using testing_support::DatabaseTest;

class EnvironmentRepositoryTest : public DatabaseTest {
protected:
    // The repository is built on the base fixture's manager, so the base set-up has to come first.
    void SetUp() override {
        DatabaseTest::SetUp();
        repo = std::make_unique<SqliteEnvironmentRepository>(*manager);
    }

    // Builds a variable without storing it. With the default sortOrder of 0, variables made from a
    // key alone tie and are then ordered by key.
    EnvironmentVariable variable(const std::string& key, int sortOrder = 0, const std::string& workspace = "w") {
        EnvironmentVariable v = EnvironmentVariable::create(workspace, key);
        v.sortOrder = sortOrder;
        return v;
    }

    // Counts rows in the table itself, so duplicates and orphans that the repository's own loading
    // would hide are still seen.
    long long valueRows(const std::string& environmentId) {
        return scalar("SELECT count(*) FROM environment_variable_values WHERE environment_id = ?", environmentId);
    }

    // Copies the result into a vector of pairs so that comparisons cover the order of the entries
    // as well as their content.
    std::vector<std::pair<std::string, std::string>> activeVariables(const std::string& workspace = "w") {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& [key, value] : repo->getActiveEnvironmentVariables(workspace)) {
            out.emplace_back(key, value);
        }
        return out;
    }

    std::unique_ptr<SqliteEnvironmentRepository> repo;
};

TEST_F(EnvironmentRepositoryTest, Save_AddsAnEmptyValueForEachWorkspaceVariable) {
    for (const char* key : {"host", "token", "port"}) {
        repo->insertVariable(variable(key));
    }
    // If save paired the environment with variables of all workspaces, the count below would be 4
    // instead of 3.
    repo->insertVariable(variable("elsewhere", 0, "other"));
    const Environment env = Environment::create("w", "Dev");
    repo->save(env);
    EXPECT_EQ(valueRows(env.id), 3);
    // The same count with the defaults in the filter: all three rows must be both empty and not
    // secret.
    EXPECT_EQ(scalar("SELECT count(*) FROM environment_variable_values WHERE environment_id = ? AND value = '' AND "
                     "is_secret = 0",
                     env.id),
              3);
}

TEST_F(EnvironmentRepositoryTest, SaveVariable_AddsAnEmptyValueForEachWorkspaceEnvironment) {
    repo->insertEnvironment(Environment::create("w", "Dev"));
    repo->insertEnvironment(Environment::create("w", "Prod"));
    // The environment of the other workspace must get no row, which keeps the count at 2 of 3
    // environments.
    repo->insertEnvironment(Environment::create("other", "Elsewhere"));
    const EnvironmentVariable v = variable("host");
    repo->saveVariable(v);
    EXPECT_EQ(scalar("SELECT count(*) FROM environment_variable_values WHERE variable_id = ?", v.id), 2);
    // The two rows must also come back attached to their variable, not just exist in the table.
    const auto loaded = repo->getVariablesByWorkspaceId("w");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].values.size(), 2u);
}

TEST_F(EnvironmentRepositoryTest, InsertOperations_DoNotAddMissingValues) {
    repo->insertVariable(variable("host"));
    const Environment env = Environment::create("w", "Dev");
    // A variable is already present here, so save would have added one value row; the plain insert
    // leaves the count at 0.
    repo->insertEnvironment(env);
    EXPECT_EQ(valueRows(env.id), 0);
}

TEST_F(EnvironmentRepositoryTest, SaveOfStoredEnvironment_AddsSecondValueSetButMapKeepsOneEntryPerKey) {
    const EnvironmentVariable host = variable("host");
    repo->insertVariable(host);
    Environment env = Environment::create("w", "Dev");
    repo->save(env);
    // Saving again does not reuse the value row of the first save: one variable times two saves
    // gives 2 rows.
    repo->save(env);
    EXPECT_EQ(valueRows(env.id), 2);
    repo->setActive("w", env.id);
    // Both rows carry the key "host", and the active set folds them into a single entry.
    EXPECT_EQ(activeVariables(), (std::vector<std::pair<std::string, std::string>>{{"host", ""}}));
}

TEST_F(EnvironmentRepositoryTest, List_OrdersByNameByteWise) {
    for (const char* name : {"b", "a", "B"}) {
        repo->insertEnvironment(Environment::create("w", name));
    }
    std::vector<std::string> names;
    for (const Environment& e : repo->getByWorkspaceId("w")) {
        names.push_back(e.name);
    }
    // In bytes "B" is 0x42, "a" 0x61 and "b" 0x62, so the capital comes first. A case-insensitive
    // order would start with "a".
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b"}));
}

TEST_F(EnvironmentRepositoryTest, SetActive_LeavesExactlyOneActiveAndOtherWorkspacesAlone) {
    const Environment a = Environment::create("w", "A");
    const Environment b = Environment::create("w", "B");
    Environment foreign = Environment::create("other", "Foreign");
    // Stored as active directly through the insert, so the test can see whether setActive on "w"
    // touches it.
    foreign.isActive = true;
    for (const Environment& e : {a, b, foreign}) {
        repo->insertEnvironment(e);
    }
    repo->setActive("w", a.id);
    // The second call must clear the flag of the first environment, or the count below would be 2.
    repo->setActive("w", b.id);
    EXPECT_EQ(repo->getActiveByWorkspaceId("w")->id, b.id);
    EXPECT_EQ(scalar("SELECT count(*) FROM environments WHERE workspace_id = 'w' AND is_active = 1"), 1);
    EXPECT_EQ(repo->getActiveByWorkspaceId("other")->id, foreign.id);

    // An id that matches no row still clears the current one, so the workspace ends with no active
    // environment instead of keeping the old one.
    repo->setActive("w", "not-stored");
    EXPECT_EQ(repo->getActiveByWorkspaceId("w"), std::nullopt);
}

TEST_F(EnvironmentRepositoryTest, Clone_CopiesValuesAndSecretsIntoNewInactiveEnvironment) {
    const EnvironmentVariable host = variable("host");
    const EnvironmentVariable token = variable("token");
    repo->insertVariable(host);
    repo->insertVariable(token);
    Environment source = Environment::create("w", "Prod");
    // The source is active so that the clone's inactive state is a real difference and not just a
    // copied flag.
    source.isActive = true;
    repo->insertEnvironment(source);
    repo->upsertVariableValue(EnvironmentVariableValue::create(host.id, source.id, "api.test"));
    repo->upsertVariableValue(EnvironmentVariableValue::create(token.id, source.id, "s3cret", true));

    // The padded name also checks trimming: the clone is stored as "Prod copy".
    const Environment clone = repo->cloneEnvironment(source.id, "  Prod copy ", "w");
    EXPECT_EQ(clone.name, "Prod copy");
    EXPECT_FALSE(clone.isActive);
    EXPECT_NE(clone.id, source.id);
    // The list is ordered by name, and "Prod" sorts before the longer "Prod copy", so the source
    // comes first.
    EXPECT_EQ(repo->getByWorkspaceId("w"), (std::vector<Environment>{source, clone}));

    for (const EnvironmentVariable& v : repo->getVariablesByWorkspaceId("w")) {
        // Stops the test before the indexing below if a value is missing. The source's value was
        // stored first, so it is at index 0 and the copy at index 1.
        ASSERT_EQ(v.values.size(), 2u) << v.key;
        const auto& original = v.values[0];
        const auto& copy = v.values[1];
        EXPECT_EQ(original.environmentId, source.id);
        EXPECT_EQ(copy.environmentId, clone.id);
        EXPECT_NE(copy.id, original.id);
        EXPECT_EQ(copy.value, original.value);
        EXPECT_EQ(copy.isSecret, original.isSecret);
    }
}

TEST_F(EnvironmentRepositoryTest, CloneWithBadInput_FailsWithMessageAndWritesNothing) {
    const Environment source = Environment::create("w", "Prod");
    repo->insertEnvironment(source);
    try {
        repo->cloneEnvironment("missing-id", "Copy", "w");
        // Reached only if the call did not throw; it ends the test as failed.
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Source environment not found: missing-id");
    }
    try {
        // A name of spaces alone is empty once trimmed and is refused, although the source exists.
        repo->cloneEnvironment(source.id, "   ", "w");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Environment name cannot be empty");
    }
    // Only the source is left, and no transaction stays open after the exceptions to swallow later
    // writes.
    EXPECT_EQ(scalar("SELECT count(*) FROM environments"), 1);
    EXPECT_FALSE(manager->inTransaction());
}

TEST_F(EnvironmentRepositoryTest, Variables_ListBySortOrderThenKeyAndADeletedEnvironmentsValuesGoWithIt) {
    const EnvironmentVariable b = variable("b");
    const EnvironmentVariable a = variable("a", 1);
    const EnvironmentVariable upper = variable("B");
    // Stored as b, a, B, which differs from the expected B, b, a, so plain insertion order cannot
    // pass.
    for (const auto& v : {b, a, upper}) {
        repo->insertVariable(v);
    }
    const Environment gone = Environment::create("w", "Gone");
    // The variables exist already, so each save gives its environment one value per variable.
    // Removing one environment must then leave every variable with exactly one value.
    repo->save(gone);
    const Environment kept = Environment::create("w", "Kept");
    repo->save(kept);
    repo->remove(gone.id);
    std::vector<std::string> keys;
    for (const EnvironmentVariable& v : repo->getVariablesByWorkspaceId("w")) {
        keys.push_back(v.key);
        ASSERT_EQ(v.values.size(), 1u);
        EXPECT_EQ(v.values[0].environmentId, kept.id);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "b", "a"}));
    // Asks the table directly, because rows left behind could be missed when reading through the
    // variables.
    EXPECT_EQ(scalar("SELECT count(*) FROM environment_variable_values WHERE environment_id = ?", gone.id), 0);
}

TEST_F(EnvironmentRepositoryTest, ActiveVariables_FollowSortOrderThenKeyAndSkipMissingValues) {
    const Environment env = Environment::create("w", "Dev");
    repo->insertEnvironment(env);
    repo->setActive("w", env.id);
    // The key "aaa" would sort first by name, but sortOrder 5 puts it last. The values "1", "2"
    // and "3" stored below give each entry's expected place.
    const EnvironmentVariable late = variable("aaa", 5);
    const EnvironmentVariable lower = variable("b");
    const EnvironmentVariable upper = variable("Z");
    const EnvironmentVariable noValue = variable("unset");
    for (const auto& v : {late, lower, upper, noValue}) {
        repo->insertVariable(v);
    }
    repo->upsertVariableValue(EnvironmentVariableValue::create(late.id, env.id, "3"));
    repo->upsertVariableValue(EnvironmentVariableValue::create(lower.id, env.id, "2"));
    repo->upsertVariableValue(EnvironmentVariableValue::create(upper.id, env.id, "1"));
    // A value of the same variable in a different environment must not replace "2" in the active
    // set.
    repo->upsertVariableValue(EnvironmentVariableValue::create(lower.id, "another-env", "elsewhere"));
    EXPECT_EQ(activeVariables(),
              (std::vector<std::pair<std::string, std::string>>{{"Z", "1"}, {"b", "2"}, {"aaa", "3"}}));
}

TEST_F(EnvironmentRepositoryTest, ActiveVariables_DuplicateRowsKeepFirstPlaceAndLaterValue) {
    const Environment env = Environment::create("w", "Dev");
    repo->insertEnvironment(env);
    repo->setActive("w", env.id);
    const EnvironmentVariable first = variable("first");
    const EnvironmentVariable second = variable("second");
    repo->insertVariable(first);
    repo->insertVariable(second);
    // Written with SQL because upsertVariableValue keeps one row per variable and environment.
    // Rows 1 and 3 both belong to "first": row 1 fixes its place ahead of "second", and row 3 then
    // overwrites "old" with "new".
    db().exec("INSERT INTO environment_variable_values (id, variable_id, environment_id, value) VALUES "
              "('1', '" +
              first.id + "', '" + env.id + "', 'old'), ('2', '" + second.id + "', '" + env.id + "', 'two'), ('3', '" +
              first.id + "', '" + env.id + "', 'new')");
    EXPECT_EQ(activeVariables(),
              (std::vector<std::pair<std::string, std::string>>{{"first", "new"}, {"second", "two"}}));
}

TEST_F(EnvironmentRepositoryTest, ActiveVariables_EmptyWithoutActiveEnvironment) {
    const Environment env = Environment::create("w", "Dev");
    repo->insertEnvironment(env);
    const EnvironmentVariable v = variable("host");
    // This gives the environment an empty value, so the missing active flag is the only reason for
    // the empty result that follows.
    repo->saveVariable(v);
    EXPECT_TRUE(activeVariables().empty());
    repo->setActive("w", env.id);
    EXPECT_EQ(activeVariables().size(), 1u);
    repo->remove(env.id);
    EXPECT_TRUE(activeVariables().empty());
}

TEST_F(EnvironmentRepositoryTest, Upsert_UpdatesTheStoredRowKeepingItsId) {
    const EnvironmentVariableValue first = EnvironmentVariableValue::create("var", "env", "one");
    repo->upsertVariableValue(first);
    // The new object has an id of its own, yet the row is matched by variable and environment:
    // value and secret flag change, the stored id stays.
    repo->upsertVariableValue(EnvironmentVariableValue::create("var", "env", "two", true));
    EXPECT_EQ(scalar("SELECT count(*) FROM environment_variable_values"), 1);
    SQLite::Statement row(db(), "SELECT id, value, is_secret FROM environment_variable_values");
    row.executeStep();
    EXPECT_EQ(row.getColumn(0).getString(), first.id);
    EXPECT_EQ(row.getColumn(1).getString(), "two");
    EXPECT_EQ(row.getColumn(2).getInt(), 1);
}

TEST_F(EnvironmentRepositoryTest, UpdateValueAndEnvironment_ChangeOnlyStoredRows) {
    const Environment env = Environment::create("w", "Dev");
    repo->insertEnvironment(env);
    const EnvironmentVariable v = variable("host");
    repo->saveVariable(v);
    // Read back from the database because the update needs the id of the stored row, which
    // saveVariable generated.
    EnvironmentVariableValue value = repo->getVariablesByWorkspaceId("w").at(0).values.at(0);
    value.value = "typed";
    repo->updateVariableValue(value);
    // Names the same variable and environment as the stored row but has a new id. Unlike an
    // upsert, the update must not match it, so "typed" survives.
    repo->updateVariableValue(EnvironmentVariableValue::create(v.id, env.id, "ghost"));
    Environment renamed = env;
    renamed.name = "Development";
    repo->update(renamed);
    // Updating or deleting something unknown neither throws nor inserts; the two comparisons below
    // would show an extra or changed row.
    repo->update(Environment::create("w", "Ghost"));
    repo->deleteVariable("not-stored");
    EXPECT_EQ(repo->getVariablesByWorkspaceId("w").at(0).values, std::vector<EnvironmentVariableValue>{value});
    EXPECT_EQ(repo->getByWorkspaceId("w"), std::vector<Environment>{renamed});
}

TEST_F(EnvironmentRepositoryTest, DeleteVariable_TakesItsValuesOutOfTheFile) {
    repo->insertEnvironment(Environment::create("w", "Dev"));
    const EnvironmentVariable v = variable("host");
    repo->saveVariable(v);
    repo->deleteVariable(v.id);
    EXPECT_TRUE(repo->getVariablesByWorkspaceId("w").empty());
    // With the variable gone, the repository no longer lists its values, so leftovers can be found
    // only by counting rows.
    EXPECT_EQ(scalar("SELECT count(*) FROM environment_variable_values WHERE variable_id = ?", v.id), 0);
}

} // namespace
} // namespace vantiro
