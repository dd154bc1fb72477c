/*
 * Exercises four linked holders of one workspace: its environments, its variables, the active
 * environment, and the map of variable values derived from that environment. The fixture watches
 * all four and lets their first loads finish, so each test starts from published, empty data.
 * Tests then act through the environment and variable lists and read the derived holders.
 * Operations return at once while reloads wait for the event loop, so a check before settle() sees
 * the pending state and a check after it sees the result.
 */
#include "domain/repositories/environment_repository.h"
#include "holder_test_support.h"
#include "providers/active_environment.h"
#include "providers/active_environment_variables.h"
#include "providers/environment_list.h"
#include "providers/variable_list.h"

#include <stdexcept>

namespace vantiro {
namespace {

using test_support::settle;

// The subscriptions are members of the derived class, so they are destroyed before the scope in
// the base class that they came from.
class EnvironmentHoldersTest : public test_support::HolderTest {
protected:
    void SetUp() override {
        // Must come first: it sets up the application context and the preferences that the holders
        // below work with.
        HolderTest::SetUp();
        environments = scope.watch(environmentListProvider(kWorkspace));
        variables = scope.watch(variableListProvider(kWorkspace));
        active = scope.watch(activeEnvironmentProvider(kWorkspace));
        map = scope.watch(activeEnvironmentVariablesProvider(kWorkspace));
        settle();
    }

    // Only an id: no workspace is stored under it, and the holders load and save by the id alone.
    const QString kWorkspace = QStringLiteral("workspace-1");
    Subscription<EnvironmentList> environments;
    Subscription<VariableList> variables;
    Subscription<ActiveEnvironment> active;
    Subscription<ActiveEnvironmentVariables> map;
};

TEST_F(EnvironmentHoldersTest, NoActiveEnvironment_YieldsNoneAndAnEmptyMapWithoutError) {
    ASSERT_TRUE(active->state().hasData());
    // The outer pointer says that data is shown, the inner optional that no environment is active.
    // Having none is a normal result, not an error.
    EXPECT_EQ(*active->state().shownValue(), std::nullopt);
    ASSERT_TRUE(map->state().hasData());
    EXPECT_TRUE(map->state().shownValue()->empty());
}

TEST_F(EnvironmentHoldersTest, SetActive_DerivedHoldersShowLoadingThenTheNewEnvironment) {
    const Environment dev = environments->createEnvironment(QStringLiteral("Dev"), kWorkspace);
    variables->createVariable(kWorkspace, QStringLiteral("host"));
    settle();

    environments->setActive(kWorkspace, QString::fromStdString(dev.id));
    // Asked before any event is processed, so setActive() itself has to put both derived holders
    // into loading. Otherwise a reader could still take the old environment for the current one.
    EXPECT_TRUE(active->state().showsLoading());
    EXPECT_TRUE(map->state().showsLoading());
    settle();

    ASSERT_TRUE(active->state().hasData());
    ASSERT_TRUE(active->state().shownValue()->has_value());
    EXPECT_EQ((*active->state().shownValue())->id, dev.id);
    // The reference is taken after settle(), once the reload triggered by setActive() has
    // published its map.
    const VariableMap& values = *map->state().shownValue();
    ASSERT_EQ(values.count("host"), 1u);
    EXPECT_EQ(values.at("host"), "") << "a new variable gets an empty value";
}

// Here the environment is active before the variable exists, the reverse of the order above, so
// the map has to follow the variable list as well as the active environment.
TEST_F(EnvironmentHoldersTest, CreateVariable_ActiveMapGainsTheKeyWithEmptyText) {
    const Environment dev = environments->createEnvironment(QStringLiteral("Dev"), kWorkspace);
    environments->setActive(kWorkspace, QString::fromStdString(dev.id));
    settle();
    variables->createVariable(kWorkspace, QStringLiteral("token"));
    settle();
    EXPECT_EQ(map->state().shownValue()->at("token"), "");
}

TEST_F(EnvironmentHoldersTest, DeleteActiveEnvironment_NoneAndEmptyMap) {
    const Environment dev = environments->createEnvironment(QStringLiteral("Dev"), kWorkspace);
    variables->createVariable(kWorkspace, QStringLiteral("host"));
    environments->setActive(kWorkspace, QString::fromStdString(dev.id));
    settle();
    // Proves that the map held "host" before the deletion, so the empty map at the end is a real
    // change.
    ASSERT_FALSE(map->state().shownValue()->empty());

    environments->deleteEnvironment(QString::fromStdString(dev.id));
    settle();
    // Deleting the environment also clears the choice of it; no separate setActive() call is
    // needed. The variable itself is not deleted, but without an active environment it has no
    // value to show.
    EXPECT_EQ(*active->state().shownValue(), std::nullopt);
    EXPECT_TRUE(map->state().shownValue()->empty());
}

TEST_F(EnvironmentHoldersTest, SavedValueThenInvalidated_MapHoldsTheNewText) {
    const Environment dev = environments->createEnvironment(QStringLiteral("Dev"), kWorkspace);
    variables->createVariable(kWorkspace, QStringLiteral("host"));
    environments->setActive(kWorkspace, QString::fromStdString(dev.id));
    settle();

    // One variable and one environment exist, so the first value of the first variable is the one
    // for "host" in "Dev".
    EnvironmentVariableValue value = variables->state().shownValue()->front().values.front();
    value.value = "example.org";
    context().environmentRepository().updateVariableValue(value);
    // The value was written straight to the repository, past the holders, so nothing has told the
    // map to reload. Without this call it would go on showing the empty text.
    scope.invalidate(activeEnvironmentVariablesProvider(kWorkspace));
    EXPECT_TRUE(map->state().isRefreshing()) << "a direct invalidation keeps the old map shown";
    settle();
    EXPECT_EQ(map->state().shownValue()->at("host"), "example.org");
}

TEST_F(EnvironmentHoldersTest, FailedOperations_RaiseAndLeaveTheListsAsTheyWere) {
    environments->createEnvironment(QStringLiteral("Dev"), kWorkspace);
    settle();
    // Each call breaks one rule: a blank name, an unknown source id, a key with a space. All of
    // them throw out of the call itself instead of turning the holder's state into an error.
    EXPECT_THROW(environments->createEnvironment(QStringLiteral(" "), kWorkspace), std::invalid_argument);
    EXPECT_THROW(environments->cloneEnvironment(QStringLiteral("missing"), QStringLiteral("Copy"), kWorkspace),
                 std::invalid_argument);
    EXPECT_THROW(variables->createVariable(kWorkspace, QStringLiteral("bad key")), std::invalid_argument);
    // Checked before events run, when a reload requested by a failed call would still be pending.
    EXPECT_TRUE(environments->state().hasData());
    EXPECT_TRUE(variables->state().hasData());
    EXPECT_TRUE(map->state().hasData()) << "nothing reloads after a failure";
    settle();
    EXPECT_EQ(environments->state().shownValue()->size(), 1u);
    EXPECT_TRUE(variables->state().shownValue()->empty());
}

TEST_F(EnvironmentHoldersTest, CloneEnvironment_ReloadsTheListWithTheCopy) {
    const Environment dev = environments->createEnvironment(QStringLiteral("Dev"), kWorkspace);
    settle();
    environments->cloneEnvironment(QString::fromStdString(dev.id), QStringLiteral("Dev (copy)"), kWorkspace);
    settle();
    const auto& list = *environments->state().shownValue();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "Dev (copy)");
}

TEST_F(EnvironmentHoldersTest, TwoWatchersOfTheMap_ShareOneLoad) {
    int notifications = 0;
    auto other = scope.watch(activeEnvironmentVariablesProvider(kWorkspace), [&] { ++notifications; });
    EXPECT_EQ(other.get(), map.get());
    scope.invalidate(variableListProvider(kWorkspace));
    settle();
    // The map was loaded in SetUp, so the count starts at 0. Invalidating the variable list moves
    // the map to loading (1), then its result is published (2). A load per watcher would give
    // more.
    EXPECT_EQ(notifications, 2) << "loading once, then one published result";
}

} // namespace
} // namespace vantiro
