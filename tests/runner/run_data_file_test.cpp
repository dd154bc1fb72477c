/*
 * Checks the reader for the data rows of a run, given as CSV or JSON, and the escaping of text for
 * the JUnit report. Good inputs are compared with the exact rows; bad ones must throw
 * invalid_argument with a message that gives the place and the reason.
 */
#include "runner/run_data_file.h"
#include "runner/run_junit_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantiro {
namespace {

using Rows = RunDataFile::Rows;

struct ParseCase {
    const char* name;
    std::string text;
    Rows rows;
};

class RunDataFileParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(RunDataFileParseTest, ReadsOneRowPerIteration) {
    EXPECT_EQ(RunDataFile::parse(GetParam().text), GetParam().rows);
}

// A doubled quote inside a quoted field gives one quote, and a comma or line break there belongs
// to the value. A leading byte order mark is dropped, or the first column's name would start with
// those three bytes. JSON values become text: 1.5 gives "1.5", null gives an empty string and a
// nested object gives compact JSON such as {"k":[1]}.
INSTANTIATE_TEST_SUITE_P(
    Files, RunDataFileParseTest,
    ::testing::Values(
        ParseCase{"CsvHeaderOnly", "id,name\n", {}},
        ParseCase{"CsvLf", "id,name\n1,Ann\n2,Bob\n", {{{"id", "1"}, {"name", "Ann"}}, {{"id", "2"}, {"name", "Bob"}}}},
        ParseCase{"CsvCrLfNoFinalBreak", "id,name\r\n1,Ann", {{{"id", "1"}, {"name", "Ann"}}}},
        ParseCase{"CsvQuotedCommaQuoteAndBreak",
                  "id,text\n1,\"a, \"\"b\"\"\nc\"\n",
                  {{{"id", "1"}, {"text", "a, \"b\"\nc"}}}},
        ParseCase{"CsvEmptyValues", "a,b,c\n,,\n", {{{"a", ""}, {"b", ""}, {"c", ""}}}},
        ParseCase{"CsvBlankLinesSkipped", "id\n\n1\n\n", {{{"id", "1"}}}},
        ParseCase{"CsvByteOrderMark", "\xEF\xBB\xBFid\n1\n", {{{"id", "1"}}}},
        ParseCase{"JsonValuesAsText",
                  R"([{"s": "x", "n": 1.5, "b": true, "z": null, "o": {"k": [1]}}])",
                  {{{"s", "x"}, {"n", "1.5"}, {"b", "true"}, {"z", ""}, {"o", R"({"k":[1]})"}}}},
        ParseCase{"JsonEmptyList", " [] ", {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    std::string text;
    std::string message;
};

class RunDataFileErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RunDataFileErrorTest, BadInputSaysWhereAndWhy) {
    try {
        RunDataFile::parse(GetParam().text);
        // Reached only when parse accepts the input. An exception of another type isn't caught
        // below and fails the test as well.
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        // Looks for the message as a part of the text, so the error may say more around it.
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RunDataFileErrorTest,
    ::testing::Values(ErrorCase{"CsvEmpty", "", "no header row"},
                      ErrorCase{"CsvShortRow", "a,b\n1,2\n3\n", "line 3: 1 values for 2 columns"},
                      ErrorCase{"CsvUnclosedQuote", "a\n\"open\n", "line 2: a quoted field is never closed"},
                      ErrorCase{"CsvTextAfterQuote", "a\n\"x\"y\n", "line 2: text after a closing quote"},
                      ErrorCase{"CsvUnnamedColumn", "a,,c\n1,2,3\n", "column 2 of the header row has no name"},
                      ErrorCase{"JsonNotAList", "[1, 2", "not valid JSON"},
                      ErrorCase{"JsonNumberTooLarge", R"([{"n": 887777777778e0887777777778}])", "not valid JSON"},
                      ErrorCase{"JsonEntryNotAnObject", R"([{"a": 1}, 2])", "entry 2 of the list is not an object"},
                      ErrorCase{"JsonTooDeep", std::string(100000, '[') + std::string(100000, ']'), "deep"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunJunitReportTest, Escape_KeepsTheDocumentWellFormed) {
    EXPECT_EQ(RunJunitReport::escape("a<b>&\"c\"'d'"), "a&lt;b&gt;&amp;&quot;c&quot;&apos;d&apos;");
    // An XML parser turns a raw line break or tab in an attribute value into a space; a character
    // reference keeps it.
    EXPECT_EQ(RunJunitReport::escape("line\nnext\ttab"), "line&#10;next&#9;tab");
    // Characters XML 1.0 forbids, even as references, and bytes that are not UTF-8 become U+FFFD.
    EXPECT_EQ(RunJunitReport::escape(std::string("a\x01" "b\x1b", 4)), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    // These bytes are valid UTF-8 for U+FFFF, which XML 1.0 forbids, so the three bytes together
    // become one U+FFFD.
    EXPECT_EQ(RunJunitReport::escape("\xEF\xBF\xBF"), "\xEF\xBF\xBD");
    EXPECT_EQ(RunJunitReport::escape("\xff"), "\xEF\xBF\xBD");
    EXPECT_EQ(RunJunitReport::escape("héllo ✓"), "héllo ✓");
}

} // namespace
} // namespace vantiro
