/*
 * Sends request bodies in three source formats through their parser and the default converter,
 * then compares the stored body type and body text. Each table case holds a small input, which
 * importOne() turns into one converted request. Expected forms, GraphQL bodies and file bodies are
 * written with BodyContent, so the cases state fields and paths and leave the storage format to
 * that class. The two tests at the end look at parser results directly, without the converter.
 */
#include "domain/entities/body_content.h"
#include "imports/core/default_import_converter.h"
#include "imports/sources/bruno/bru_file_parser.h"
#include "imports/sources/bruno/bruno_yaml_parser.h"
#include "imports/sources/postman/postman_parser.h"
#include "import_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace vantiro {
namespace {

using vantiro::testing::TempDir;

// Chooses the parser in importOne() and with it the form the case text must have.
enum class Source { postman, bru, yaml };

struct BodyImportCase {
    const char* name;
    Source source;
    // Postman: the request object; .bru and YAML: the whole file.
    std::string text;
    BodyType expectedType;
    // The exact text stored in the request version. For forms, GraphQL and files it is what the
    // BodyContent writers produce, so row order and enabled flags count too.
    std::optional<std::string> expectedBody;
};

// The body one request of the given source converts to.
RequestVersion importOne(const BodyImportCase& c) {
    // The .bru and YAML parsers return a single request, so it needs a collection around it before
    // conversion. For Postman the whole value is replaced by the parser's own result.
    ParsedData data;
    data.name = "C";
    if (c.source == Source::postman) {
        // The Postman parser reads a file, so the request object is wrapped as the one item "R" of
        // a collection and written to a temporary directory that lives until parsing is done.
        TempDir dir;
        data = PostmanParser().parse(
            dir.write("c.json", R"({"info": {"name": "C"}, "item": [{"name": "R", "request": )" + c.text + "}]}")
                .string());
    } else if (c.source == Source::bru) {
        data.requests.push_back(BruFileParser::parseRequest(c.text));
    } else {
        data.requests.push_back(BrunoYamlParser::parseRequest(c.text));
    }
    const ImportResult result = DefaultImportConverter().convert(data, "w");
    // at() throws when the conversion gave no collection or no request, so such a case fails with
    // an exception instead of reading past the end of a vector.
    return result.collections.at(0).requests.at(0).version;
}

class BodyImportTest : public ::testing::TestWithParam<BodyImportCase> {};

TEST_P(BodyImportTest, StoresTheKindAndItsContent) {
    const RequestVersion version = importOne(GetParam());
    EXPECT_EQ(toValue(version.bodyType), toValue(GetParam().expectedType));
    EXPECT_EQ(version.body, GetParam().expectedBody);
}

using T = FormField::Type;

// Rows list key, value, enabled, type and content type, in that order.
std::string form(const std::vector<FormField>& rows) {
    return BodyContent::writeFields(rows);
}

// The text argument is inserted as JSON, so it must bring its own quotes and escapes: "\"hi\"" in
// C++ terms gives the body hi. The language argument is what tells JSON and XML from plain text.
std::string raw(const std::string& language, const std::string& text) {
    return R"({"method": "POST", "url": "u", "body": {"mode": "raw", "raw": )" + text +
           R"(, "options": {"raw": {"language": ")" + language + R"("}}}})";
}

// Puts the given blocks after a minimal meta and post block. The post block has no body entry, so
// the type comes from the name of the body block alone.
std::string bru(const std::string& blocks) {
    return "meta {\n  name: R\n  type: http\n}\n\npost {\n  url: u\n}\n\n" + blocks;
}

// The body lines must be indented by four spaces, because they sit below "body:", which itself is
// indented by two. With less they would fall outside the body.
std::string yaml(const std::string& body) {
    return "info:\n  name: R\n  type: http\nhttp:\n  method: POST\n  url: u\n  body:\n" + body;
}

// Raw HTML and JavaScript have no type of their own here and become text. A form file whose src is
// a list turns into one row per path: "many" with /a.png and /b.png gives two rows with the same
// key, both disabled like their source. A null src keeps its row with an empty path. GraphQL
// variables stay as typed, line breaks included; null becomes the text "null", while absent
// variables become an empty text. The JavaScript case uses a named raw string delimiter because
// its content contains the sequence that ends a plain one.
INSTANTIATE_TEST_SUITE_P(
    Postman, BodyImportTest,
    ::testing::Values(
        BodyImportCase{"RawJson", Source::postman, raw("json", R"("{\"a\": 1}")"), BodyType::json, "{\"a\": 1}"},
        BodyImportCase{"RawXml", Source::postman, raw("xml", R"("<a/>")"), BodyType::xml, "<a/>"},
        BodyImportCase{"RawHtmlIsText", Source::postman, raw("html", R"("<p>")"), BodyType::text, "<p>"},
        BodyImportCase{"RawJavascriptIsText", Source::postman, raw("javascript", R"j("x()")j"), BodyType::text, "x()"},
        BodyImportCase{"RawTextIsText", Source::postman, raw("text", R"("hi")"), BodyType::text, "hi"},
        BodyImportCase{"UrlEncodedKeepsDisabledRows", Source::postman,
                       R"({"method": "POST", "url": "u", "body": {"mode": "urlencoded", "urlencoded": [
                           {"key": "a", "value": "{{x}}"}, {"key": "b", "value": "2", "disabled": true}]}})",
                       BodyType::formUrlEncoded,
                       form({{"a", "{{x}}", true, T::text, std::nullopt}, {"b", "2", false, T::text, std::nullopt}})},
        BodyImportCase{"FormDataFilesTextsAndAPathList", Source::postman,
                       R"({"method": "POST", "url": "u", "body": {"mode": "formdata", "formdata": [
                           {"key": "n", "value": "v", "contentType": "text/plain"},
                           {"key": "f", "type": "file", "src": "/tmp/a.png"},
                           {"key": "many", "type": "file", "src": ["/a.png", "/b.png"], "disabled": true},
                           {"key": "none", "type": "file", "src": null}]}})",
                       BodyType::multipartForm,
                       form({{"n", "v", true, T::text, "text/plain"},
                             {"f", "/tmp/a.png", true, T::file, std::nullopt},
                             {"many", "/a.png", false, T::file, std::nullopt},
                             {"many", "/b.png", false, T::file, std::nullopt},
                             {"none", "", true, T::file, std::nullopt}})},
        BodyImportCase{"GraphqlVariablesAsTyped", Source::postman,
                       R"({"method": "POST", "url": "u", "body": {"mode": "graphql", "graphql":
                           {"query": "{ a }", "variables": "{\n  \"id\": 1\n}"}}})",
                       BodyType::graphql, BodyContent::writeGraphql({"{ a }", "{\n  \"id\": 1\n}"})},
        // newman sends a null as "variables":null, and absent or empty variables not at all.
        BodyImportCase{"GraphqlNullVariablesSentAsNull", Source::postman,
                       R"({"method": "POST", "url": "u", "body": {"mode": "graphql", "graphql":
                           {"query": "{ a }", "variables": null}}})",
                       BodyType::graphql, BodyContent::writeGraphql({"{ a }", "null"})},
        BodyImportCase{"GraphqlWithoutVariables", Source::postman,
                       R"({"method": "POST", "url": "u", "body": {"mode": "graphql", "graphql": {"query": "{ a }"}}})",
                       BodyType::graphql, BodyContent::writeGraphql({"{ a }", ""})},
        BodyImportCase{"File", Source::postman,
                       R"({"method": "PUT", "url": "u", "body": {"mode": "file", "file": {"src": "/data.bin"}}})",
                       BodyType::binary, BodyContent::writeBinary({"/data.bin"})}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Bru, BodyImportTest,
    ::testing::Values(
        BodyImportCase{"Text", Source::bru, bru("body:text {\n  plain {{x}}\n}\n"), BodyType::text, "  plain {{x}}"},
        BodyImportCase{"Xml", Source::bru, bru("body:xml {\n  <a>\n    <b/>\n  </a>\n}\n"), BodyType::xml,
                       "  <a>\n    <b/>\n  </a>"},
        BodyImportCase{"UrlEncodedWithDisabledRow", Source::bru,
                       bru("body:form-urlencoded {\n  grant_type: password\n  ~scope: read write\n}\n"),
                       BodyType::formUrlEncoded,
                       form({{"grant_type", "password", true, T::text, std::nullopt},
                             {"scope", "read write", false, T::text, std::nullopt}})},
        BodyImportCase{"MultipartFilesAndContentType", Source::bru,
                       bru("body:multipart-form {\n  file: @file(path/to/file.jpg)\n  ~two: @file(a.txt|b.txt)\n"
                           "  typed: @file(c.json) @contentType(application/json)\n  note: hi\n}\n"),
                       BodyType::multipartForm,
                       form({{"file", "path/to/file.jpg", true, T::file, std::nullopt},
                             {"two", "a.txt", false, T::file, std::nullopt},
                             {"two", "b.txt", false, T::file, std::nullopt},
                             {"typed", "c.json", true, T::file, "application/json"},
                             {"note", "hi", true, T::text, std::nullopt}})},
        BodyImportCase{"OlderMultipartBlockName", Source::bru, bru("body:multipart {\n  f: @file(x.csv)\n}\n"),
                       BodyType::multipartForm, form({{"f", "x.csv", true, T::file, std::nullopt}})},
        BodyImportCase{"GraphqlWithVars", Source::bru,
                       bru("body:graphql {\n  query Q($id: ID!) {\n    a(id: $id)\n  }\n}\n\n"
                           "body:graphql:vars {\n  {\n    \"id\": \"1\"\n  }\n}\n"),
                       BodyType::graphql,
                       BodyContent::writeGraphql({"query Q($id: ID!) {\n  a(id: $id)\n}", "{\n  \"id\": \"1\"\n}"})},
        BodyImportCase{"File", Source::bru, bru("body:file {\n  ~file: @file(old.bin)\n  file: @file(new.bin)\n}\n"),
                       BodyType::binary, BodyContent::writeBinary({"new.bin"})}),
    [](const auto& info) { return std::string(info.param.name); });

// A form value written as @file(...) becomes a file row holding the bare path, as in .bru files.
// The GraphQL case spells out its whole file because yaml() writes an http section, and this
// request has a graphql section instead. Its "|-" scalars drop the final line break, so the
// expected query and variables end without one.
INSTANTIATE_TEST_SUITE_P(
    Yaml, BodyImportTest,
    ::testing::Values(
        BodyImportCase{"Text", Source::yaml, yaml("    type: text\n    data: hello\n"), BodyType::text, "hello"},
        BodyImportCase{"Xml", Source::yaml, yaml("    type: xml\n    data: <a/>\n"), BodyType::xml, "<a/>"},
        BodyImportCase{"MultipartFileAndDisabledRow", Source::yaml,
                       yaml("    type: multipart-form\n    data:\n      - name: file\n        value: "
                            "\"@file(path/to/data.json)\"\n      - name: off\n        value: x\n        disabled: true\n"),
                       BodyType::multipartForm,
                       form({{"file", "path/to/data.json", true, T::file, std::nullopt},
                             {"off", "x", false, T::text, std::nullopt}})},
        BodyImportCase{"UrlEncoded", Source::yaml,
                       yaml("    type: form-urlencoded\n    data:\n      - name: a\n        value: \"1\"\n"),
                       BodyType::formUrlEncoded, form({{"a", "1", true, T::text, std::nullopt}})},
        BodyImportCase{"GraphqlSectionIsAPost", Source::yaml,
                       "info:\n  name: Q\n  type: graphql\ngraphql:\n  url: \"{{base}}/graphql\"\n  body:\n    query: "
                       "|-\n      { a }\n    variables: |-\n      {\"id\": 1}\n",
                       BodyType::graphql, BodyContent::writeGraphql({"{ a }", "{\"id\": 1}"})}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the parser directly because method, URL and headers are what matter here. The graphql
// section names no method, so POST has to come from the parser.
TEST(BodyImport, GraphqlYamlRequest_IsAPostToItsUrlWithItsHeaders) {
    const ParsedRequest request = BrunoYamlParser::parseRequest(
        "info:\n  name: Q\n  type: graphql\ngraphql:\n  url: /gql\n  headers:\n    - name: X-A\n      value: b\n"
        "  body:\n    query: \"{ a }\"\n");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "/gql");
    // Stops the test before the index below if no header was read.
    ASSERT_EQ(request.headers.size(), 1u);
    EXPECT_EQ(request.headers[0].key, "X-A");
}

// A URL cannot hold a disabled row: it is left out, and the user is told which rows were.
TEST(BodyImport, DisabledPostmanQueryParameters_AreLeftOutWithOneWarningNamingThem) {
    TempDir dir;
    // The first request keeps one of three parameters, the second loses its only one. That last
    // parameter has no value either, yet must still be named in the warning.
    const ParsedData data = PostmanParser().parse(
        dir.write("c.json", R"({"info": {"name": "C"}, "item": [{"name": "R", "request": {"url": {
            "protocol": "https", "host": ["h"], "path": ["p"], "query": [
              {"key": "keep", "value": "1"}, {"key": "off", "value": "2", "disabled": true},
              {"key": "gone", "value": "3", "disabled": true}]}}},
            {"name": "All off", "request": {"url": {"protocol": "https", "host": ["h"],
              "query": [{"key": "x", "disabled": true}]}}}]})")
            .string());
    ASSERT_EQ(data.requests.size(), 2u);
    EXPECT_EQ(data.requests[0].url, "https://h/p?keep=1");
    // With no parameter left the question mark goes too, and so does the empty path.
    EXPECT_EQ(data.requests[1].url, "https://h");
    // Collects messages in the order reported. The exact comparison below requires one warning per
    // request, not one per parameter: "off" and "gone" share a message and keep their order from
    // the query.
    std::vector<std::string> warnings;
    for (const ImportIssue& issue : data.issues) {
        warnings.push_back(issue.message);
    }
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Request \"R\": disabled query parameters left out of the URL: \"off\", \"gone\"",
                            "Request \"All off\": disabled query parameters left out of the URL: \"x\""}));
}

} // namespace
} // namespace vantiro
