/*
 * Checks how variables declared on a collection travel through an import. The parser tests write
 * small Postman and Bruno files to a temporary directory and compare a flat text form of what was
 * read, so key, value, state and order are checked together. The converter test builds its
 * ParsedData by hand and depends on neither parser.
 */
#include "imports/core/default_import_converter.h"
#include "imports/sources/bruno/bruno_parser.h"
#include "imports/sources/postman/postman_parser.h"
#include "import_test_support.h"

#include <gtest/gtest.h>

namespace vantiro {
namespace {

using testing::TempDir;

// The markers come in a fixed order, " (off)" before " (secret)", and only for a disabled or
// secret variable; a disabled "old" with value "x" gives "old=x (off)".
std::vector<std::string> listed(const std::vector<ParsedVariable>& variables) {
    std::vector<std::string> out;
    for (const ParsedVariable& v : variables) {
        out.push_back(v.key + "=" + v.value + (v.enabled ? "" : " (off)") + (v.isSecret ? " (secret)" : ""));
    }
    return out;
}

TEST(CollectionVariablesImportTest, PostmanVariableList_IsReadWithValuesOfAnyKindAndDisabledOnes) {
    TempDir dir;
    const auto file = dir.write("c.json", R"({
      "info": {"name": "Vars", "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
      "variable": [
        {"key": "baseUrl", "value": "https://api.test"},
        {"key": "retries", "value": 3, "type": "number"},
        {"key": "old", "value": "x", "disabled": true},
        {"key": "apiKey", "value": "k", "type": "secret"},
        {"key": "empty"},
        {"value": "no key"}
      ],
      "item": []
    })");
    // Six entries go in and five come out: the number 3 arrives as the text "3", a missing value
    // as an empty one, and the entry without a key is left out.
    const ParsedData data = PostmanParser().parse(file.string());
    EXPECT_EQ(listed(data.collectionVariables),
              (std::vector<std::string>{"baseUrl=https://api.test", "retries=3", "old=x (off)", "apiKey=k (secret)",
                                        "empty="}));
}

TEST(CollectionVariablesImportTest, BrunoCollectionVars_AreRead) {
    TempDir dir;
    dir.write("bruno.json", R"({"name": "Shop", "version": "1", "type": "collection"})");
    dir.write("collection.bru", "vars:pre-request {\n  host: api.test\n  ~token: off\n}\n");
    dir.write("ping.bru", "meta {\n  name: Ping\n  type: http\n  seq: 1\n}\n\nget {\n  url: https://{{host}}/\n}\n");
    // The parser takes the directory, not one of its files. The "~" marks a disabled variable and
    // is not part of the key, so in "token=off (off)" the first "off" is the value and the second
    // the state.
    const ParsedData data = BrunoParser().parse(dir.path().string());
    EXPECT_EQ(listed(data.collectionVariables), (std::vector<std::string>{"host=api.test", "token=off (off)"}));
}

TEST(CollectionVariablesImportTest, Converter_KeepsValidKeysInOrderAndWarnsAboutTheOthers) {
    ParsedData data;
    data.name = "C";
    data.collectionVariables = {ParsedVariable{"base", "b", true, true}, ParsedVariable{"bad key", "x", false, true},
                                ParsedVariable{"page", "1", false, false}};
    const ImportResult result = DefaultImportConverter().convert(data, "w");
    ASSERT_EQ(result.collections.size(), 1U);
    const auto& variables = result.collections[0].variables;
    ASSERT_EQ(variables.size(), 2U);
    EXPECT_EQ(variables[0].key, "base");
    EXPECT_EQ(variables[0].collectionId, result.collections[0].collection.id);
    EXPECT_TRUE(variables[0].secret);
    EXPECT_FALSE(variables[1].secret);
    // The rejected key leaves no gap: "page" was third in the input but gets 1, its place among
    // the kept variables.
    EXPECT_EQ(variables[1].sortOrder, 1);
    EXPECT_FALSE(variables[1].enabled);
    ASSERT_EQ(result.issues.size(), 1U);
    EXPECT_EQ(result.issues[0].message, "Collection variable \"bad key\" was not imported: Variable key \"bad key\" must "
                                        "contain only letters, numbers, underscores, hyphens and dots");
}

} // namespace
} // namespace vantiro
