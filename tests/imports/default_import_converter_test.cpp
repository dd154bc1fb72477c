/*
 * Feeds hand-built ParsedData to DefaultImportConverter and checks the collections, folders,
 * requests, environments and issues that come back. Most tests go through the public convert call
 * and compare the whole list of warning texts, so an extra, missing or reordered warning fails
 * them. Ids are never fixed in advance: links are checked by comparing the id one entity holds
 * with the id of the entity it should point to. Bad input falls into two groups: a blank
 * collection or folder name throws, while most other defects are repaired or skipped, usually with
 * a warning. No test shares state with another, since each builds its own input.
 */
#include "imports/core/default_import_converter.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace vantiro {
namespace {

constexpr const char* kWorkspace = "ws-1";

// The defaults are chosen to raise no warning: GET is a known method and the URL is filled in, so
// a test sees only the warnings caused by the field it changes.
ParsedRequest request(std::string name, std::string method = "GET") {
    ParsedRequest parsed;
    parsed.name = std::move(name);
    parsed.method = std::move(method);
    parsed.url = "https://api.test/x";
    return parsed;
}

// Returns the texts in the order the converter raised them, so callers can compare count, order
// and wording at once. The severity check is non-fatal: an issue that is not a warning fails the
// test, yet its text still lands in the list.
std::vector<std::string> messages(const ImportResult& result) {
    std::vector<std::string> texts;
    for (const ImportIssue& issue : result.issues) {
        EXPECT_EQ(issue.severity, ImportIssueSeverity::warning);
        texts.push_back(issue.message);
    }
    return texts;
}

TEST(DefaultImportConverterTest, Collection_FreshEveryTimeWithTrimmedName) {
    ParsedData data;
    data.name = "  Shop  ";
    // An error already recorded by the parser does not stop the conversion: the collection is
    // still built, and the issue comes back unchanged, which is what makes hasErrors true.
    data.issues.push_back(ImportIssue::error("from the parser"));
    const DefaultImportConverter converter;
    const ImportResult first = converter.convert(data, kWorkspace);
    const ImportResult second = converter.convert(data, kWorkspace);
    ASSERT_EQ(first.collections.size(), 1U);
    EXPECT_EQ(first.collections[0].collection.name, "Shop");
    EXPECT_EQ(first.collections[0].collection.workspaceId, kWorkspace);
    // Converting the same data twice must give two different ids, so importing one file again does
    // not produce a collection with the id of the first.
    EXPECT_NE(first.collections[0].collection.id, second.collections[0].collection.id);
    EXPECT_EQ(first.issues, data.issues);
    EXPECT_TRUE(first.hasErrors());
}

TEST(DefaultImportConverterTest, EnvironmentFile_GivesEnvironmentsAndNoCollection) {
    ParsedData data;
    data.name = "Staging";
    data.isCollection = false;
    data.environments.push_back({"Staging", {{"base", "https://s.test", false, true}}});
    const ImportResult result = DefaultImportConverter().convert(data, kWorkspace);
    EXPECT_TRUE(result.collections.empty());
    ASSERT_EQ(result.environments.size(), 1U);
    EXPECT_EQ(result.environments[0].environment.name, "Staging");
}

// Unlike requests and environments, which get a fallback name when theirs is blank, collections
// and folders have none, so the whole conversion throws.
TEST(DefaultImportConverterTest, BlankCollectionOrFolderName_FailsTheConversion) {
    ParsedData data;
    data.name = "  ";
    EXPECT_THROW(DefaultImportConverter().convert(data, kWorkspace), std::invalid_argument);
    // The collection name must become valid first; otherwise the second throw would still come
    // from the collection and say nothing about the folder.
    data.name = "C";
    data.folders.push_back({" ", std::nullopt, {}});
    EXPECT_THROW(DefaultImportConverter().convert(data, kWorkspace), std::invalid_argument);
}

TEST(DefaultImportConverterTest, Folders_LinkedByNameMissingParentWarnsAndRequestsGetFolderIds) {
    ParsedData data;
    data.name = "C";
    data.requests = {request("root")};
    // The child "Admin" stands before its parent, and the two spellings "Users " and " Users"
    // match only once both are trimmed. Linking therefore cannot rely on the parent having been
    // handled already, nor on comparing the raw names.
    data.folders = {{"Admin", std::string("Users "), {request("purge")}},
                    {" Users", std::nullopt, {request("list")}},
                    {"Orphan", std::string("Nowhere"), {}}};
    data.folders[2].sortOrder = 1;
    const ImportResult result = DefaultImportConverter().convert(data, kWorkspace);
    const ImportedCollection& collection = result.collections[0];
    // Folders come out in input order, so index 0 is Admin, 1 is Users and 2 is Orphan in the
    // checks below.
    ASSERT_EQ(collection.folders.size(), 3U);
    EXPECT_EQ(collection.folders[0].parentFolderId, collection.folders[1].id);
    EXPECT_FALSE(collection.folders[1].parentFolderId.has_value());
    EXPECT_FALSE(collection.folders[2].parentFolderId.has_value());
    EXPECT_EQ(collection.folders[1].name, "Users");
    EXPECT_EQ(collection.folders[1].sortOrder, 0);
    EXPECT_EQ(collection.folders[2].sortOrder, 1) << "the source's place among the folders beside it is kept";
    // The orphan is kept at the root and reported, rather than being dropped with its content.
    EXPECT_EQ(messages(result),
              (std::vector<std::string>{"Parent folder \"Nowhere\" not found for folder \"Orphan\""}));
    // Requests from all levels end in one flat list: the collection's own first, then those of
    // each folder in folder order, here root, purge, list. Only folderId tells where each belongs.
    ASSERT_EQ(collection.requests.size(), 3U);
    EXPECT_EQ(collection.requests[0].request.name, "root");
    EXPECT_FALSE(collection.requests[0].request.folderId.has_value());
    EXPECT_EQ(collection.requests[1].request.folderId, collection.folders[0].id);
    EXPECT_EQ(collection.requests[2].request.folderId, collection.folders[1].id);
}

// Real trees repeat folder names ("Photo" under both "Users" and "Groups"; two "Beta" folders each with
// their own children): each folder keeps its own requests and its own parent.
TEST(DefaultImportConverterTest, SameFolderNameTwice_EachKeepsItsOwnRequestsAndParent) {
    ParsedData data;
    data.name = "C";
    // The optional fourth value is parentIndex, a position in this same list. It settles what the
    // name cannot: the first "Items" points to 4 and the second to 5, though both name "Beta" as
    // parent.
    data.folders = {{"Users", std::nullopt, {}},
                    {"Groups", std::nullopt, {}},
                    {"Photo", std::string("Users"), {request("user photo")}, 0},
                    {"Photo", std::string("Groups"), {request("group photo")}, 1},
                    {"Beta", std::nullopt, {request("beta 1")}},
                    {"Beta", std::nullopt, {request("beta 2")}},
                    {"Items", std::string("Beta"), {request("item 1")}, 4},
                    {"Items", std::string("Beta"), {request("item 2")}, 5}};
    const ImportResult result = DefaultImportConverter().convert(data, kWorkspace);
    EXPECT_TRUE(result.issues.empty());
    const ImportedCollection& collection = result.collections[0];
    ASSERT_EQ(collection.folders.size(), 8U);
    for (std::size_t i = 0; i < data.folders.size(); ++i) {
        // The expected parent is worked out from the position alone. For i = 7 parentIndex is 5,
        // so the folder must hold the id of the second "Beta"; a folder without a position is
        // expected at the root.
        const std::optional<std::string> parent =
            data.folders[i].parentIndex
                ? std::optional<std::string>(collection.folders[*data.folders[i].parentIndex].id)
                : std::nullopt;
        EXPECT_EQ(collection.folders[i].name, data.folders[i].name);
        EXPECT_EQ(collection.folders[i].parentFolderId, parent) << "folder " << i;
    }
    // Keyed by request name so the checks do not depend on output order. A request at the root, or
    // one missing altogether, reads as an empty string below.
    std::map<std::string, std::string> folderOfRequest;
    for (const ImportedRequest& imported : collection.requests) {
        folderOfRequest[imported.request.name] = imported.request.folderId.value_or("");
    }
    EXPECT_EQ(folderOfRequest["user photo"], collection.folders[2].id);
    EXPECT_EQ(folderOfRequest["group photo"], collection.folders[3].id);
    EXPECT_EQ(folderOfRequest["beta 1"], collection.folders[4].id);
    EXPECT_EQ(folderOfRequest["beta 2"], collection.folders[5].id);
    EXPECT_EQ(folderOfRequest["item 1"], collection.folders[6].id);
    EXPECT_EQ(folderOfRequest["item 2"], collection.folders[7].id);
}

// Records that name their parent but give no position are linked by the name, the later folder of a
// name winning; each folder still keeps its own requests.
TEST(DefaultImportConverterTest, ParentGivenOnlyByName_LinksToTheLaterFolderOfThatName) {
    ParsedData data;
    data.name = "C";
    data.folders = {{"Top", std::nullopt, {}},
                    {"Dup", std::string("Top"), {request("a")}},
                    {"Dup", std::string("Top"), {request("b")}}};
    // Copied by value because the ImportResult is a temporary; a reference to its first collection
    // would dangle after this statement.
    const ImportedCollection collection = DefaultImportConverter().convert(data, kWorkspace).collections[0];
    EXPECT_EQ(collection.folders[1].parentFolderId, collection.folders[0].id);
    EXPECT_EQ(collection.folders[2].parentFolderId, collection.folders[0].id);
    // The two "Dup" folders share name and parent, so a request can reach the right one only
    // through the folder record that carried it, not through a lookup by name.
    EXPECT_EQ(collection.requests[0].request.folderId, collection.folders[1].id);
    EXPECT_EQ(collection.requests[1].request.folderId, collection.folders[2].id);
}

TEST(DefaultImportConverterTest, ParentPositionOutOfRangeOrCyclic_FolderStaysAtTheRoot) {
    ParsedData data;
    data.name = "C";
    // Valid positions are 0 to 2, so 9 is out of range, and "Gone" matches no folder by name
    // either. A points to position 2, which is B, and B points back to position 1, which is A,
    // closing a loop.
    data.folders = {
        {"Lost", std::string("Gone"), {}, 9}, {"A", std::string("B"), {}, 2}, {"B", std::string("A"), {}, 1}};
    const ImportResult result = DefaultImportConverter().convert(data, kWorkspace);
    const ImportedCollection& collection = result.collections[0];
    EXPECT_FALSE(collection.folders[0].parentFolderId.has_value());
    // Only the lost parent is reported; breaking the loop adds no warning.
    EXPECT_EQ(messages(result), (std::vector<std::string>{"Parent folder \"Gone\" not found for folder \"Lost\""}));
    // Compares two booleans, so exactly one of A and B must have a parent. Which of them loses its
    // link is deliberately left open here.
    EXPECT_NE(collection.folders[1].parentFolderId.has_value(), collection.folders[2].parentFolderId.has_value())
        << "one link of the cycle is dropped, the other kept";
}

TEST(DefaultImportConverterTest, FolderInsideFolderOfSameName_NeverBecomesItsOwnParent) {
    ParsedData data;
    data.name = "C";
    data.folders = {{"Users", std::string("Users"), {request("inner")}}, {"Users", std::nullopt, {request("outer")}}};
    const ImportedCollection collection = DefaultImportConverter().convert(data, kWorkspace).collections[0];
    for (const Folder& folder : collection.folders) {
        // The inner folder's parent name equals its own name, so a lookup by name could return the
        // folder itself. A folder with no parent passes this check too.
        EXPECT_NE(folder.parentFolderId, std::optional<std::string>(folder.id));
    }
}

// One row of the table below. The name becomes part of the generated test name, so it must be
// unique and free of spaces and hyphens.
struct RequestCase {
    const char* name;
    ParsedRequest parsed;
    std::vector<std::string> warnings;
};

class ProcessRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(ProcessRequestTest, Warnings) {
    ParsedData data;
    data.name = "C";
    data.requests = {GetParam().parsed};
    EXPECT_EQ(messages(DefaultImportConverter().convert(data, kWorkspace)), GetParam().warnings);
}

// The fixed name "S" is the one quoted in the script warnings expected below.
ParsedRequest withScripts(std::vector<ParsedScript> scripts) {
    ParsedRequest parsed = request("S");
    parsed.scripts = std::move(scripts);
    return parsed;
}

// In the script case "Test" passes despite its capital letter, "unknown" is refused for its type,
// and "pre-request" has a valid type but blank code, so two warnings follow in script order. The
// unknown method warns and falls back to GET, while lower-case "post" is accepted silently.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessRequestTest,
    ::testing::Values(
        RequestCase{"LowerCaseMethod_NoWarning", request("r", "post"), {}},
        RequestCase{"UnknownMethod", request("r", "PROPFIND"),
                    {"Invalid HTTP method \"PROPFIND\" for request \"r\", defaulting to GET"}},
        RequestCase{"BlankName", request("  "), {"Request with empty name, using \"Untitled Request\""}},
        RequestCase{"ScriptTypes",
                    withScripts({{"Test", "a()"}, {"unknown", "b()"}, {"pre-request", " \n "}}),
                    {"Invalid script type \"unknown\" in request \"S\", skipping",
                     "Empty script in request \"S\", skipping"}}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST(DefaultImportConverterTest, ProcessRequest_BuildsRequestVersionHeadersAndScripts) {
    ParsedData data;
    data.name = "C";
    ParsedRequest parsed = request(" Create ", "put");
    parsed.sortOrder = 7;
    parsed.body = "<a/>";
    parsed.bodyType = "xml";
    // Three headers, three rules: the name is trimmed but the value keeps its spaces, a header
    // with a blank name is dropped, and an empty value or a disabled flag is no reason to drop
    // one. Two of the three remain.
    parsed.headers = {{" Accept ", " json ", true}, {"  ", "dropped", true}, {"X", "", false}};
    parsed.scripts = {{"Test", "\n  test()\n"}};
    data.requests = {parsed};
    const ImportResult result = DefaultImportConverter().convert(data, kWorkspace);
    const ImportedRequest& imported = result.collections[0].requests[0];
    EXPECT_EQ(imported.request.name, "Create");
    EXPECT_EQ(imported.request.sortOrder, 7);
    EXPECT_EQ(imported.request.collectionId, result.collections[0].collection.id);
    const std::vector<Header> headers = {{"Accept", " json ", true}, {"X", "", false}};
    EXPECT_EQ(imported.headers, headers);
    // The same headers must appear both on the imported record and on the request inside it.
    EXPECT_EQ(imported.request.headers, headers);
    EXPECT_EQ(imported.version.requestId, imported.request.id);
    EXPECT_EQ(imported.version.method, HttpMethod::put);
    EXPECT_EQ(imported.version.bodyType, BodyType::xml);
    EXPECT_EQ(imported.version.body, "<a/>");
    EXPECT_EQ(imported.version.versionName, "v1");
    ASSERT_EQ(imported.scripts.size(), 1U);
    EXPECT_EQ(imported.scripts[0].type, ScriptType::test);
    // White space is trimmed only to judge whether a script is blank; the stored code keeps its
    // line breaks and indentation.
    EXPECT_EQ(imported.scripts[0].code, "\n  test()\n");
    EXPECT_EQ(imported.scripts[0].requestId, imported.request.id);

    data.requests[0].bodyType = "json";
    EXPECT_EQ(DefaultImportConverter().convert(data, kWorkspace).collections[0].requests[0].version.bodyType,
              BodyType::json);
}

TEST(DefaultImportConverterTest, Environments_ShareVariablesByKeyWithFirstSeenSortOrder) {
    ParsedData data;
    data.name = "C";
    // Variables are numbered when a key is first seen across all environments: host gets 0, token
    // 1 and port 2. The second "host" adds no number but reuses the variable from "Dev".
    data.environments = {{" Dev ", {{"host", "d", false, true}, {"token", "t", true, false}}},
                         {"", {{"port", "1", false, true}, {"host", "p", false, true}}}};
    const ImportResult result = DefaultImportConverter().convert(data, kWorkspace);
    ASSERT_EQ(result.environments.size(), 2U);
    const ImportedEnvironment& dev = result.environments[0];
    const ImportedEnvironment& second = result.environments[1];
    EXPECT_EQ(dev.environment.name, "Dev");
    EXPECT_FALSE(dev.environment.isActive);
    EXPECT_EQ(second.environment.name, "Imported Environment");
    // Each environment lists variables in its own order, so host is at index 0 in the first and at
    // index 1 in the second. The id is shared, while each environment holds its own value, "d" and
    // "p".
    EXPECT_EQ(dev.variables[0].id, second.variables[1].id) << "one variable per key";
    EXPECT_EQ(dev.variables[0].sortOrder, 0);
    EXPECT_EQ(dev.variables[1].sortOrder, 1);
    EXPECT_EQ(second.variables[0].sortOrder, 2);
    ASSERT_EQ(second.values.size(), 2U);
    EXPECT_EQ(second.values[1].variableId, dev.variables[0].id);
    EXPECT_EQ(second.values[1].environmentId, second.environment.id);
    EXPECT_EQ(second.values[1].value, "p");
    EXPECT_TRUE(dev.values[1].isSecret);
}

// Keys that placeholders cannot name are common in real exports; each is left out with a warning that
// names it and says why, and every other variable is imported.
TEST(DefaultImportConverterTest, VariableKeysBreakingTheRule_SkippedWithAWarningEach) {
    ParsedData data;
    data.name = "C";
    // "api key" fails for its space, "a{b}" for its braces, and the blank key has a reason of its
    // own. Warnings follow the order of environments, then of keys within them.
    data.environments = {{"E", {{"api key", "v", false, true}, {"host", "h", false, true}, {"", "x", false, true}}},
                         {"F", {{"a{b}", "1", false, true}, {"host", "g", false, true}}}};
    const ImportResult result = DefaultImportConverter().convert(data, kWorkspace);
    EXPECT_EQ(messages(result),
              (std::vector<std::string>{
                  "Variable \"api key\" in environment \"E\" skipped: Variable key \"api key\" must contain only "
                  "letters, numbers, underscores, hyphens and dots",
                  "Variable \"\" in environment \"E\" skipped: Variable key cannot be empty",
                  "Variable \"a{b}\" in environment \"F\" skipped: Variable key \"a{b}\" must contain only letters, "
                  "numbers, underscores, hyphens and dots"}));
    ASSERT_EQ(result.environments.size(), 2U);
    ASSERT_EQ(result.environments[0].variables.size(), 1U);
    EXPECT_EQ(result.environments[0].variables[0].key, "host");
    // Skipped keys use up no sort order: "host" is second in the source after "api key", yet gets
    // 0.
    EXPECT_EQ(result.environments[0].variables[0].sortOrder, 0);
    ASSERT_EQ(result.environments[1].values.size(), 1U);
    EXPECT_EQ(result.environments[1].values[0].value, "g");
}

// The factories trim Unicode white space; the converter judges blankness by the same rule, so a name
// that is only a no-break space is blank here too instead of failing the whole import in the factory.
TEST(DefaultImportConverterTest, UnicodeWhiteSpace_CountsAsBlankLikeTheFactoriesSayIt) {
    // In UTF-8 both characters take several bytes, so a byte-wise check for ASCII white space
    // would not see them as blank.
    const std::string noBreakSpace = "\u00A0";
    const std::string ideographicSpace = "\u3000";
    ParsedData data;
    data.name = "C";
    ParsedRequest parsed = request(noBreakSpace);
    parsed.scripts = {{"test", ideographicSpace + "\n" + noBreakSpace}};
    data.requests = {parsed};
    data.environments = {{noBreakSpace, {{"k", "v", false, true}}}};
    const ImportResult result = DefaultImportConverter().convert(data, kWorkspace);
    EXPECT_EQ(result.collections[0].requests[0].request.name, "Untitled Request");
    EXPECT_TRUE(result.collections[0].requests[0].scripts.empty());
    // The second warning already quotes the fallback name, so the request's name has to be settled
    // before its scripts are looked at. The environment's fallback name, by contrast, raises no
    // warning.
    EXPECT_EQ(messages(result), (std::vector<std::string>{"Request with empty name, using \"Untitled Request\"",
                                                          "Empty script in request \"Untitled Request\", skipping"}));
    EXPECT_EQ(result.environments[0].environment.name, "Imported Environment");
}

} // namespace
} // namespace vantiro
