/*
 * Checks how the query part of a URL and a table of editable rows are turned into each other.
 * Table-driven cases give fromUrl a URL, and mergeIntoRows a URL plus the rows that were there
 * before it changed. Plain tests cover the way back, through formEncode and applyToUrl. Rows are
 * compared whole, so their order and the enabled flag count as much as key and value.
 */
#include "editor_fixture.h"
#include "features/request_editor/query_rows.h"

namespace vantiro {

namespace {

struct ParseCase {
    const char* name;
    const char* url;
    // A URL without a usable pair lists one blank pair here, not an empty vector.
    std::vector<std::pair<const char*, const char*>> rows;
};

class QueryRowsParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(QueryRowsParseTest, FromUrl_GivesOneEnabledRowPerDistinctName) {
    HeaderRows expected;
    // A URL cannot mark a pair as disabled, so each parsed row is expected to be enabled.
    for (const auto& [key, value] : GetParam().rows) {
        expected.push_back({QString::fromUtf8(key), QString::fromUtf8(value), true});
    }
    EXPECT_EQ(query_rows::fromUrl(QString::fromUtf8(GetParam().url)), expected);
}

// In "/x?a=1&b=2&a=3" the second a replaces the value but not the position, so the result is a=3,
// then b=2. Only the first equals sign splits a pair, so "k=v=w" has the value "v=w".
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryRowsParseTest,
    testing::Values(
        ParseCase{"NoQuestionMark", "https://a.test/items", {{"", ""}}},
        ParseCase{"EmptyQuery", "https://a.test/items?", {{"", ""}}},
        ParseCase{"PlusAndEscapes", "/items?page=2&q=a+b&u=%C3%A4%2B", {{"page", "2"}, {"q", "a b"}, {"u", "ä+"}}},
        ParseCase{"LaterDuplicateGivesTheValueInTheFirstPlace", "/x?a=1&b=2&a=3", {{"a", "3"}, {"b", "2"}}},
        ParseCase{"PairWithoutEqualsHasAnEmptyValue", "/x?flag&k=v=w", {{"flag", ""}, {"k", "v=w"}}},
        ParseCase{"EmptyPiecesAndNamelessPairsAreSkipped", "/x?&&=lost&a=1&", {{"a", "1"}}},
        ParseCase{"OnlyEmptyPiecesGiveOneBlankRow", "/x?&&", {{"", ""}}},
        ParseCase{"BrokenEscapesStayAsTyped", "/x?p=100%&q=%zz%4", {{"p", "100%"}, {"q", "%zz%4"}}},
        ParseCase{"OnlyTheFirstQuestionMarkSplits", "/x?a=what?&b={{token}}", {{"a", "what?"}, {"b", "{{token}}"}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct MergeCase {
    const char* name;
    HeaderRows current;
    const char* url;
    HeaderRows expected;
};

HeaderRow row(const char* key, const char* value, bool enabled = true) {
    return HeaderRow{QString::fromUtf8(key), QString::fromUtf8(value), enabled};
}

class QueryRowsMergeTest : public testing::TestWithParam<MergeCase> {};

TEST_P(QueryRowsMergeTest, MergeIntoRows_FollowsTheUrlAndKeepsDisabledRowsItCannotHold) {
    EXPECT_EQ(query_rows::mergeIntoRows(QString::fromUtf8(GetParam().url), GetParam().current), GetParam().expected);
}

// The URL decides about enabled rows; a disabled row survives only while the URL does not name its
// key. The blank row stands in only when nothing else is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryRowsMergeTest,
    testing::Values(
        MergeCase{"QueryTypedAfterOpening_GivesItsRows",
                  {row("", "")},
                  "/x?t={{token}}&u=1",
                  {row("t", "{{token}}"), row("u", "1")}},
        MergeCase{"ValueEditedInTheUrl_ReplacesTheRowsValue", {row("a", "1"), row("b", "2")}, "/x?a=10&b=2",
                  {row("a", "10"), row("b", "2")}},
        MergeCase{"DisabledRowNotInTheUrl_StaysDisabledInItsPlace",
                  {row("a", "1"), row("off", "x", false), row("b", "2")},
                  "/x?a=1&b=3",
                  {row("a", "1"), row("off", "x", false), row("b", "3")}},
        MergeCase{"DisabledRowsKeyTypedIntoTheUrl_IsTheUrlsEnabledRow",
                  {row("a", "1"), row("off", "x", false)},
                  "/x?a=1&off=y",
                  {row("a", "1"), row("off", "y")}},
        MergeCase{"PairDeletedFromTheUrl_LosesItsRow", {row("a", "1"), row("b", "2")}, "/x?b=2", {row("b", "2")}},
        MergeCase{"QueryErased_OneBlankRow", {row("a", "1"), row("", "")}, "/x", {row("", "")}},
        MergeCase{"QueryErasedWithADisabledRow_KeepsIt", {row("a", "1"), row("off", "", false)}, "/x",
                  {row("off", "", false)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QueryRowsEncodeTest, FormEncode_KeepsUnreservedWritesSpaceAsPlusAndEscapesTheRestInUpperCase) {
    EXPECT_EQ(query_rows::formEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(query_rows::formEncode("a b+c&d=e/f?g#h%"), "a+b%2Bc%26d%3De%2Ff%3Fg%23h%25");
    // Escaping works on UTF-8 bytes: the first letter has two and the euro sign three, so five
    // escapes come out.
    EXPECT_EQ(query_rows::formEncode("ä€"), "%C3%A4%E2%82%AC");
    // A typed plus becomes %2B and a space becomes a plus, so decoding can tell them apart.
    EXPECT_EQ(query_rows::formDecode(query_rows::formEncode("x y+z ä")), "x y+z ä");
}

TEST(QueryRowsApplyTest, ApplyToUrl_ReplacesOnlyTheQuery) {
    const HeaderRows rows{{QStringLiteral("q"), QStringLiteral("1"), true}};
    // The {{base}} placeholder in front of the query must come through unescaped.
    EXPECT_EQ(query_rows::applyToUrl(QStringLiteral("{{base}}/a?old=x&y"), rows), QStringLiteral("{{base}}/a?q=1"));
    EXPECT_EQ(query_rows::applyToUrl(QString(), rows), QStringLiteral("?q=1"));
    // Without rows the question mark goes too.
    EXPECT_EQ(query_rows::applyToUrl(QStringLiteral("/a?b"), HeaderRows{}), QStringLiteral("/a"));
}

} // namespace
} // namespace vantiro
