/*
 * Checks the format command from the outside, by exit code and exact output. A table of cases
 * feeds bodies through standard input, and separate tests cover a file argument, a missing file
 * and an unknown format name. Text that cannot be formatted as asked comes back unchanged with
 * exit code 0, so only a missing file or a wrong option counts as an error.
 */
#include "cli_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantiro {
namespace {

struct FormatCliCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    std::string expected;
};

class FormatCommandTest : public ::testing::TestWithParam<FormatCliCase> {};

TEST_P(FormatCommandTest, PrintsFormattedBodyWithTrailingNewline) {
    const auto result = testing::runCli(GetParam().arguments, &GetParam().input);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, GetParam().expected);
}

// The expected texts fix some finer rules. The number 2.50 keeps its last zero, an input that
// already ends in a newline does not get a second one, and empty input gives empty output without
// a newline.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatCommandTest,
    ::testing::Values(
        FormatCliCase{"AutoJson",
                      {"format"},
                      " {\"b\":[1,2.50],\"a\":{}}\n",
                      "{\n  \"b\": [\n    1,\n    2.50\n  ],\n  \"a\": {}\n}\n"},
        FormatCliCase{"AutoMarkup", {"format"}, "<root><a>1</a></root>", "<root>\n  <a>1</a>\n</root>\n"},
        FormatCliCase{"AutoBrokenJsonUnchanged", {"format"}, "{\"a\":}\n", "{\"a\":}\n"},
        FormatCliCase{"AutoPlainTextUnchanged", {"format"}, "hello", "hello\n"},
        FormatCliCase{
            "ForcedXml", {"format", "--as", "xml"}, "<?xml version=\"1.0\"?><r/>", "<?xml version=\"1.0\"?>\n  <r/>\n"},
        FormatCliCase{"ForcedJsonOnMarkupUnchanged", {"format", "--as", "json"}, "<a/>", "<a/>\n"},
        FormatCliCase{"ForcedHtmlOnJsonText", {"format", "--as", "html"}, "[1]", "[1]\n"},
        FormatCliCase{"StandardInputDash", {"format", "-"}, "[1,2]", "[\n  1,\n  2\n]\n"},
        FormatCliCase{"EmptyInput", {"format"}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatCommand, FileArgument_IsFormatted) {
    const auto path = std::filesystem::temp_directory_path() / "vantiro_format_command_test.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // tool reads it. The 100 nested arrays test depth, and only the first three lines are
    // compared.
    std::ofstream(path) << "{\"deep\":" + std::string(100, '[') + std::string(100, ']') + "}";
    const auto result = testing::runCli({"format", path.string()});
    std::filesystem::remove(path);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.starts_with("{\n  \"deep\": [\n    [\n")) << result.out.substr(0, 80);
}

TEST(FormatCommand, MissingFile_ExitsWithTwoAndPrintsNothing) {
    const auto result = testing::runCli({"format", "/nonexistent/vantiro/body.json"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
}

TEST(FormatCommand, UnknownFormatName_IsRejected) {
    // The body is valid JSON, so the failure can come only from the format name.
    const std::string input = "[1]";
    EXPECT_NE(testing::runCli({"format", "--as", "yaml"}, &input).exitCode, 0);
}

} // namespace
} // namespace vantiro
