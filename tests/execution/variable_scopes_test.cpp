/*
 * Checks the precedence of variables across the four scopes, and which writes VariableScopes
 * accepts and records. The parameterized cases give the same values to VariableScopes and
 * VariableCatalog and expect the same answer from both. The remaining tests write through set()
 * and unset(), then compare the resolved value, changes() and the RuntimeVariables store. Runtime
 * writes go to that store, which outlives a single VariableScopes, while writes to the other
 * scopes are listed as changes.
 */
#include "execution/variable_catalog.h"
#include "execution/variable_scopes.h"

#include "support/param_name.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vantiro {
namespace {

// An empty optional leaves "key" out of a scope, while an empty string stores it with an empty
// value; the cases depend on this difference. The name becomes part of the test's name, so it must
// be unique and made of letters, digits or underscores.
struct ResolutionCase {
    std::string name;
    std::optional<std::string> runtime;
    std::optional<std::string> environment;
    std::optional<std::string> collection;
    std::optional<std::string> global;
    // Without a value when no scope has the key; origin is then without a value too.
    std::optional<std::string> expected;
    // Where the interface says the value comes from.
    std::optional<VariableOrigin> origin;
};

class ResolutionOrderTest : public ::testing::TestWithParam<ResolutionCase> {};

// Sends (VariableScopes) and what the editor shows (VariableCatalog) follow the one order.
TEST_P(ResolutionOrderTest, RuntimeOverEnvironmentOverCollectionOverGlobal) {
    const ResolutionCase& c = GetParam();
    RuntimeVariables runtime;
    VariableScopes::Values environment;
    VariableScopes::Values collection;
    VariableScopes::Values globals;
    VariableCatalog::Sources sources;
    // Set in all cases, so one without an environment value tests a missing key and not a missing
    // environment.
    sources.environmentName = "Staging";
    if (c.runtime) {
        runtime.set("key", *c.runtime);
        sources.runtime["key"] = *c.runtime;
    }
    if (c.environment) {
        environment["key"] = *c.environment;
        sources.environment.push_back({"key", *c.environment, false});
    }
    if (c.collection) {
        collection["key"] = *c.collection;
        sources.collection["key"] = *c.collection;
    }
    if (c.global) {
        globals["key"] = *c.global;
        sources.globals.push_back({"key", *c.global, false});
    }
    const VariableScopes scopes(runtime, "Staging", environment, collection, globals);

    EXPECT_EQ(scopes.resolve("key"), c.expected);
    const auto all = scopes.resolved();
    // Looks at count() first so that a missing key becomes nullopt and an empty value stays "".
    // Comparing at("key") alone would throw for "Nowhere".
    EXPECT_EQ(all.count("key") == 1 ? std::optional<std::string>(all.at("key")) : std::nullopt, c.expected);

    const auto shown = VariableCatalog(sources).find("key");
    // Has to be an ASSERT: the block below dereferences c.expected, which must not happen when a
    // value was found but none was expected.
    ASSERT_EQ(shown.has_value(), c.expected.has_value());
    if (shown) {
        EXPECT_EQ(shown->value, *c.expected);
        EXPECT_EQ(shown->origin, c.origin);
        // The environment's name accompanies a value that comes from the environment and is empty
        // for the other origins.
        EXPECT_EQ(shown->environmentName, c.origin == VariableOrigin::environment ? "Staging" : "");
    }
}

// Presence decides, not content: with "" in the environment, "c" in the collection and "g" in the
// globals, the answer is "" from the environment.
INSTANTIATE_TEST_SUITE_P(
    Scopes, ResolutionOrderTest,
    ::testing::Values(
        ResolutionCase{"AllFour", "r", "e", "c", "g", "r", VariableOrigin::runtime},
        ResolutionCase{"EnvironmentCollectionAndGlobal", std::nullopt, "e", "c", "g", "e", VariableOrigin::environment},
        ResolutionCase{"CollectionAndGlobal", std::nullopt, std::nullopt, "c", "g", "c", VariableOrigin::collection},
        ResolutionCase{"GlobalOnly", std::nullopt, std::nullopt, std::nullopt, "g", "g", VariableOrigin::global},
        ResolutionCase{"RuntimeOverGlobal", "r", std::nullopt, std::nullopt, "g", "r", VariableOrigin::runtime},
        ResolutionCase{"EnvironmentOverGlobal", std::nullopt, "e", std::nullopt, "g", "e", VariableOrigin::environment},
        ResolutionCase{"RuntimeOverCollection", "r", std::nullopt, "c", std::nullopt, "r", VariableOrigin::runtime},
        ResolutionCase{"EmptyEnvironmentValueStillWins", std::nullopt, "", "c", "g", "", VariableOrigin::environment},
        ResolutionCase{"EmptyGlobalStillResolves", std::nullopt, std::nullopt, std::nullopt, "", "",
                       VariableOrigin::global},
        ResolutionCase{"Nowhere", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(VariableScopesTest, GlobalWrites_AreSeenAtOnceAndListedAsChanges) {
    RuntimeVariables runtime;
    VariableScopes scopes(runtime, std::nullopt, {}, {}, {{"old", "1"}});
    // Globals need no active environment.
    scopes.set(VariableScope::global, "token", "abc");
    EXPECT_TRUE(scopes.unset(VariableScope::global, "old"));
    // Removing a name that is not there returns false and adds nothing to changes(), which is why
    // the list below has two entries for three calls.
    EXPECT_FALSE(scopes.unset(VariableScope::global, "never"));
    EXPECT_EQ(scopes.resolve("token"), "abc");
    EXPECT_EQ(scopes.globals(), (VariableScopes::Values{{"token", "abc"}}));
    EXPECT_EQ(scopes.changes(), (std::vector<VariableChange>{{VariableScope::global, "token", "abc"},
                                                             {VariableScope::global, "old", std::nullopt}}));
    // A global write must not end up in the runtime store, where it would take precedence over the
    // other scopes.
    EXPECT_FALSE(runtime.get("token"));
}

TEST(VariableScopesTest, InvalidKeys_AreRefusedInEveryScopeAndLeaveNoChange) {
    RuntimeVariables runtime;
    // An environment is active here, so a refusal in that scope is due to the key and not to a
    // missing environment.
    VariableScopes scopes(runtime, "Env", {}, {});
    for (const VariableScope scope : {VariableScope::runtime, VariableScope::environment, VariableScope::collection,
                                      VariableScope::global}) {
        // One key each for empty, containing a space, containing the braces used by placeholders,
        // and starting with the dollar sign of dynamic names.
        for (const std::string key : {"", "with space", "a{b}", "$guid"}) {
            EXPECT_THROW(scopes.set(scope, key, "v"), std::invalid_argument) << key;
        }
    }
    EXPECT_TRUE(scopes.changes().empty());
    EXPECT_TRUE(runtime.snapshot().empty());
}

TEST(VariableScopesTest, WithoutAnActiveEnvironment_EnvironmentWritesAreRefusedWithAReason) {
    RuntimeVariables runtime;
    VariableScopes scopes(runtime, std::nullopt, {}, {});
    // Written as try and catch because the message matters as well as the type; FAIL() reports the
    // case where set() returns normally.
    try {
        scopes.set(VariableScope::environment, "token", "v");
        FAIL() << "expected a refusal";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "No environment is active, so \"token\" cannot be stored in one");
    }
    // Removing is milder than setting: it returns false instead of throwing.
    EXPECT_FALSE(scopes.unset(VariableScope::environment, "token"));
    EXPECT_TRUE(scopes.changes().empty());
}

TEST(VariableScopesTest, RuntimeWrites_ReachTheSharedStoreAndAreNotListedAsChanges) {
    RuntimeVariables runtime;
    {
        // Destroyed before the second one is built, so the value can only travel through the
        // runtime store.
        VariableScopes first(runtime, "Env", {}, {});
        first.set(VariableScope::runtime, "session", "abc");
        EXPECT_TRUE(first.changes().empty());
    }
    // Its environment has a "session" too. The runtime value "abc" hides it until it is unset,
    // after which "env" shows again.
    VariableScopes second(runtime, "Env", {{"session", "env"}}, {});
    EXPECT_EQ(second.resolve("session"), "abc");
    EXPECT_TRUE(second.unset(VariableScope::runtime, "session"));
    EXPECT_EQ(second.resolve("session"), "env");
}

} // namespace
} // namespace vantiro
