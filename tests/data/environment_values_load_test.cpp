#include "data/repositories/sqlite_environment_repository.h"
#include "database_test_support.h"

#include <gtest/gtest.h>

namespace vantiro {
namespace {

using testing_support::DatabaseTest;

// Variables load every value of the workspace in one pass; each variable must still get exactly its own values,
// in the order they were stored, and nothing of another workspace.
TEST_F(DatabaseTest, GetVariables_GivesEachVariableItsOwnValuesInStoredOrder) {
    SqliteEnvironmentRepository repo(*manager);
    EnvironmentVariable host = EnvironmentVariable::create("w", "host");
    EnvironmentVariable token = EnvironmentVariable::create("w", "token");
    token.sortOrder = 1;
    EnvironmentVariable foreign = EnvironmentVariable::create("other", "host");
    for (const EnvironmentVariable& v : {host, token, foreign}) {
        repo.insertVariable(v);
    }
    // Interleaved, with a second value of one variable in the same environment (possible after imports).
    const std::vector<EnvironmentVariableValue> stored = {
        EnvironmentVariableValue::create(host.id, "dev", "h-dev"),
        EnvironmentVariableValue::create(token.id, "dev", "t-dev", true),
        EnvironmentVariableValue::create(foreign.id, "dev", "f-dev"),
        EnvironmentVariableValue::create(host.id, "prod", "h-prod"),
        EnvironmentVariableValue::create(host.id, "dev", "h-dev-2"),
    };
    for (const EnvironmentVariableValue& value : stored) {
        repo.upsertVariableValue(value);
    }
    // upsert keeps one value per variable and environment; add the duplicate row directly.
    SQLite::Statement duplicate(db(), "INSERT INTO environment_variable_values (id, variable_id, environment_id, "
                                      "value, is_secret) VALUES ('dup', ?, 'dev', 'h-dev-dup', 0)");
    duplicate.bind(1, host.id);
    duplicate.exec();

    const std::vector<EnvironmentVariable> loaded = repo.getVariablesByWorkspaceId("w");
    ASSERT_EQ(loaded.size(), 2U);
    EXPECT_EQ(loaded[0].key, "host");
    std::vector<std::string> hostValues;
    for (const EnvironmentVariableValue& value : loaded[0].values) {
        EXPECT_EQ(value.variableId, host.id);
        hostValues.push_back(value.environmentId + "=" + value.value);
    }
    EXPECT_EQ(hostValues, (std::vector<std::string>{"dev=h-dev-2", "prod=h-prod", "dev=h-dev-dup"}));
    ASSERT_EQ(loaded[1].values.size(), 1U);
    EXPECT_EQ(loaded[1].values[0].value, "t-dev");
    EXPECT_TRUE(loaded[1].values[0].isSecret);
    EXPECT_EQ(repo.getVariablesByWorkspaceId("other").at(0).values.size(), 1U);
}

} // namespace
} // namespace vantiro
