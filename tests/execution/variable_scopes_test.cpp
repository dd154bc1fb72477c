#include "execution/variable_scopes.h"

#include "support/param_name.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vantiro {
namespace {

struct ResolutionCase {
    std::string name;
    std::optional<std::string> runtime;
    std::optional<std::string> environment;
    std::optional<std::string> collection;
    std::optional<std::string> expected;
};

class ResolutionOrderTest : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(ResolutionOrderTest, RuntimeOverEnvironmentOverCollection) {
    const ResolutionCase& c = GetParam();
    RuntimeVariables runtime;
    VariableScopes::Values environment;
    VariableScopes::Values collection;
    if (c.runtime) {
        runtime.set("key", *c.runtime);
    }
    if (c.environment) {
        environment["key"] = *c.environment;
    }
    if (c.collection) {
        collection["key"] = *c.collection;
    }
    const VariableScopes scopes(runtime, "Env", environment, collection);

    EXPECT_EQ(scopes.resolve("key"), c.expected);
    const auto all = scopes.resolved();
    EXPECT_EQ(all.count("key") == 1 ? std::optional<std::string>(all.at("key")) : std::nullopt, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Scopes, ResolutionOrderTest,
    ::testing::Values(ResolutionCase{"AllThree", "r", "e", "c", "r"},
                      ResolutionCase{"EnvironmentAndCollection", std::nullopt, "e", "c", "e"},
                      ResolutionCase{"CollectionOnly", std::nullopt, std::nullopt, "c", "c"},
                      ResolutionCase{"RuntimeOverCollection", "r", std::nullopt, "c", "r"},
                      ResolutionCase{"EmptyEnvironmentValueStillWins", std::nullopt, "", "c", ""},
                      ResolutionCase{"Nowhere", std::nullopt, std::nullopt, std::nullopt, std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(VariableScopesTest, InvalidKeys_AreRefusedInEveryScopeAndLeaveNoChange) {
    RuntimeVariables runtime;
    VariableScopes scopes(runtime, "Env", {}, {});
    for (const VariableScope scope : {VariableScope::runtime, VariableScope::environment, VariableScope::collection}) {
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
    try {
        scopes.set(VariableScope::environment, "token", "v");
        FAIL() << "expected a refusal";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "No environment is active, so \"token\" cannot be stored in one");
    }
    EXPECT_FALSE(scopes.unset(VariableScope::environment, "token"));
    EXPECT_TRUE(scopes.changes().empty());
}

TEST(VariableScopesTest, RuntimeWrites_ReachTheSharedStoreAndAreNotListedAsChanges) {
    RuntimeVariables runtime;
    {
        VariableScopes first(runtime, "Env", {}, {});
        first.set(VariableScope::runtime, "session", "abc");
        EXPECT_TRUE(first.changes().empty());
    }
    VariableScopes second(runtime, "Env", {{"session", "env"}}, {});
    EXPECT_EQ(second.resolve("session"), "abc");
    EXPECT_TRUE(second.unset(VariableScope::runtime, "session"));
    EXPECT_EQ(second.resolve("session"), "env");
}

} // namespace
} // namespace vantiro
