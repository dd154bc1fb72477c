/*
 * Checks how Postman files become ParsedData: folders, requests, auth settings, scripts, variables
 * and issues. The first group parses one sample collection once and reads the shared result; the
 * others write small JSON texts to a TempDir, since parse() takes a path. Trouble shows in three
 * ways: a warning in data.issues when the import can go on, ImportTypeError for a member of the
 * wrong type, and ImportParseException for a file that is missing or cannot be read as Postman
 * data. One test also passes the parsed data to DefaultImportConverter to follow scripts to their
 * owners.
 */
#include "import_test_support.h"
#include "imports/core/default_import_converter.h"
#include "imports/core/import_parse_exception.h"
#include "imports/core/import_type_error.h"
#include "imports/sources/postman/postman_parser.h"

#include "support/param_name.h"

#include <gtest/gtest.h>

#include <map>

#include <string>

namespace vantiro {
namespace {

using testing::TempDir;
using testing::testData;

// Returns a reference into data.folders, so data has to outlive it. The first folder of that name
// wins, and a missing one throws, which fails the test at once instead of letting it read a wrong
// folder.
const ParsedFolder& folderNamed(const ParsedData& data, const std::string& name) {
    for (const ParsedFolder& folder : data.folders) {
        if (folder.name == name) {
            return folder;
        }
    }
    throw std::runtime_error("no folder " + name);
}

class PostmanCollectionTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the sample file is parsed a single time.
    // The tests share s_data and must only read it, or their results would depend on the order
    // they run in.
    static void SetUpTestSuite() { s_data = PostmanParser().parse(testData("postman/shop.postman_collection.json")); }
    static ParsedData s_data;
};

// A static data member that is not inline needs this definition outside the class, or linking
// fails.
ParsedData PostmanCollectionTest::s_data;

// A nested folder is listed before the one around it: Admin lies in Catalog and comes first. The
// nesting survives only as parentName, which is empty for a top-level folder, and a folder without
// requests is kept.
TEST_F(PostmanCollectionTest, Folders_NestedBeforeEnclosingWithParentNames) {
    ASSERT_EQ(s_data.folders.size(), 3U);
    EXPECT_EQ(s_data.folders[0].name, "Admin");
    EXPECT_EQ(s_data.folders[0].parentName, "Catalog");
    EXPECT_EQ(s_data.folders[1].name, "Catalog");
    EXPECT_FALSE(s_data.folders[1].parentName.has_value());
    EXPECT_EQ(s_data.folders[2].name, "Empty folder");
    EXPECT_TRUE(s_data.folders[2].requests.empty());
}

// sortOrder starts at 0 in each folder and at the collection's root, and folders between requests
// use up no number. A request is listed either at the root or in its own folder, here 2 + 2 + 1 =
// 5 in all.
TEST_F(PostmanCollectionTest, SortOrders_CountRequestItemsOnlyAndEachRequestAppearsOnce) {
    EXPECT_EQ(s_data.name, "Shop API");
    ASSERT_EQ(s_data.requests.size(), 2U);
    EXPECT_EQ(s_data.requests[0].name, "Health");
    EXPECT_EQ(s_data.requests[0].sortOrder, 0);
    EXPECT_EQ(s_data.requests[1].name, "Search");
    EXPECT_EQ(s_data.requests[1].sortOrder, 1);
    const ParsedFolder& catalog = folderNamed(s_data, "Catalog");
    ASSERT_EQ(catalog.requests.size(), 2U);
    EXPECT_EQ(catalog.requests[0].name, "List products");
    EXPECT_EQ(catalog.requests[0].sortOrder, 0);
    EXPECT_EQ(catalog.requests[1].sortOrder, 1);
    ASSERT_EQ(folderNamed(s_data, "Admin").requests.size(), 1U);
}

// The bearer setting stays on the collection. Health states no auth of its own, so its auth is
// nullopt, which differs from the explicit inherit setting a request gets for the type inherit.
TEST_F(PostmanCollectionTest, CollectionAuthIsInheritedAndEventsStayTheCollections) {
    EXPECT_EQ(s_data.auth, AuthSetting::bearer("{{token}}"));
    const ParsedRequest& health = s_data.requests[0];
    EXPECT_EQ(health.method, "GET");
    EXPECT_EQ(health.url, "{{base}}/health");
    EXPECT_TRUE(health.headers.empty()) << "authentication is no longer turned into a header";
    EXPECT_EQ(health.auth, std::nullopt);
    EXPECT_TRUE(health.scripts.empty()) << "the collection's script runs from the collection, not from a copy";
    // The Postman event name prerequest turns into the script type pre-request; test keeps its
    // name.
    EXPECT_EQ(s_data.scripts, (std::vector<ParsedScript>{{"pre-request", "pm.environment.set('t', 1);"}}));

    const ParsedRequest& remove = folderNamed(s_data, "Admin").requests[0];
    EXPECT_TRUE(remove.headers.empty());
    EXPECT_EQ(remove.auth, AuthSetting::basic("admin", "")); // the missing password empty
}

// The query as newman writes it into the URL: the space is encoded when the request is sent.
TEST_F(PostmanCollectionTest, UrlObjectWithoutRaw_IsBuiltWithTheQueryAsNewmanWritesItKeepingPlaceholders) {
    const ParsedRequest& list = folderNamed(s_data, "Catalog").requests[0];
    // Put together from parts: https, as no protocol gives that scheme, then the host {{base}},
    // the path joined with slashes, and the query. The space in the name a b stays as it is.
    EXPECT_EQ(list.url, "https://{{base}}/v1/products?a b=1&q={{term}}");
    ASSERT_EQ(list.headers.size(), 2U);
    EXPECT_EQ(list.headers[0], (ParsedHeader{"Accept", "application/json", true}));
    // A header switched off in Postman is kept with its last field false, not dropped.
    EXPECT_EQ(list.headers[1], (ParsedHeader{"X-Off", "1", false}));
    EXPECT_TRUE(list.scripts.empty());
}

// A request's own auth counts as stated even without usable fields: the AWS type gives a setting
// of four empty texts, and the collection's bearer does not take its place.
TEST_F(PostmanCollectionTest, RequestOwnAuth_WinsOverCollectionAuthEvenWhenEmpty) {
    const ParsedRequest& create = folderNamed(s_data, "Catalog").requests[1];
    ASSERT_EQ(create.headers.size(), 1U);
    EXPECT_EQ(create.headers[0].key, "Content-Type");
    EXPECT_EQ(create.bodyType, "json");
    EXPECT_EQ(create.body, "{\"name\": \"pen\"}");
    ASSERT_EQ(create.scripts.size(), 2U);
    // The script arrives as one text with its lines separated by newlines.
    EXPECT_EQ(create.scripts[0],
              (ParsedScript{"test", "pm.test(\"made\", function () {\n  pm.response.to.have.status(201);\n});"}));
    // An event that is neither prerequest nor test is kept under the type other.
    EXPECT_EQ(create.scripts[1], (ParsedScript{"other", "pm.x();"}));
    EXPECT_EQ(create.auth, AuthSetting::awsSigV4("", "", "", ""));
    EXPECT_EQ(s_data.requests[1].auth, AuthSetting::apiKey("X-Key", "k1", ApiKeyPlacement::query));
    EXPECT_TRUE(s_data.issues.empty());
}

// The body is compared as exact text. The variables keep the file's order, z before a, where a
// sorted object would swap them, and they are written without spaces, unlike the outer object,
// which has one after each colon and comma.
TEST_F(PostmanCollectionTest, GraphqlBody_KeepsVariableOrderCompactly) {
    const ParsedRequest& search = s_data.requests[1];
    EXPECT_EQ(search.bodyType, "graphql");
    EXPECT_EQ(search.body, "{\"query\": \"{ products { id } }\", \"variables\": {\"z\":1,\"a\":[true,null]}}");
    EXPECT_TRUE(search.headers.empty());
}

TEST(PostmanEnvironmentTest, Parse_ReadsValuesWithSecretsAndEnabledFlags) {
    const ParsedData data = PostmanParser().parse(testData("postman/staging.postman_environment.json"));
    EXPECT_EQ(data.name, "Staging");
    EXPECT_TRUE(data.requests.empty());
    ASSERT_EQ(data.environments.size(), 1U);
    EXPECT_EQ(data.environments[0].name, "Staging");
    // The two flags are secret and then enabled: token is true in the first, and old is false in
    // the second. A disabled variable is still parsed, and the flag is left for later steps to act
    // on.
    const std::vector<ParsedVariable> expected = {
        {"base", "https://staging.test", false, true}, {"token", "s3cr3t", true, true}, {"old", "x", false, false}};
    EXPECT_EQ(data.environments[0].variables, expected);
}

// One request item in a minimal collection, to check a single rule at a time.
std::string collectionWith(const std::string& request, const std::string& rootExtra = "") {
    return R"({"info": {"name": "C"}, )" + rootExtra + R"("item": [{"name": "R", "request": )" + request + "}]}";
}

struct RequestCase {
    const char* name;
    std::string json;
    std::string expectedUrl;
    // nullopt means that the request has no body at all, which is not the same as an empty text.
    std::optional<std::string> expectedBody;
    std::optional<std::string> expectedBodyType;
};

class PostmanRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(PostmanRequestTest, Parse_RequestRules) {
    TempDir dir;
    const ParsedData data = PostmanParser().parse(dir.write("c.json", GetParam().json).string());
    ASSERT_EQ(data.requests.size(), 1U);
    EXPECT_EQ(data.requests[0].url, GetParam().expectedUrl);
    EXPECT_EQ(data.requests[0].body, GetParam().expectedBody);
    EXPECT_EQ(data.requests[0].bodyType, GetParam().expectedBodyType);
}

// In PathVariablesTakeTheirValues :id becomes 7 in the path but stays in ?q=:id, because only path
// segments are replaced, and :none stays since its value is empty. In QueryListWinsOverRawText the
// list replaces ?a=RAW while the fragment #top is kept. In QueryRowsAsNewmanWritesThem the name
// k=&# becomes k%3D%26%23, but the value v=&# becomes v=%26%23, a null value gives a bare a, and
// the disabled row is left out. 1e400 does not fit a double and stays text, whereas 1e-400 becomes
// 0.0.
INSTANTIATE_TEST_SUITE_P(
    Rules, PostmanRequestTest,
    ::testing::Values(
        RequestCase{"NoUrl_EmptyText", collectionWith("{}"), "", std::nullopt, std::nullopt},
        RequestCase{"NumberUrl_EmptyText", collectionWith(R"({"url": 5})"), "", std::nullopt, std::nullopt},
        RequestCase{"HostAndPathStrings_TakenWhole",
                    collectionWith(R"({"url": {"protocol": "http", "host": "{{h}}", "path": "/stacks/{{k}}"}})"),
                    "http://{{h}}/stacks/{{k}}", std::nullopt, std::nullopt},
        RequestCase{"PortAfterHost",
                    collectionWith(R"({"url": {"protocol": "http", "host": ["127", "0", "0", "1"], "port": "8080", "path": ["a"]}})"),
                    "http://127.0.0.1:8080/a", std::nullopt, std::nullopt},
        RequestCase{"PathVariablesTakeTheirValues",
                    collectionWith(R"({"url": {"raw": "{{b}}/items/:id/parts/:part/:none?q=:id", "variable": [{"key": "id", "value": "7"}, {"key": "part", "value": "{{p}}"}, {"key": "none", "value": ""}]}})"),
                    "{{b}}/items/7/parts/{{p}}/:none?q=:id", std::nullopt, std::nullopt},
        RequestCase{"PathStringWithoutSlash_GetsOne", collectionWith(R"({"url": {"host": ["a", "b"], "path": "x/y"}})"),
                    "https://a.b/x/y", std::nullopt, std::nullopt},
        RequestCase{"RawWithoutLanguageOrContentType_Text", collectionWith(R"({"body": {"mode": "raw", "raw": "hi"}})"),
                    "", "hi", "text"},
        RequestCase{"RawLanguageKept",
                    collectionWith(
                        R"j({"body": {"mode": "raw", "raw": "x()", "options": {"raw": {"language": "javascript"}}}})j"),
                    "", "x()", "javascript"},
        RequestCase{
            "RawXmlFromHeader",
            collectionWith(
                R"({"header": [{"key": "content-TYPE", "value": "Text/XML"}], "body": {"mode": "raw", "raw": "<a/>"}})"),
            "", "<a/>", "xml"},
        RequestCase{
            "UrlEncodedFieldsEncoded",
            collectionWith(
                R"({"body": {"mode": "urlencoded", "urlencoded": [{"key": "a b", "value": "c&d"}, {"key": "e"}]}})"),
            "", "a%20b=c%26d&e=", "form-urlencoded"},
        RequestCase{
            "FormDataWithFiles",
            collectionWith(
                R"({"body": {"mode": "formdata", "formdata": [{"key": "n", "value": "v"}, {"key": "f", "type": "file", "src": "/tmp/a.png"}, {"key": "g", "type": "file", "value": "fallback"}]}})"),
            "", "n: v\nf: [File] /tmp/a.png\ng: [File] fallback", "multipart-form"},
        RequestCase{"GraphqlInvalidVariables_KeptAsString",
                    collectionWith(R"({"body": {"mode": "graphql", "graphql": {"query": "q", "variables": "{oops"}}})"),
                    "", R"({"query": "q", "variables": "{oops"})", "graphql"},
        RequestCase{"FileBody", collectionWith(R"({"body": {"mode": "file", "file": {"src": "/data.bin"}}})"), "",
                    "/data.bin", "file"},
        RequestCase{"UnknownMode_NoBody", collectionWith(R"({"body": {"mode": "carrier-pigeon"}})"), "", std::nullopt,
                    std::nullopt},
        RequestCase{"RequestAsString_IsItsUrl", collectionWith(R"("{{base}}/ping?a=1")"), "{{base}}/ping?a=1",
                    std::nullopt, std::nullopt},
        // The query as newman writes it: only "&", "#" and a name's "=" encoded, the rest encoded when sent.
        RequestCase{"QueryPlaceholdersKeptAroundEncodedText",
                    collectionWith(R"({"url": {"host": ["h"], "query": [{"key": "q", "value": "{{term}} x"}, {"key": "{{k}}", "value": "{a}"}, {"key": "bad", "value": "{{a b}}"}]}})"),
                    "https://h?q={{term}} x&{{k}}={a}&bad={{a b}}", std::nullopt, std::nullopt},
        // newman sent "/q-differ?a=LIST" for a raw text saying "?a=RAW": the list is what goes out.
        RequestCase{"QueryListWinsOverRawText",
                    collectionWith(R"({"url": {"raw": "http://h/p?a=RAW#top", "host": ["h"], "path": ["p"], "query": [{"key": "a", "value": "LIST"}, {"key": "b", "value": "2"}]}})"),
                    "http://h/p?a=LIST&b=2#top", std::nullopt, std::nullopt},
        // newman sent "/q-noquery" for "?a=1" in the text without a list, "/q-disabled?a=1" with "b" disabled,
        // "/q-null-value?a" for a null value, and "c=a+b&d=%20" as typed.
        RequestCase{"RawQueryWithoutList_IsNotSent",
                    collectionWith(R"({"url": {"raw": "http://h/p?a=1", "host": ["h"], "path": ["p"]}})"),
                    "http://h/p", std::nullopt, std::nullopt},
        RequestCase{"QueryRowsAsNewmanWritesThem",
                    collectionWith(R"({"url": {"raw": "{{base}}/p?x", "host": ["{{base}}"], "path": ["p"], "query": [{"key": "a", "value": null}, {"key": "off", "value": "1", "disabled": true}, {"key": "c", "value": "a+b"}, {"key": "d", "value": "%20"}, {"key": "k=&#", "value": "v=&#"}, {"value": "nameless"}]}})"),
                    "{{base}}/p?a&c=a+b&d=%20&k%3D%26%23=v=%26%23&=nameless", std::nullopt, std::nullopt},
        RequestCase{"RawOnlyUrl_KeptAsWritten",
                    collectionWith(R"({"url": {"raw": "{{base}}/p?a=1&b"}})"),
                    "{{base}}/p?a=1&b", std::nullopt, std::nullopt},
        RequestCase{"UrlEncodedPlaceholdersKept",
                    collectionWith(R"({"body": {"mode": "urlencoded", "urlencoded": [{"key": "token", "value": "{{t}}"}, {"key": "a b", "value": "{{x}}&"}]}})"),
                    "", "token={{t}}&a%20b={{x}}%26", "form-urlencoded"},
        RequestCase{"FormDataFileValueListOfPaths",
                    collectionWith(R"({"body": {"mode": "formdata", "formdata": [{"key": "files", "type": "file", "value": ["/a.png", "/b.png"]}, {"key": "n", "value": "v"}]}})"),
                    "", "files: [File] [/a.png, /b.png]\nn: v", "multipart-form"},
        // A number beyond the range of a double is read as its text where the import uses it, and fails
        // nothing where it does not (a saved example, a collection variable).
        RequestCase{"OutOfRangeNumbers_ReadAsTheirText",
                    collectionWith(R"({"url": {"host": ["h"], "path": ["v", 1e400, -2.5E+999, 1e-400]}})",
                                   R"("variable": [{"key": "big", "value": 1e400}], )"),
                    "https://h/v/1e400/-2.5E+999/0.0", std::nullopt, std::nullopt},
        RequestCase{"OutOfRangeNumberInSavedExample_Ignored",
                    R"({"info": {"name": "C"}, "item": [{"name": "R", "request": {"url": "u"}, "response": [{"code": 200, "body": "x", "x": [1e400, {"y": -1E309}], "s": "1e400 \" 1e400"}]}]})",
                    "u", std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

// Two older shapes are accepted beside the usual ones: auth fields as members of an object instead
// of a list of key and value pairs, and exec as one string instead of a list of lines.
TEST(PostmanParserTest, SchemaTwoZeroAuthObjectsAndStringExec_AreRead) {
    TempDir dir;
    const std::string json = collectionWith(R"({"auth": {"type": "bearer", "bearer": {"token": "abc"}}})",
                                            R"j("event": [{"listen": "test", "script": {"exec": "pm.expect(1)"}}], )j");
    const ParsedData data = PostmanParser().parse(dir.write("c.json", json).string());
    ASSERT_EQ(data.requests.size(), 1U);
    EXPECT_TRUE(data.requests[0].headers.empty());
    EXPECT_EQ(data.requests[0].auth, AuthSetting::bearer("abc"));
    EXPECT_TRUE(data.requests[0].scripts.empty());
    EXPECT_EQ(data.scripts, (std::vector<ParsedScript>{{"test", "pm.expect(1)"}}));
}

// The sidebar orders folders by their stored place; the file's order is the user's, not the names'.
TEST(PostmanParserTest, FoldersKeepTheFilesOrderAmongTheirSiblings) {
    TempDir dir;
    const std::string json = R"({"info": {"name": "C"}, "item": [
        {"name": "Zeta", "item": [{"name": "Z2", "item": []}, {"name": "r", "request": "u"}, {"name": "Z1", "item": []}]},
        {"name": "loose", "request": "u"},
        {"name": "Alpha", "item": []}]})";
    const ParsedData data = PostmanParser().parse(dir.write("c.json", json).string());
    // Folders are numbered among the folders beside them: Zeta 0 and Alpha 1, although the request
    // loose stands between them, and likewise Z2 0 and Z1 1 around r. The map is keyed by name
    // because the parsed list is not in the file's order, so the names used here have to be
    // unique.
    std::map<std::string, int> order;
    for (const ParsedFolder& folder : data.folders) {
        order[folder.name] = folder.sortOrder;
    }
    EXPECT_EQ(order, (std::map<std::string, int>{{"Zeta", 0}, {"Alpha", 1}, {"Z2", 0}, {"Z1", 1}}));
}

TEST(PostmanParserTest, RequestAsStringAndHeadersAsOneText_AreRead) {
    TempDir dir;
    const std::string json = R"({"info": {"name": "C"}, "item": [
        {"name": "Short", "request": "https://api.test/{{v}}"},
        {"name": "Lines", "request": {"method": "post", "url": "/x",
         "header": "Accept: application/json\nX-Trace: a:b\r\n// X-Off: 1\n\n: no key\nBare"}}]})";
    const ParsedData data = PostmanParser().parse(dir.write("c.json", json).string());
    ASSERT_EQ(data.requests.size(), 2U);
    EXPECT_EQ(data.requests[0].method, "GET");
    EXPECT_EQ(data.requests[0].url, "https://api.test/{{v}}");
    // Each line is split at its first colon, so X-Trace gets a:b, and the carriage return is
    // removed. A leading // marks the header as disabled. The blank line and the one without a
    // name are dropped without a warning, while Bare becomes a header with an empty value.
    const std::vector<ParsedHeader> headers = {
        {"Accept", "application/json", true}, {"X-Trace", "a:b", true}, {"X-Off", "1", false}, {"Bare", "", true}};
    EXPECT_EQ(data.requests[1].headers, headers);
    EXPECT_TRUE(data.issues.empty());
}

// One body the parser cannot read costs only that body: the request and every other request still
// arrive, with a warning naming the request.
TEST(PostmanParserTest, UnreadableBody_RequestImportedWithoutItAndWarned) {
    TempDir dir;
    const std::string json = R"({"info": {"name": "C"}, "item": [
        {"name": "Odd", "request": {"method": "POST", "url": "/odd", "body": {"mode": "raw", "raw": {"not": "text"}}}},
        {"name": "Fine", "request": {"method": "POST", "url": "/fine", "body": {"mode": "raw", "raw": "ok"}}}]})";
    const ParsedData data = PostmanParser().parse(dir.write("c.json", json).string());
    ASSERT_EQ(data.requests.size(), 2U);
    EXPECT_EQ(data.requests[0].url, "/odd");
    // Body and body type are dropped together, so no type is left describing a body that is
    // absent.
    EXPECT_FALSE(data.requests[0].body.has_value());
    EXPECT_FALSE(data.requests[0].bodyType.has_value());
    EXPECT_EQ(data.requests[1].body, "ok");
    ASSERT_EQ(data.issues.size(), 1U);
    EXPECT_EQ(data.issues[0].severity, ImportIssueSeverity::warning);
    // Only the start is compared, since the detail after "Type error" comes from the failed read.
    EXPECT_EQ(data.issues[0].message.rfind("The body of request \"Odd\" could not be read; the request was imported "
                                           "without a body (Type error: ",
                                           0),
              0U)
        << data.issues[0].message;
}

// Collection and folder events stay with their owners, kept as written like a request's; a request keeps only its own
// events. An empty one is warned about once, for its owner, not once per request inside it.
TEST(PostmanParserTest, CollectionAndFolderEvents_StayWithTheirOwners) {
    TempDir dir;
    const std::string json = R"j({"info": {"name": "C"},
        "event": [{"listen": "prerequest", "script": {"exec": [""]}},
                  {"listen": "test", "script": {"exec": ["pm.expect(1)"]}}],
        "item": [{"name": "A", "request": "/a"}, {"name": "B", "request": "/b",
                  "event": [{"listen": "test", "script": {"exec": ["pm.expect(2)"]}}]},
                 {"name": "F", "event": [{"listen": "prerequest", "script": {"exec": "pm.expect(3)"}},
                                         {"listen": "test", "script": {"exec": []}}],
                  "item": [{"name": "C", "request": "/c"}]}]})j";
    const ParsedData data = PostmanParser().parse(dir.write("c.json", json).string());
    // The parser reports nothing about empty scripts; the warning comes later, from the converter.
    EXPECT_TRUE(data.issues.empty());
    // exec [""] is one empty line and gives a script with empty code, whereas the folder's exec []
    // gives no script at all, so it is missing from the folder's list and brings no warning.
    EXPECT_EQ(data.scripts, (std::vector<ParsedScript>{{"pre-request", ""}, {"test", "pm.expect(1)"}}));
    ASSERT_EQ(data.folders.size(), 1U);
    EXPECT_EQ(data.folders[0].scripts, (std::vector<ParsedScript>{{"pre-request", "pm.expect(3)"}}));
    ASSERT_EQ(data.requests.size(), 2U);
    EXPECT_TRUE(data.requests[0].scripts.empty());
    EXPECT_EQ(data.requests[1].scripts, (std::vector<ParsedScript>{{"test", "pm.expect(2)"}}));
    EXPECT_TRUE(data.folders[0].requests.at(0).scripts.empty());

    const ImportResult result = DefaultImportConverter().convert(data, "ws");
    // The converter is where the empty script is dropped, leaving a single warning that names the
    // collection as its owner.
    EXPECT_EQ(result.issues, (std::vector<ImportIssue>{
                                 ImportIssue::warning("Empty pre-request script in collection \"C\", skipping")}));
    ASSERT_EQ(result.collections.size(), 1U);
    const ImportedCollection& collection = result.collections[0];
    // Two scripts remain, the collection's test script and the folder's pre-request script. The
    // one belonging to request B is not in this list.
    ASSERT_EQ(collection.scripts.size(), 2U);
    // Ownership is expressed by which id is set: the collection's id here, the folder's id below,
    // and an empty requestId in both.
    EXPECT_EQ(collection.scripts[0].collectionId, collection.collection.id);
    EXPECT_EQ(collection.scripts[0].code, "pm.expect(1)");
    EXPECT_EQ(collection.scripts[1].folderId, collection.folders.at(0).id);
    EXPECT_EQ(collection.scripts[1].code, "pm.expect(3)");
    for (const Script& script : collection.scripts) {
        EXPECT_TRUE(script.requestId.empty()) << script.code;
    }
}

// Missing names get fixed texts, a missing method becomes GET, and a given method is turned into
// upper case, so patch is read as PATCH.
TEST(PostmanParserTest, Defaults_ForMissingNamesAndMethod) {
    TempDir dir;
    const ParsedData data = PostmanParser().parse(
        dir.write("c.json", R"({"info": {}, "item": [{"request": {"method": "patch"}}, {"item": [{"request": {}}]}]})")
            .string());
    EXPECT_EQ(data.name, "Untitled Collection");
    EXPECT_EQ(data.requests[0].name, "Untitled");
    EXPECT_EQ(data.requests[0].method, "PATCH");
    ASSERT_EQ(data.folders.size(), 1U);
    EXPECT_EQ(data.folders[0].name, "Untitled Folder");
    EXPECT_EQ(data.folders[0].requests[0].method, "GET");
}

struct FailureCase {
    const char* name;
    std::string content;
    // The message is matched from its start only, so cases may leave out the detail that follows.
    std::string messageStart;
};

class PostmanParseFailureTest : public ::testing::TestWithParam<FailureCase> {};

// message() carries the bare reason and path() the file, while what() joins the two with a fixed
// prefix. Callers that show the path themselves can use message() without repeating it.
TEST_P(PostmanParseFailureTest, Parse_ThrowsImportParseExceptionWithPath) {
    TempDir dir;
    const std::string path = dir.write("bad.json", GetParam().content).string();
    try {
        PostmanParser().parse(path);
        FAIL() << "no exception";
    } catch (const ImportParseException& e) {
        EXPECT_EQ(e.message().rfind(GetParam().messageStart, 0), 0U) << e.message();
        EXPECT_EQ(e.path(), path);
        EXPECT_EQ(std::string(e.what()), "ImportParseException: " + e.message() + " (path: " + path + ")");
    }
}

// "Invalid JSON" is kept for syntax errors; other refusals start with "Failed to parse file". In
// NotUtf8 the lead byte C3 needs a continuation byte but meets 28, an opening parenthesis. A
// million brackets run into the limit of 512 levels and end in an ordinary exception. Unrecognized
// is valid JSON with info but no item, and values but no name, so it fits neither kind of file.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PostmanParseFailureTest,
    ::testing::Values(FailureCase{"SyntaxError", "{\"info\": ", "Invalid JSON: "},
                      FailureCase{"TopLevelArray", "[1, 2]", "Failed to parse file: "},
                      FailureCase{"NotUtf8", std::string("{\"name\": \"\xC3\x28\", \"values\": []}"),
                                  "Failed to parse file: File is not valid UTF-8 text"},
                      FailureCase{"NestedAMillionLevels", std::string(1000000, '[') + std::string(1000000, ']'),
                                  "Failed to parse file: JSON is nested deeper than 512 levels"},
                      FailureCase{
                          "Unrecognized", R"({"info": {}, "values": []})",
                          "Unrecognized Postman file format. Expected a collection (with \"info\" and \"item\") or "
                          "environment (with \"name\" and \"values\")."}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

struct SyntaxCase {
    const char* name;
    std::string content;
    ImportParseException::JsonSyntaxError expected;
};

class PostmanSyntaxErrorTest : public ::testing::TestWithParam<SyntaxCase> {};

// The place is where a reader of the file would look: lines counted from 1, the column within that line.
TEST_P(PostmanSyntaxErrorTest, Parse_GivesTheLineColumnAndTheReadersDetail) {
    TempDir dir;
    const std::string path = dir.write("bad.json", GetParam().content).string();
    try {
        PostmanParser().parse(path);
        FAIL() << "no exception";
    } catch (const ImportParseException& e) {
        // An assertion that stops the test here, because the lines below dereference the optional.
        ASSERT_TRUE(e.jsonSyntaxError().has_value()) << e.message();
        EXPECT_EQ(e.jsonSyntaxError()->line, GetParam().expected.line);
        EXPECT_EQ(e.jsonSyntaxError()->column, GetParam().expected.column);
        EXPECT_EQ(e.jsonSyntaxError()->detail, GetParam().expected.detail);
        EXPECT_EQ(e.message(), "Invalid JSON: line " + std::to_string(GetParam().expected.line) + ", column " +
                                   std::to_string(GetParam().expected.column) + ": " + GetParam().expected.detail);
    }
}

// Columns count from 1 in their own line. In {"info": x} the brace is column 1, the quoted name
// takes 2 to 7, the colon 8 and the space 9, so x is at 10. In the second case the stray comma
// follows two spaces, the name, the colon, a space and the bracket, which puts it at 12. A text
// cut short reports the column after its last character: 9 characters give 10.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PostmanSyntaxErrorTest,
    ::testing::Values(
        SyntaxCase{"FirstLine", "{\"info\": x}", {1, 10, "syntax error while parsing value - invalid literal; last read: '\"info\": x'"}},
        SyntaxCase{"ThirdLine",
                   "{\n  \"info\": {},\n  \"item\": [,]\n}",
                   {3, 12, "syntax error while parsing value - unexpected ','; expected '[', '{', or a literal"}},
        SyntaxCase{"CutShort", "{\"info\": ", {1, 10, "syntax error while parsing value - unexpected end of input; "
                                                     "expected '[', '{', or a literal"}}),
    [](const ::testing::TestParamInfo<SyntaxCase>& info) { return std::string(info.param.name); });

// The parser itself throws for a missing file, unlike ImportService, which returns an issue. The
// path is kept out of message() and is read from path().
TEST(PostmanParserTest, MissingFile_ThrowsFileNotFound) {
    try {
        PostmanParser().parse("/nonexistent/vantiro/c.json");
        FAIL() << "no exception";
    } catch (const ImportParseException& e) {
        EXPECT_EQ(e.message(), "File not found");
        EXPECT_EQ(e.path(), "/nonexistent/vantiro/c.json");
    }
}

// A wrong type in one of these members stops the whole parse, whereas an unreadable request body
// costs only that body. The parameter is the JSON text itself.
class PostmanTypeErrorTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PostmanTypeErrorTest, MemberOfWrongType_ThrowsTypeError) {
    TempDir dir;
    EXPECT_THROW(PostmanParser().parse(dir.write("c.json", GetParam()).string()), ImportTypeError);
}

// The texts cover names, item, event and variable lists, the method, headers, and an environment's
// enabled and value members. A number as an environment value is refused here, not converted to
// text.
INSTANTIATE_TEST_SUITE_P(Members, PostmanTypeErrorTest,
                         ::testing::Values(R"({"info": {"name": 3}, "item": []})", R"({"info": {}, "item": [5]})",
                                           R"({"info": {}, "item": [{"name": "f", "item": {}}]})",
                                           R"({"info": {}, "item": [{"name": "f", "event": {}, "item": []}]})",
                                           R"({"info": {}, "item": [], "event": [{"listen": "test", "script": 1}]})",
                                           R"({"info": {}, "item": [], "variable": [1]})",
                                           collectionWith(R"({"method": 1})"),
                                           collectionWith(R"({"header": [{"key": 1}]})"),
                                           collectionWith(R"({"header": ["x"]})"),
                                           R"({"name": "e", "values": [{"key": "a", "enabled": "yes"}]})",
                                           R"({"name": "e", "values": [{"key": "a", "value": 1}]})"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // The wrapping of collectionWith() is the same in every case; the request inside it tells
                             // them apart.
                             const std::string wrapping = test_support::paramName(collectionWith("x"));
                             // Cuts the placeholder x off the end of the name, leaving the part
                             // that is common to the cases built by collectionWith().
                             const std::string prefix = wrapping.substr(0, wrapping.size() - 1);
                             const std::string name = test_support::paramName(info.param);
                             // A name with the common start gets Request_ in its place, which
                             // keeps it short and still different from its neighbours; other names
                             // are used unchanged.
                             return name.rfind(prefix, 0) == 0 ? "Request_" + name.substr(prefix.size()) : name;
                         });

// Every Postman auth type, at request level; the folder and collection read the same objects.
struct PostmanAuthCase {
    const char* name;
    std::string auth;
    std::optional<AuthSetting> expected;
    // Compared as a complete list, so an empty one demands that the auth type is read without a
    // warning.
    std::vector<std::string> warnings;
};

// The expected result of the OAuth2Password case. Postman's password_credentials becomes the
// password grant and accessTokenUrl becomes tokenUrl. Fields not set here keep their defaults, so
// the comparison also fails if the parser fills in something more. The placeholder in clientSecret
// has to pass through unresolved.
OAuth2Settings postmanOAuth2() {
    OAuth2Settings o;
    o.grant = OAuth2Grant::password;
    o.tokenUrl = "https://id/token";
    o.clientId = "app";
    o.clientSecret = "{{secret}}";
    o.scope = "read";
    o.username = "ann";
    o.password = "pw";
    o.clientAuth = OAuth2ClientAuth::body;
    return o;
}

class PostmanAuthTest : public ::testing::TestWithParam<PostmanAuthCase> {};

TEST_P(PostmanAuthTest, MapsToTheSetting) {
    TempDir dir;
    const ParsedData data = PostmanParser().parse(
        dir.write("c.json", collectionWith(R"({"url": "u", "auth": )" + GetParam().auth + "}")).string());
    ASSERT_EQ(data.requests.size(), 1U);
    EXPECT_EQ(data.requests[0].auth, GetParam().expected);
    EXPECT_TRUE(data.requests[0].headers.empty());
    std::vector<std::string> warnings;
    for (const ImportIssue& issue : data.issues) {
        warnings.push_back(issue.message);
    }
    EXPECT_EQ(warnings, GetParam().warnings);
}

// Starts with the quote that closes the type name, so a case writes the opening part and the name,
// such as ntlm, and appends this text.
const std::string kUnsupported = "\" is not fully supported during import. The request was imported without "
                                 "authentication headers.";

// Fields are found by key, not by position: Basic lists the password first and still gives u and
// p. An API key without a placement goes into the header, and the digest realm is ignored.
// Unsupported types and the implicit OAuth 2 grant give none(), the same setting as noauth,
// together with one warning, and this also holds when the type's own list is empty or missing.
INSTANTIATE_TEST_SUITE_P(
    EveryType, PostmanAuthTest,
    ::testing::Values(
        PostmanAuthCase{"Inherit", R"({"type": "inherit"})", AuthSetting::inherit(), {}},
        PostmanAuthCase{"NoAuth", R"({"type": "noauth"})", AuthSetting::none(), {}},
        PostmanAuthCase{"Bearer", R"({"type": "bearer", "bearer": [{"key": "token", "value": "t"}]})",
                        AuthSetting::bearer("t"), {}},
        PostmanAuthCase{"Basic", R"({"type": "basic", "basic": [{"key": "password", "value": "p"}, {"key": "username", "value": "u"}]})",
                        AuthSetting::basic("u", "p"), {}},
        PostmanAuthCase{"ApiKeyHeaderByDefault", R"({"type": "apikey", "apikey": [{"key": "key", "value": "K"}, {"key": "value", "value": "V"}]})",
                        AuthSetting::apiKey("K", "V", ApiKeyPlacement::header), {}},
        PostmanAuthCase{"Digest", R"({"type": "digest", "digest": [{"key": "username", "value": "u"}, {"key": "password", "value": "p"}, {"key": "realm", "value": "r"}]})",
                        AuthSetting::digest("u", "p"), {}},
        PostmanAuthCase{"AwsV4", R"({"type": "awsv4", "awsv4": [{"key": "accessKey", "value": "AK"}, {"key": "secretKey", "value": "SK"}, {"key": "region", "value": "eu-west-1"}, {"key": "service", "value": "s3"}, {"key": "sessionToken", "value": "ST"}]})",
                        AuthSetting::awsSigV4("AK", "SK", "eu-west-1", "s3", "ST"), {}},
        PostmanAuthCase{"OAuth2Password", R"({"type": "oauth2", "oauth2": [{"key": "grant_type", "value": "password_credentials"}, {"key": "accessTokenUrl", "value": "https://id/token"}, {"key": "clientId", "value": "app"}, {"key": "clientSecret", "value": "{{secret}}"}, {"key": "scope", "value": "read"}, {"key": "username", "value": "ann"}, {"key": "password", "value": "pw"}, {"key": "client_authentication", "value": "body"}]})",
                        AuthSetting::oauth2Setting(postmanOAuth2()), {}},
        PostmanAuthCase{"OAuth2Implicit", R"({"type": "oauth2", "oauth2": [{"key": "grant_type", "value": "implicit"}]})",
                        AuthSetting::none(), {"Auth type \"oauth2 implicit" + kUnsupported}},
        PostmanAuthCase{"Ntlm", R"({"type": "ntlm", "ntlm": []})", AuthSetting::none(), {"Auth type \"ntlm" + kUnsupported}},
        PostmanAuthCase{"Hawk", R"({"type": "hawk"})", AuthSetting::none(), {"Auth type \"hawk" + kUnsupported}},
        PostmanAuthCase{"OAuth1", R"({"type": "oauth1"})", AuthSetting::none(), {"Auth type \"oauth1" + kUnsupported}},
        PostmanAuthCase{"EdgeGrid", R"({"type": "edgegrid"})", AuthSetting::none(), {"Auth type \"edgegrid" + kUnsupported}}),
    [](const auto& info) { return std::string(info.param.name); });

// An auth object on a folder stays there, like one on the collection. Folder G states none and
// gets nullopt, and F's bearer spreads neither to it nor up to the collection.
TEST(PostmanParserTest, FolderAuth_IsTheFoldersSetting) {
    TempDir dir;
    const ParsedData data = PostmanParser().parse(
        dir.write("c.json", R"({"info": {"name": "C"}, "item": [{"name": "F", "auth": {"type": "bearer", "bearer": [{"key": "token", "value": "f"}]}, "item": [{"name": "R", "request": {"url": "u"}}]}, {"name": "G", "item": [{"name": "S", "request": {"url": "u"}}]}]})")
            .string());
    ASSERT_EQ(data.folders.size(), 2U);
    EXPECT_EQ(data.folders[0].auth, AuthSetting::bearer("f"));
    EXPECT_EQ(data.folders[1].auth, std::nullopt);
    EXPECT_EQ(data.auth, std::nullopt);
}

} // namespace
} // namespace vantiro
