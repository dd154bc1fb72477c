#include "core/utils/body_formatter.h"
#include "core/utils/json_pretty_printer.h"
#include "core/utils/markup_formatter.h"

#include "support/param_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vantiro {
namespace {

struct FormatCase {
    const char* name;
    ContentType type;
    std::string body;
    std::string expected;
};

class FormatBodyTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatBodyTest, FormatsOrReturnsUnchanged) {
    EXPECT_EQ(formatBody(GetParam().body, GetParam().type), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Json, FormatBodyTest,
    ::testing::Values(
        FormatCase{"Array", ContentType::json, "[1,2]", "[\n  1,\n  2\n]"},
        FormatCase{"ObjectKeepsKeyOrderAndNesting", ContentType::json, " {\"z\":1, \"a\":{\"b\":[true,null]}} \n",
                   "{\n  \"z\": 1,\n  \"a\": {\n    \"b\": [\n      true,\n      null\n    ]\n  }\n}"},
        FormatCase{"EmptyContainers", ContentType::json, "{\"a\":{ },\"b\":[\n]}", "{\n  \"a\": {},\n  \"b\": []\n}"},
        FormatCase{"NumbersAndStringsAsReceived", ContentType::json,
                   "[1E+2,-0.50,12345678901234567890123,\"\\u00e9\\/\\n\",\"\xC3\xA9\"]",
                   "[\n  1E+2,\n  -0.50,\n  12345678901234567890123,\n  \"\\u00e9\\/\\n\",\n  \"\xC3\xA9\"\n]"},
        FormatCase{"Scalar", ContentType::json, " \"x\" ", "\"x\""},
        FormatCase{"TrailingComma", ContentType::json, "[1,]", "[1,]"},
        FormatCase{"MissingColon", ContentType::json, "{\"a\" 1}", "{\"a\" 1}"},
        FormatCase{"Unclosed", ContentType::json, "{\"a\":[1}", "{\"a\":[1}"},
        FormatCase{"MismatchedBracket", ContentType::json, "[1}", "[1}"},
        FormatCase{"TwoValues", ContentType::json, "{} {}", "{} {}"},
        FormatCase{"LeadingZero", ContentType::json, "[01]", "[01]"},
        FormatCase{"BadEscape", ContentType::json, "[\"\\x\"]", "[\"\\x\"]"},
        FormatCase{"RawControlInString", ContentType::json, "[\"a\tb\"]", "[\"a\tb\"]"},
        FormatCase{"InvalidUtf8InString", ContentType::json, "[\"\xC3\"]", "[\"\xC3\"]"},
        FormatCase{"SingleQuotes", ContentType::json, "{'a':1}", "{'a':1}"},
        FormatCase{"UnquotedLiteral", ContentType::json, "[tru]", "[tru]"},
        FormatCase{"Empty", ContentType::json, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Markup, FormatBodyTest,
    ::testing::Values(
        FormatCase{"NestedOnOneLine", ContentType::html, "<root><a>1</a></root>", "<root>\n  <a>1</a>\n</root>"},
        FormatCase{"XmlDeclarationOpensALevel", ContentType::xml, "<?xml version=\"1.0\"?><r>x</r>",
                   "<?xml version=\"1.0\"?>\n  <r>x</r>"},
        FormatCase{"VoidAndSelfClosingKeepDepth", ContentType::html, "<p><br><IMG src=a><x/><hr/>t</p>",
                   "<p>\n  <br>\n  <IMG src=a>\n  <x/>\n  <hr/>t</p>"},
        FormatCase{"CommentsAndDoctypeKeepDepth", ContentType::html, "<!DOCTYPE html><!-- c --><b>",
                   "<!DOCTYPE html>\n<!-- c -->\n<b>"},
        FormatCase{"MoreClosingThanOpening", ContentType::xml, "</a></b><c>x</c>", "</a>\n</b>\n<c>x</c>"},
        FormatCase{"WhitespaceTextDropped", ContentType::html, "  <a>\n   \n</a>  ", "<a>\n</a>"},
        FormatCase{"UnterminatedTagRunsToEnd", ContentType::html, "<a> text<b class", "<a>\n  text<b class"},
        FormatCase{"GreaterThanInAttributeEndsTag", ContentType::html, "<a t=\">\" > <b>", "<a t=\">\" >\n  <b>"},
        FormatCase{"MultilineTagKept", ContentType::html, "<a\n href=x> y </a>", "<a\n href=x>\n  y\n</a>"},
        FormatCase{"InlineTextStaysInline", ContentType::html, "<div><p>Hello <b>world</b>!</p></div>",
                   "<div>\n  <p>Hello\n    <b>world</b>!</p>\n</div>"},
        FormatCase{"WhiteSpaceAtTextEdgesBecomesTheBreak", ContentType::xml, "<a>\n\t x  y \n</a>",
                   "<a>\n  x  y\n</a>"},
        FormatCase{"ScriptKeptExactly", ContentType::html,
                   "<body><script>var a = 1 < 2;\n  if (a) { b(); }</script><p>x</p></body>",
                   "<body>\n  <script>var a = 1 < 2;\n  if (a) { b(); }</script>\n  <p>x</p>\n</body>"},
        FormatCase{"StyleAndTextareaKeptExactly", ContentType::html,
                   "<div><STYLE>a > b { c: d }</Style><textarea> <p> typed\n</textarea></div>",
                   "<div>\n  <STYLE>a > b { c: d }</Style>\n  <textarea> <p> typed\n</textarea>\n</div>"},
        FormatCase{"PreKeepsItsWhiteSpace", ContentType::html, "<div><pre>  a\n    <b>b</b>\n</pre></div>",
                   "<div>\n  <pre>  a\n    <b>b</b>\n</pre>\n</div>"},
        FormatCase{"CommentAndCdataKeptExactly", ContentType::xml,
                   "<r><!-- a <b> \n c --><![CDATA[ x < y >\n z ]]></r>",
                   "<r>\n  <!-- a <b> \n c -->\n  <![CDATA[ x < y >\n z ]]>\n</r>"},
        FormatCase{"UnclosedScriptKeepsTheRest", ContentType::html, "<a><script> x <b> y", "<a>\n  <script> x <b> y"},
        FormatCase{"OnlyWhitespace", ContentType::html, " \n ", " \n "}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Unformatted, FormatBodyTest,
                         ::testing::Values(FormatCase{"Yaml", ContentType::yaml, "a:  1\n", "a:  1\n"},
                                           FormatCase{"Markdown", ContentType::markdown, "# T\n", "# T\n"},
                                           FormatCase{"TextThatLooksLikeJson", ContentType::text, "[1,2]", "[1,2]"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormatBody, ClosingTagAfterVeryDeepNesting_ClampsDepth) {
    std::string body;
    for (int i = 0; i < 1200; ++i) {
        body += "<d>";
    }
    body += "</d>x";
    const std::string formatted = formatBody(body, ContentType::html);
    // The closer lands at depth 999, with the text glued to it.
    EXPECT_TRUE(formatted.ends_with("\n" + std::string(2 * 999, ' ') + "</d>x"));
}

TEST(FormatBody, MillionNestedBrackets_ReturnsBodyUnchangedWithoutCrashing) {
    const std::string body = std::string(1000000, '[') + std::string(1000000, ']');
    EXPECT_EQ(formatBody(body, ContentType::json), body);
    const std::string unbalanced = std::string(1000000, '[');
    EXPECT_EQ(formatBody(unbalanced, ContentType::json), unbalanced);
    const std::string markup = [] {
        std::string s;
        for (int i = 0; i < 1000000; ++i) {
            s += "<a>";
        }
        return s;
    }();
    EXPECT_EQ(formatBody(markup, ContentType::html), markup);
}

TEST(FormatBody, ModeratelyDeepJson_IsFormatted) {
    const std::string body = std::string(500, '[') + std::string(500, ']');
    const std::string formatted = formatBody(body, ContentType::json);
    EXPECT_NE(formatted, body);
    EXPECT_NE(formatted.find("\n" + std::string(2 * 499, ' ') + "[]\n"), std::string::npos);
}

TEST(JsonPrettyPrinter, StreamedOutputEqualsFormattedString) {
    std::string body = "{\"items\":[";
    for (int i = 0; i < 50000; ++i) {
        body += (i ? "," : "") + std::string("{\"id\":") + std::to_string(i) + ",\"name\":\"n\\\"" + std::to_string(i) +
                "\",\"tags\":[]}";
    }
    body += "]}";
    std::string streamed;
    size_t chunks = 0;
    ASSERT_TRUE(JsonPrettyPrinter::write(body, [&](std::string_view chunk) {
        streamed.append(chunk);
        ++chunks;
    }));
    size_t measured = 0;
    ASSERT_EQ(JsonPrettyPrinter::measure(body, formattedSizeLimit(body.size()), measured),
              JsonPrettyPrinter::Outcome::formatted);
    const auto formatted = JsonPrettyPrinter::format(body, formattedSizeLimit(body.size()));
    ASSERT_TRUE(formatted.has_value());
    EXPECT_EQ(streamed, *formatted);
    EXPECT_EQ(measured, formatted->size());
    EXPECT_GT(chunks, 1u);
}

struct TagNameCase {
    std::string tag;
    std::string name;
};

class ExtractTagNameTest : public ::testing::TestWithParam<TagNameCase> {};

TEST_P(ExtractTagNameTest, StripsMarkersAndAttributes) {
    EXPECT_EQ(MarkupFormatter::extractTagName(GetParam().tag), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtractTagNameTest,
                         ::testing::Values(TagNameCase{"<br/>", "br"}, TagNameCase{"<BR />", "br"},
                                           TagNameCase{"<img src=\"a/b\">", "img"}, TagNameCase{"</Div>", "div"},
                                           TagNameCase{"< link >", "link"}, TagNameCase{"<a\nb>", "a\nb"}),
                         [](const ::testing::TestParamInfo<TagNameCase>& info) {
                             return test_support::paramName(info.param.tag);
                         });

// A body given up by its owner is handed back itself when it is shown unchanged: a 200 MB plain
// body is never duplicated on its way to the screen.
struct MovedBodyCase {
    const char* name;
    ContentType type;
    std::string body;
};

class FormatMovedBodyTest : public ::testing::TestWithParam<MovedBodyCase> {};

TEST_P(FormatMovedBodyTest, UnchangedBody_IsMovedNotCopied) {
    std::string body = GetParam().body;
    const char* storage = body.data();
    const std::string shown = formatBody(std::move(body), GetParam().type);
    EXPECT_EQ(shown, GetParam().body);
    EXPECT_EQ(static_cast<const void*>(shown.data()), static_cast<const void*>(storage));
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatMovedBodyTest,
                         ::testing::Values(MovedBodyCase{"PlainText", ContentType::text, std::string(100000, 'x')},
                                           MovedBodyCase{"InvalidJson", ContentType::json,
                                                         "{" + std::string(100000, 'x')},
                                           MovedBodyCase{"Yaml", ContentType::yaml, "a: " + std::string(100000, 'b')}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormatMovedBody, FormattableBody_IsFormattedLikeTheView) {
    std::string body = "{\"a\":[1]}";
    EXPECT_EQ(formatBody(std::move(body), ContentType::json),
              formatBody(std::string_view("{\"a\":[1]}"), ContentType::json));
}

} // namespace
} // namespace vantiro
