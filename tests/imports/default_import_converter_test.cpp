#include "imports/core/default_import_converter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vantiro {
namespace {

constexpr const char* kWorkspace = "ws-1";

ParsedRequest request(std::string name, std::string method = "GET") {
    ParsedRequest parsed;
    parsed.name = std::move(name);
    parsed.method = std::move(method);
    parsed.url = "https://api.test/x";
    return parsed;
}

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
    data.issues.push_back(ImportIssue::error("from the parser"));
    const DefaultImportConverter converter;
    const ImportResult first = converter.convert(data, kWorkspace);
    const ImportResult second = converter.convert(data, kWorkspace);
    ASSERT_EQ(first.collections.size(), 1U);
    EXPECT_EQ(first.collections[0].collection.name, "Shop");
    EXPECT_EQ(first.collections[0].collection.workspaceId, kWorkspace);
    EXPECT_NE(first.collections[0].collection.id, second.collections[0].collection.id);
    EXPECT_EQ(first.issues, data.issues);
    EXPECT_TRUE(first.hasErrors());
}

TEST(DefaultImportConverterTest, BlankCollectionOrFolderName_FailsTheConversion) {
    ParsedData data;
    data.name = "  ";
    EXPECT_THROW(DefaultImportConverter().convert(data, kWorkspace), std::invalid_argument);
    data.name = "C";
    data.folders.push_back({" ", std::nullopt, {}});
    EXPECT_THROW(DefaultImportConverter().convert(data, kWorkspace), std::invalid_argument);
}

TEST(DefaultImportConverterTest, Folders_LinkedByNameMissingParentWarnsAndRequestsGetFolderIds) {
    ParsedData data;
    data.name = "C";
    data.requests = {request("root")};
    data.folders = {{"Admin", std::string("Users "), {request("purge")}},
                    {" Users", std::nullopt, {request("list")}},
                    {"Orphan", std::string("Nowhere"), {}}};
    const ImportResult result = DefaultImportConverter().convert(data, kWorkspace);
    const ImportedCollection& collection = result.collections[0];
    ASSERT_EQ(collection.folders.size(), 3U);
    EXPECT_EQ(collection.folders[0].parentFolderId, collection.folders[1].id);
    EXPECT_FALSE(collection.folders[1].parentFolderId.has_value());
    EXPECT_FALSE(collection.folders[2].parentFolderId.has_value());
    EXPECT_EQ(collection.folders[1].name, "Users");
    EXPECT_EQ(messages(result),
              (std::vector<std::string>{"Parent folder \"Nowhere\" not found for folder \"Orphan\""}));
    ASSERT_EQ(collection.requests.size(), 3U);
    EXPECT_EQ(collection.requests[0].request.name, "root");
    EXPECT_FALSE(collection.requests[0].request.folderId.has_value());
    EXPECT_EQ(collection.requests[1].request.folderId, collection.folders[0].id);
    EXPECT_EQ(collection.requests[2].request.folderId, collection.folders[1].id);
}

TEST(DefaultImportConverterTest, SameFolderNameTwice_LaterFolderTakesRequestsAndLinks) {
    ParsedData data;
    data.name = "C";
    data.folders = {{"Top", std::nullopt, {}},
                    {"Dup", std::string("Top"), {request("a")}},
                    {"Dup", std::string("Top"), {request("b")}}};
    const ImportedCollection collection = DefaultImportConverter().convert(data, kWorkspace).collections[0];
    EXPECT_FALSE(collection.folders[1].parentFolderId.has_value());
    EXPECT_EQ(collection.folders[2].parentFolderId, collection.folders[0].id);
    EXPECT_EQ(collection.requests[0].request.folderId, collection.folders[2].id);
    EXPECT_EQ(collection.requests[1].request.folderId, collection.folders[2].id);
}

TEST(DefaultImportConverterTest, FolderInsideFolderOfSameName_NeverBecomesItsOwnParent) {
    ParsedData data;
    data.name = "C";
    data.folders = {{"Users", std::string("Users"), {request("inner")}}, {"Users", std::nullopt, {request("outer")}}};
    const ImportedCollection collection = DefaultImportConverter().convert(data, kWorkspace).collections[0];
    for (const Folder& folder : collection.folders) {
        EXPECT_NE(folder.parentFolderId, std::optional<std::string>(folder.id));
    }
}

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

ParsedRequest withScripts(std::vector<ParsedScript> scripts) {
    ParsedRequest parsed = request("S");
    parsed.scripts = std::move(scripts);
    return parsed;
}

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
    EXPECT_EQ(imported.request.headers, headers);
    EXPECT_EQ(imported.version.requestId, imported.request.id);
    EXPECT_EQ(imported.version.method, HttpMethod::put);
    EXPECT_EQ(imported.version.bodyType, BodyType::none);
    EXPECT_EQ(imported.version.body, "<a/>");
    EXPECT_EQ(imported.version.versionName, "v1");
    ASSERT_EQ(imported.scripts.size(), 1U);
    EXPECT_EQ(imported.scripts[0].type, ScriptType::test);
    EXPECT_EQ(imported.scripts[0].code, "\n  test()\n");
    EXPECT_EQ(imported.scripts[0].requestId, imported.request.id);

    data.requests[0].bodyType = "json";
    EXPECT_EQ(DefaultImportConverter().convert(data, kWorkspace).collections[0].requests[0].version.bodyType,
              BodyType::json);
}

TEST(DefaultImportConverterTest, Environments_ShareVariablesByKeyWithFirstSeenSortOrder) {
    ParsedData data;
    data.name = "C";
    data.environments = {{" Dev ", {{"host", "d", false, true}, {"token", "t", true, false}}},
                         {"", {{"port", "1", false, true}, {"host", "p", false, true}}}};
    const ImportResult result = DefaultImportConverter().convert(data, kWorkspace);
    ASSERT_EQ(result.environments.size(), 2U);
    const ImportedEnvironment& dev = result.environments[0];
    const ImportedEnvironment& second = result.environments[1];
    EXPECT_EQ(dev.environment.name, "Dev");
    EXPECT_FALSE(dev.environment.isActive);
    EXPECT_EQ(second.environment.name, "Imported Environment");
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

TEST(DefaultImportConverterTest, VariableKeyBreakingTheRule_FailsWholeConversion) {
    ParsedData data;
    data.name = "C";
    data.environments = {{"E", {{"api-key", "v", false, true}}}};
    try {
        DefaultImportConverter().convert(data, kWorkspace);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Variable key \"api-key\" must contain only letters, numbers, and underscores");
    }
}

} // namespace
} // namespace vantiro
