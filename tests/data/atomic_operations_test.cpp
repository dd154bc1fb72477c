/*
 * Checks that repository operations made of several SQL statements either happen whole or leave no
 * trace. An AtomicCase stores starting rows and hands back the operation to run; the parameterised
 * test then takes a text snapshot of the tables, arms a write failure, runs the operation and
 * compares a second snapshot with the first. The failure must be armed after the starting rows are
 * stored, or it could hit those writes instead. A last test runs repository calls inside an outer
 * manager transaction and expects them to stay or vanish together.
 */
#include "data/repositories/sqlite_environment_repository.h"
#include "data/repositories/sqlite_request_repository.h"
#include "database_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantiro {
namespace {

using testing_support::DatabaseTest;

// Each multi-statement operation, with a write forced to fail part-way through it: afterwards
// the stored state must be exactly what it was before the operation began.
struct AtomicCase {
    const char* label;
    // Stores the starting state and returns the operation to run.
    std::function<std::function<void()>(SqliteEnvironmentRepository&, SqliteRequestRepository&)> arrange;
    // event, table and when go to failWrites in this order: the kind of statement, the table it
    // writes, and an SQL condition, which may refer to the row being written as NEW, that picks
    // the write to fail.
    const char* event;
    const char* table;
    const char* when;
};

class AtomicOperationTest : public DatabaseTest, public ::testing::WithParamInterface<AtomicCase> {
protected:
    // Flattens the four tables into one string so that a single comparison covers all their
    // columns and rows. An empty table still yields its name and a colon. A case whose operation
    // writes some other table needs that table added here, or leftovers in it go unseen.
    std::string snapshot() {
        std::string out;
        for (const char* table :
             {"environments", "environment_variables", "environment_variable_values", "request_headers"}) {
            // SQL promises no row order without ORDER BY, so two snapshots of equal data could
            // otherwise differ.
            SQLite::Statement rows(db(), std::string("SELECT * FROM ") + table + " ORDER BY rowid");
            out += std::string(table) + ":";
            while (rows.executeStep()) {
                for (int i = 0; i < rows.getColumnCount(); ++i) {
                    out += rows.getColumn(i).getString() + "|";
                }
                out += ";";
            }
            out += "\n";
        }
        return out;
    }
};

TEST_P(AtomicOperationTest, FailurePartWay_LeavesNothingBehind) {
    SqliteEnvironmentRepository environments(*manager);
    SqliteRequestRepository requests(*manager);
    // The arrange step runs before both the snapshot and the armed failure: its inserts must
    // succeed, and they belong to the state that has to survive.
    const auto operation = GetParam().arrange(environments, requests);
    const std::string before = snapshot();
    failWrites(GetParam().event, GetParam().table, GetParam().when);
    try {
        operation();
        // Reached when the operation returned normally, for example because the condition matched
        // no write. Without this line such a case would pass while proving nothing about rollback.
        FAIL() << "the injected failure did not fire";
    } catch (const SQLite::Exception& e) {
        // Tells the injected error from other SQLite errors, such as a constraint broken by wrong
        // starting rows.
        EXPECT_NE(std::string(e.what()).find("injected failure"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(manager->inTransaction());
    EXPECT_EQ(snapshot(), before);
}

// Fails the second value row written for one environment or variable.
constexpr const char* kSecondValueOfEnvironment =
    "(SELECT count(*) FROM environment_variable_values WHERE environment_id = NEW.environment_id) >= 1";
// The first value row of a variable finds a count of 0 and goes in; the second finds 1 and fails,
// so one row is already written when the error comes.
constexpr const char* kSecondValueOfVariable =
    "(SELECT count(*) FROM environment_variable_values WHERE variable_id = NEW.variable_id) >= 1";

// The labels end up in the test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtomicOperationTest,
    ::testing::Values(
        AtomicCase{"EnvironmentSave",
                   [](SqliteEnvironmentRepository& env, SqliteRequestRepository&) -> std::function<void()> {
                       // Two variables must exist first: the new environment then gets two value
                       // rows, and the second one trips the condition. With one variable the
                       // failure would not fire.
                       env.insertVariable(EnvironmentVariable::create("w", "a"));
                       env.insertVariable(EnvironmentVariable::create("w", "b"));
                       return [&env] { env.save(Environment::create("w", "New")); };
                   },
                   "INSERT", "environment_variable_values", kSecondValueOfEnvironment},
        AtomicCase{"VariableSave",
                   [](SqliteEnvironmentRepository& env, SqliteRequestRepository&) -> std::function<void()> {
                       // The mirror of the case above: two environments, so that one new variable
                       // has two value rows to write.
                       env.insertEnvironment(Environment::create("w", "Dev"));
                       env.insertEnvironment(Environment::create("w", "Prod"));
                       return [&env] { env.saveVariable(EnvironmentVariable::create("w", "host")); };
                   },
                   "INSERT", "environment_variable_values", kSecondValueOfVariable},
        AtomicCase{"SetActive",
                   [](SqliteEnvironmentRepository& env, SqliteRequestRepository&) -> std::function<void()> {
                       Environment current = Environment::create("w", "Current");
                       // With one environment already active, a row whose flag is cleared passes
                       // the condition and the row whose flag is set fails. The rollback must then
                       // make Current active again.
                       current.isActive = true;
                       env.insertEnvironment(current);
                       const Environment next = Environment::create("w", "Next");
                       env.insertEnvironment(next);
                       // The id is captured by value because next is gone once the arrange step
                       // returns; the repository lives in the test body and can be captured by
                       // reference.
                       return [&env, id = next.id] { env.setActive("w", id); };
                   },
                   "UPDATE", "environments", "NEW.is_active = 1"},
        AtomicCase{"CloneEnvironment",
                   [](SqliteEnvironmentRepository& env, SqliteRequestRepository&) -> std::function<void()> {
                       const Environment source = Environment::create("w", "Source");
                       env.insertEnvironment(source);
                       // Two variables with values on the source give the copy two rows to write.
                       // The count is taken per environment, so the source's own rows don't add to
                       // it: the copy's first row sees 0, its second sees 1.
                       for (const char* key : {"a", "b"}) {
                           const EnvironmentVariable v = EnvironmentVariable::create("w", key);
                           env.insertVariable(v);
                           env.upsertVariableValue(EnvironmentVariableValue::create(v.id, source.id, key));
                       }
                       return [&env, id = source.id] { env.cloneEnvironment(id, "Copy", "w"); };
                   },
                   "INSERT", "environment_variable_values", kSecondValueOfEnvironment},
        AtomicCase{"ReplaceRequestHeaders",
                   [](SqliteEnvironmentRepository&, SqliteRequestRepository& req) -> std::function<void()> {
                       req.saveRequestHeader("r", Header::create("Accept", "*/*"));
                       req.saveRequestHeader("r", Header::create("X-Old", "1"));
                       return [&req] {
                           // Accept goes in, Fails is stopped, and Never is not reached. The
                           // rollback has to bring back both old headers as well as drop the new
                           // Accept.
                           req.replaceRequestHeaders("r", {Header::create("Accept", "text/html"),
                                                           Header::create("Fails", "here"),
                                                           Header::create("Never", "written")});
                       };
                   },
                   "INSERT", "request_headers", "NEW.key = 'Fails'"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DatabaseTest, RepositoryOperationsInsideOuterTransaction_CommitOrRollBackAsOne) {
    SqliteEnvironmentRepository environments(*manager);
    const Environment kept = Environment::create("w", "Kept");
    manager->transaction([&] {
        environments.save(kept);
        environments.setActive("w", kept.id);
    });
    // kept itself was created inactive, so the expected true can come only from setActive inside
    // the transaction.
    EXPECT_EQ(environments.getActiveByWorkspaceId("w"), (Environment{kept.id, "w", "Kept", true}));

    EXPECT_THROW(manager->transaction([&] {
        environments.save(Environment::create("w", "Dropped"));
        // No environment has this id. Whatever the call does to the flag of Kept must be undone
        // with the rest, which the last check confirms.
        environments.setActive("w", "nothing");
        throw std::runtime_error("import failed late");
    }),
                 std::runtime_error);
    EXPECT_EQ(environments.getByWorkspaceId("w").size(), 1u);
    EXPECT_EQ(environments.getActiveByWorkspaceId("w")->id, kept.id);
}

} // namespace
} // namespace vantiro
