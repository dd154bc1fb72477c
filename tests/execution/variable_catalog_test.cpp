/*
 * Checks how VariableCatalog finds a name, lists the known names and previews text with its
 * placeholders filled in. Each test prepares a Sources value, often by altering the one from
 * stagingSources(), and builds the catalog from it afterwards. Expectations cover which scope a
 * value comes from, which values are masked and how dynamic names are treated.
 */
#include "execution/variable_catalog.h"

#include <gtest/gtest.h>

namespace vantiro {
namespace {

// Environment and globals each hold one plain and one secret value, flagged in the entry.
// Collection entries have no such flag; their secret names go into secretCollectionKeys.
VariableCatalog::Sources stagingSources() {
    VariableCatalog::Sources sources;
    sources.environmentName = "Staging";
    sources.environment = {{"host", "api.example.org", false}, {"token", "s3cr3t-value", true}};
    sources.collection = {{"version", "v2"}};
    sources.globals = {{"region", "eu", false}, {"apiKey", "global-secret", true}};
    return sources;
}

TEST(VariableCatalogTest, Preview_ResolvesEveryScopeMasksSecretsAndKeepsDynamicAndUnknownNames) {
    const VariableCatalog catalog(stagingSources());
    // The mask has six dots for the 12-character token and the 13-character apiKey alike, so it
    // does not reveal a value's length.
    EXPECT_EQ(catalog.preview("https://{{host}}/{{version}}/{{region}}?t={{token}}&k={{apiKey}}&id={{$guid}}&x={{nope}}"),
              "https://api.example.org/v2/eu?t=••••••&k=••••••&id={{$guid}}&x={{nope}}");
    EXPECT_EQ(catalog.preview("no placeholders {{ here"), "no placeholders {{ here");
}

TEST(VariableCatalogTest, WithoutAnActiveEnvironment_EnvironmentValuesAreNotSeen) {
    VariableCatalog::Sources sources = stagingSources();
    // Only the name is dropped; the values stay in sources and must be ignored because of that.
    sources.environmentName.reset();
    const VariableCatalog catalog(sources);
    EXPECT_FALSE(catalog.resolves("host"));
    EXPECT_TRUE(catalog.resolves("region"));
}

TEST(VariableCatalogTest, DynamicNames_ResolveWithoutAValueUnlessAVariableHasTheName) {
    VariableCatalog::Sources sources = stagingSources();
    sources.runtime["$timestamp"] = "42";
    const VariableCatalog catalog(sources);
    const auto guid = catalog.find("$guid");
    ASSERT_TRUE(guid);
    EXPECT_EQ(guid->origin, VariableOrigin::dynamic);
    EXPECT_EQ(guid->value, "");
    EXPECT_EQ(catalog.find("$timestamp")->origin, VariableOrigin::runtime);
    EXPECT_FALSE(catalog.resolves("$notAThing"));
    // The dollar sign is part of a dynamic name.
    EXPECT_FALSE(catalog.resolves("guid"));
}

TEST(VariableCatalogTest, Names_ListEachNameOnceByNameWithDynamicValuesLast) {
    VariableCatalog::Sources sources = stagingSources();
    sources.collection["host"] = "shadowed";
    const std::vector<VariableInfo> names = VariableCatalog(sources).names();
    std::vector<std::string> keys;
    for (const VariableInfo& info : names) {
        keys.push_back(info.name);
    }
    // Guards the iterator range and the indexes below. Five names are stored and at least one
    // dynamic name follows; more may come after it.
    ASSERT_GE(keys.size(), 6U);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 6),
              (std::vector<std::string>{"apiKey", "host", "region", "token", "version", "$guid"}));
    // "host" is in two scopes but listed once, with the environment's value instead of "shadowed".
    EXPECT_EQ(names[1].value, "api.example.org");
    EXPECT_EQ(VariableCatalog::shownValue(names[3]), "••••••");
}

TEST(VariableCatalogTest, SecretCollectionVariable_IsShownMasked) {
    VariableCatalog::Sources sources;
    sources.collection["clientSecret"] = "s3cr3t";
    sources.collection["base"] = "https://api.test";
    sources.secretCollectionKeys.insert("clientSecret");
    const VariableCatalog catalog(sources);
    EXPECT_EQ(VariableCatalog::shownValue(*catalog.find("clientSecret")), "••••••");
    EXPECT_EQ(VariableCatalog::shownValue(*catalog.find("base")), "https://api.test");
}

} // namespace
} // namespace vantiro
