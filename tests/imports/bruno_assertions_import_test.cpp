/*
 * Checks that the assertions of Bruno requests survive import, from the text of a .bru or YAML
 * file up to the request version that the converter delivers. The parser tests feed inline text to
 * parseRequest and compare the resulting list with expected Assertion values, order included. One
 * test writes a small collection to a temporary directory and runs it through BrunoParser and then
 * DefaultImportConverter, and another counts assertions in a corpus directory when one is present.
 * The last two tests work on Assertion alone: its stored text form and the splitting of a line's
 * right side, on which the meaning of an empty operator name rests.
 */
#include "imports/core/default_import_converter.h"
#include "imports/sources/bruno/bru_file_parser.h"
#include "imports/sources/bruno/bruno_parser.h"
#include "imports/sources/bruno/bruno_yaml_parser.h"
#include "import_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantiro {
namespace {

using testing::TempDir;

// Builds one expected entry; enabled defaults to true, so in the lists below only switched-off
// lines carry a fourth argument.
Assertion line(std::string expression, std::string operatorName, std::string value, bool enabled = true) {
    return Assertion{std::move(expression), std::move(operatorName), std::move(value), enabled};
}

// Ends with a blank line so that a test can append an assert block directly. The name "Get user"
// matters too: later tests look for it in a warning and use it to pick out the imported request.
const std::string kRequestHead = "meta {\n  name: Get user\n  seq: 1\n}\n\nget {\n  url: http://x/users/1\n}\n\n";

// A leading "~" switches a line off and is not part of the expression: "~res.body.id: isNumber"
// becomes expression "res.body.id", operator "isNumber", an empty value and enabled false. The
// colon inside the quoted "a: b" must not split the line a second time.
TEST(BrunoAssertionsImportTest, BruAssertBlock_KeepsEveryLineInOrderWithOperatorValueAndEnabledFlag) {
    const std::string content = kRequestHead + "assert {\n"
                                               "  res.status: eq 200\n"
                                               "  ~res.body.id: isNumber\n"
                                               "  res.status: gte 200\n"
                                               "  res.status: lt 300\n"
                                               "  res.body.name: \"a: b\"\n"
                                               "  res.body.tags: in [a, b]\n"
                                               "  res('items[0].id'): eq {{id}}\n"
                                               "  res.body.note: foo bar\n"
                                               "  res.body.empty: eq\n"
                                               "}\n";
    std::vector<ImportIssue> issues;
    const ParsedRequest request = BruFileParser::parseRequest(content, &issues);
    const std::vector<Assertion> expected = {
        line("res.status", "eq", "200"),
        line("res.body.id", "isNumber", "", false),
        line("res.status", "gte", "200"),
        line("res.status", "lt", "300"),
        // No operator: compared with eq against the whole value, as Bruno does.
        line("res.body.name", "", "\"a: b\""),
        line("res.body.tags", "in", "[a, b]"),
        line("res('items[0].id')", "eq", "{{id}}"),
        line("res.body.note", "", "foo bar"),
        line("res.body.empty", "eq", ""),
    };
    // Comparing whole lists also pins order and repetition: the three lines on res.status stay
    // three entries, so nothing may key assertions by expression.
    EXPECT_EQ(request.assertions, expected);
    EXPECT_TRUE(issues.empty());
    // The display text leaves out whatever is empty: entry 4 has no operator, so its value follows
    // the colon directly, and entry 1 has no value, so the text ends after isNumber. Entry 1 also
    // shows that the disabled state is not part of the text.
    EXPECT_EQ(request.assertions[4].displayName(), "res.body.name: \"a: b\"");
    EXPECT_EQ(request.assertions[0].displayName(), "res.status: eq 200");
    EXPECT_EQ(request.assertions[1].displayName(), "res.body.id: isNumber");
}

// Without a colon there is no place to split, so the whole line becomes the expression, with
// operator and value left empty. The line after it is still read normally, so one bad line does
// not end the block.
TEST(BrunoAssertionsImportTest, BruAssertLineWithoutColon_IsKeptAsWrittenWithAWarning) {
    const std::string content = kRequestHead + "assert {\n  res.status eq 200\n  res.status: eq 200\n}\n";
    std::vector<ImportIssue> issues;
    const ParsedRequest request = BruFileParser::parseRequest(content, &issues);
    // The size check has to abort the test on failure, because the indexing below would otherwise
    // run past the end.
    ASSERT_EQ(request.assertions.size(), 2U);
    EXPECT_EQ(request.assertions[0], line("res.status eq 200", "", ""));
    EXPECT_EQ(request.assertions[1], line("res.status", "eq", "200"));
    ASSERT_EQ(issues.size(), 1U);
    EXPECT_EQ(issues[0].severity, ImportIssueSeverity::warning);
    // The warning has to name both the request and the offending line, so that a user can find it
    // in a large collection.
    EXPECT_NE(issues[0].message.find("Get user"), std::string::npos);
    EXPECT_NE(issues[0].message.find("res.status eq 200"), std::string::npos);
}

TEST(BrunoAssertionsImportTest, BruFileWithoutAssertBlock_HasNoAssertions) {
    // Leaving out the issue list is allowed. A missing block and an empty one give the same
    // result, an empty list.
    EXPECT_TRUE(BruFileParser::parseRequest(kRequestHead).assertions.empty());
    EXPECT_TRUE(BruFileParser::parseRequest(kRequestHead + "assert {\n}\n").assertions.empty());
}

// YAML names the operator in a key of its own, so "a: b" arrives with an explicit eq here, while
// the .bru form leaves the operator empty. An entry can be switched off in two ways, by "disabled:
// true" or by "enabled: false", and both must end as enabled false. The unquoted 200 and the
// quoted "200" both arrive as text, and the single-quoted value keeps its inner double quotes.
TEST(BrunoAssertionsImportTest, YamlRuntimeAssertions_KeepExpressionOperatorValueAndDisabled) {
    const std::string content = "info:\n  name: Get user\n  type: http\n"
                                "http:\n  method: GET\n  url: http://x/users/1\n"
                                "runtime:\n  assertions:\n"
                                "    - expression: res.status\n      operator: eq\n      value: \"200\"\n"
                                "    - expression: res.body.id\n      operator: isNumber\n      disabled: true\n"
                                "    - expression: res.body.name\n      operator: eq\n      value: '\"a: b\"'\n"
                                "    - expression: res.body.count\n      operator: between\n      value: 1, 5\n"
                                "    - expression: res.body.code\n      operator: in\n      value: 200\n      enabled: false\n";
    const ParsedRequest request = BrunoYamlParser::parseRequest(content);
    const std::vector<Assertion> expected = {
        line("res.status", "eq", "200"),
        line("res.body.id", "isNumber", "", false),
        line("res.body.name", "eq", "\"a: b\""),
        line("res.body.count", "between", "1, 5"),
        line("res.body.code", "in", "200", false),
    };
    EXPECT_EQ(request.assertions, expected);
}

// The runtime section stands beside the graphql section, so assertions must be read whichever of
// the two request kinds the file holds.
TEST(BrunoAssertionsImportTest, YamlGraphqlRequest_KeepsItsAssertions) {
    const std::string content = "info:\n  name: Query\n  type: graphql\n"
                                "graphql:\n  url: http://x/graphql\n  body:\n    query: \"{ a }\"\n"
                                "runtime:\n  assertions:\n    - expression: res.body.data\n      operator: isDefined\n";
    const ParsedRequest request = BrunoYamlParser::parseRequest(content);
    EXPECT_EQ(request.assertions, (std::vector<Assertion>{line("res.body.data", "isDefined", "")}));
}

TEST(BrunoAssertionsImportTest, CollectionOfBothLayouts_CarriesAssertionsIntoTheStoredVersions) {
    TempDir dir;
    dir.write("bruno.json", "{\"version\": \"1\", \"name\": \"Shop\"}");
    dir.write("a.bru", kRequestHead + "assert {\n  res.status: eq 200\n  ~res.body: isJson\n}\n");
    dir.write("users/b.yml", "info:\n  name: List\n  type: http\n  seq: 1\nhttp:\n  method: GET\n  url: http://x/u\n"
                             "runtime:\n  assertions:\n    - expression: res.body\n      operator: isArray\n");
    const ParsedData data = BrunoParser().parse(dir.path().string());
    const ImportResult result = DefaultImportConverter().convert(data, "ws");
    ASSERT_EQ(result.collections.size(), 1U);
    const ImportedCollection& collection = result.collections[0];
    ASSERT_EQ(collection.requests.size(), 2U);
    // Both requests arrive in one list although b.yml lies in a subdirectory. They are told apart
    // by name, so the test does not depend on their order.
    for (const ImportedRequest& imported : collection.requests) {
        if (imported.request.name == "Get user") {
            EXPECT_EQ(imported.version.assertions,
                      (std::vector<Assertion>{line("res.status", "eq", "200"), line("res.body", "isJson", "", false)}));
        } else {
            EXPECT_EQ(imported.version.assertions, (std::vector<Assertion>{line("res.body", "isArray", "")}));
        }
    }
}

TEST(BrunoAssertionsImportTest, CorpusCollections_ImportEveryAssertLine) {
    const std::string corpus = std::string(VANTIRO_CORPUS_DIR) + "/bruno/task-manager-tests";
    // The corpus may be absent on a machine; the test then reports itself as skipped instead of
    // failing.
    if (!std::filesystem::exists(corpus)) {
        GTEST_SKIP() << "no corpus at " << corpus;
    }
    const ParsedData data = BrunoParser().parse(corpus);
    std::size_t count = 0;
    // Adds to one shared count, so it can be called for the root requests and again for each
    // folder.
    const auto countIn = [&count](const std::vector<ParsedRequest>& requests) {
        for (const ParsedRequest& request : requests) {
            for (const Assertion& assertion : request.assertions) {
                EXPECT_FALSE(assertion.expression.empty());
                // An empty operator name is legal and stands for a line without an operator; any
                // other name has to be a known one.
                EXPECT_TRUE(assertion.operatorName.empty() || Assertion::isOperator(assertion.operatorName));
                ++count;
            }
        }
    };
    countIn(data.requests);
    for (const ParsedFolder& folder : data.folders) {
        countIn(folder.requests);
    }
    // Guards against passing with nothing checked: with no assertions found, the loops above would
    // make no check at all.
    EXPECT_GT(count, 0U);
}

// The third entry mixes a non-ASCII letter, a colon and quotes, which the stored text has to
// escape and restore exactly. An empty list is stored as no value rather than as an empty array,
// and no value reads back as an empty list. Text that is not JSON, JSON that is not an array, and
// an entry with members missing all throw std::invalid_argument.
TEST(AssertionTest, StoredForm_RoundTripsAndEmptyListStoresNothing) {
    const std::vector<Assertion> assertions = {line("res.status", "eq", "200"), line("res.body", "isJson", "", false),
                                               line("res.body.name", "", "\"ü: \\\"x\\\"\"")};
    const std::optional<std::string> stored = Assertion::toStorage(assertions);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(Assertion::fromStorage(stored), assertions);
    EXPECT_FALSE(Assertion::toStorage({}).has_value());
    EXPECT_TRUE(Assertion::fromStorage(std::nullopt).empty());
    EXPECT_THROW(Assertion::fromStorage(std::string("{\"a\":1}")), std::invalid_argument);
    EXPECT_THROW(Assertion::fromStorage(std::string("[{\"expression\":\"x\"}]")), std::invalid_argument);
    EXPECT_THROW(Assertion::fromStorage(std::string("not json")), std::invalid_argument);
}

// Only a known operator as the first word is split off. "  eq   200  " gives eq and "200" with the
// spaces gone, and a tab separates as well as a space. Matching is case-sensitive, so "EQ 200"
// stays whole as the value with an empty operator.
TEST(AssertionTest, RightSide_SplitsAtTheFirstWordOnlyWhenItIsAnOperator) {
    EXPECT_EQ(Assertion::fromRightSide("x", "  eq   200  "), line("x", "eq", "200"));
    EXPECT_EQ(Assertion::fromRightSide("x", "isJson"), line("x", "isJson", ""));
    EXPECT_EQ(Assertion::fromRightSide("x", "EQ 200"), line("x", "", "EQ 200"));
    EXPECT_EQ(Assertion::fromRightSide("x", "200"), line("x", "", "200"));
    EXPECT_EQ(Assertion::fromRightSide("x", "notIn\t1,2"), line("x", "notIn", "1,2"));
    // Pins the size of the operator table, so adding or removing an operator means changing this
    // number too.
    EXPECT_EQ(Assertion::operators().size(), 28U);
}

} // namespace
} // namespace vantiro
