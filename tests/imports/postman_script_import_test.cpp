/*
 * Builds a small Postman collection in memory for each row of scripts, writes it to a temporary
 * file and parses it, then converts the parsed data. The script text is compared after both
 * stages, so a change made by either the parser or the converter shows up. Scripts sit at
 * collection, folder and request level, and the rows at the end supply the text that passes
 * through all of them.
 */
#include "import_test_support.h"
#include "imports/core/default_import_converter.h"
#include "imports/sources/postman/postman_parser.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vantiro {
namespace {

using testing::TempDir;

// The name becomes the suffix of the generated test's name, so GoogleTest needs it to be unique
// among the rows and free of spaces and punctuation.
struct KeptScriptCase {
    const char* name;
    // The script's lines as the collection file lists them in "exec".
    std::vector<std::string> lines;
};

class PostmanScriptImportTest : public ::testing::TestWithParam<KeptScriptCase> {};

// Imported Postman scripts are stored exactly as the file holds them (lines joined with line breaks), whatever
// they contain: the runtime runs Postman's own API, so nothing is rewritten, not even text inside string literals.
TEST_P(PostmanScriptImportTest, ScriptsAreStoredByteForByte) {
    const std::vector<std::string>& lines = GetParam().lines;
    std::string code;
    // The break goes before every line but the first, so none is added at the end. The lines
    // "a\r", "" and "b" give "a\r\n\nb": the carriage return stays and the empty line still
    // counts.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        code += (i > 0 ? "\n" : "") + lines[i];
    }
    // The two events cover both shapes of "exec": a list of lines here, one ready-joined string in
    // the next. Both must come out as the same code.
    const nlohmann::json event = {{"listen", "prerequest"}, {"script", {{"exec", lines}}}};
    const nlohmann::json test = {{"listen", "test"}, {"script", {{"exec", code}}}};
    using nlohmann::json;
    json request = {{"name", "R"}, {"request", "/r"}, {"event", json::array({event, test})}};
    // json::array keeps a one-element list an array; plain braces around a single value can be
    // taken as that value itself.
    json folder = {{"name", "F"}, {"event", json::array({test})}, {"item", json::array({request})}};
    json collection = {{"info", {{"name", "C"}}}, {"event", json::array({event, test})}, {"item", json::array({folder})}};
    TempDir dir;
    const ParsedData data = PostmanParser().parse(dir.write("c.json", collection.dump()).string());
    // Order matters in this comparison, and the file's "prerequest" is expected back as
    // "pre-request".
    const std::vector<ParsedScript> both{{"pre-request", code}, {"test", code}};
    EXPECT_EQ(data.scripts, both);
    // ASSERT rather than EXPECT, because the lines below index element 0 and must not run on an
    // empty list.
    ASSERT_EQ(data.folders.size(), 1U);
    EXPECT_EQ(data.folders[0].scripts, (std::vector<ParsedScript>{{"test", code}}));
    ASSERT_EQ(data.folders[0].requests.size(), 1U);
    EXPECT_EQ(data.folders[0].requests[0].scripts, both);

    const ImportResult result = DefaultImportConverter().convert(data, "ws");
    ASSERT_EQ(result.collections.size(), 1U);
    for (const Script& script : result.collections[0].scripts) {
        EXPECT_EQ(script.code, code);
    }
    // The request was nested in folder F, yet after conversion it is expected directly in the
    // collection's own request list.
    ASSERT_EQ(result.collections[0].requests.size(), 1U);
    for (const Script& script : result.collections[0].requests[0].scripts) {
        EXPECT_EQ(script.code, code);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PostmanScriptImportTest,
    ::testing::Values(
        KeptScriptCase{"PlainCode", {"const a = 1;", "console.log(a);"}},
        KeptScriptCase{"TestWithFunction", {"pm.test(\"ok\", function () {", "  x();", "});"}},
        KeptScriptCase{"AsyncTestKeepsDone", {"pm.test('later', function (done) {", "  setTimeout(done, 0);", "});"}},
        KeptScriptCase{"StatusAssertion", {"pm.response.to.have.status(404);"}},
        KeptScriptCase{"NamesInsideStrings", {"pm.test('[pm.response.code] is 200', () => {});"}},
        KeptScriptCase{"ResponseTextAndJson", {"const t = pm.response.text(), j = pm.response.json( reviver );"}},
        KeptScriptCase{"EveryVariableScope",
                       {"pm.environment.set ('t', v);pm.globals.get(c);pm.collectionVariables.set(d, 1);",
                        "pm.variables.get(g);"}},
        KeptScriptCase{"HeadersAsAList", {"pm.expect(pm.response.headers.get('a'))"}},
        KeptScriptCase{"HeaderAddWithExpression",
                       {"pm.request.headers.add({", "  key: 'Authorization',", "  value: 'Bearer ' + t", "});"}},
        KeptScriptCase{"UnclosedCall", {"pm.request.headers.add({key: k"}},
        KeptScriptCase{"SendRequest", {"pm.sendRequest(url, function (err, res) {});"}},
        KeptScriptCase{"CarriageReturnsAndTrailingSpace", {"var a = 1;\r", "  \t", "", "/* é ✓ */  "}},
        KeptScriptCase{"EvalOfAStoredLibrary", {"eval(pm.collectionVariables.get(\"lib\"));"}}),
    [](const ::testing::TestParamInfo<KeptScriptCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantiro
