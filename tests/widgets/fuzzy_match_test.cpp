/*
 * Checks FuzzyMatch::score in two parameterised suites. The first looks only at whether a score
 * exists, which says whether the query matches the text at all; the second compares two scores for
 * the same query, so it fixes an order and leaves the actual numbers free to change.
 */
#include "widgets/fuzzy_match.h"

#include <gtest/gtest.h>

namespace vantiro {
namespace {

struct MatchCase {
    const char* name;
    const char* query;
    const char* text;
    bool matches;
};

class FuzzyMatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(FuzzyMatchTest, MatchesWhenEveryCharacterOccursInOrder) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(FuzzyMatch::score(QString::fromUtf8(c.query), QString::fromUtf8(c.text)).has_value(), c.matches);
}

// "usrlst" is found in "Users / List" as U, s, r, L, s, t with gaps between them. "lists" fails on
// "list" because nothing is left for its last letter.
INSTANTIATE_TEST_SUITE_P(Cases, FuzzyMatchTest,
                         testing::Values(MatchCase{"EmptyQuery", "", "anything", true},
                                         MatchCase{"Scattered", "usrlst", "Users / List", true},
                                         MatchCase{"CaseInsensitive", "LIST", "list users", true},
                                         MatchCase{"NonAscii", "PETICIÓN", "una petición", true},
                                         // The word start "a" leaves no "c" after it; the first "a" does.
                                         MatchCase{"WordStartTooLate", "ac", "xac a", true},
                                         MatchCase{"WrongOrder", "ba", "ab", false},
                                         MatchCase{"MissingCharacter", "lx", "List", false},
                                         MatchCase{"LongerThanText", "lists", "list", false}),
                         [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

struct RankCase {
    const char* name;
    const char* query;
    const char* better;
    const char* worse;
};

class FuzzyRankTest : public testing::TestWithParam<RankCase> {};

// Both texts must match before their scores are compared, since an empty optional has no value to
// read. The comparison is strict, so a tie fails.
TEST_P(FuzzyRankTest, RanksTheExpectedTextHigher) {
    const RankCase& c = GetParam();
    const std::optional<int> better = FuzzyMatch::score(QString::fromUtf8(c.query), QString::fromUtf8(c.better));
    const std::optional<int> worse = FuzzyMatch::score(QString::fromUtf8(c.query), QString::fromUtf8(c.worse));
    ASSERT_TRUE(better.has_value());
    ASSERT_TRUE(worse.has_value());
    EXPECT_GT(*better, *worse);
}

// In three cases the losing text has the letters side by side but in mid-word: "ulu" in "Lulu",
// "cu" in "Accumulate", "gu" in "bogus". Word starts therefore have to outweigh adjacency, and the
// capital in "getUser" counts as one. "order" shows that an unbroken run beats letters scattered
// over several words.
INSTANTIATE_TEST_SUITE_P(Cases, FuzzyRankTest,
                         testing::Values(RankCase{"InitialsOfWords", "ulu", "Users / List users", "Lulu"},
                                         RankCase{"ConsecutiveRun", "order", "Create order", "Other random dealer"},
                                         RankCase{"WordStartOverMidWord", "cu", "Create user", "Accumulate"},
                                         RankCase{"CamelCaseStart", "gu", "getUser", "bogus"}),
                         [](const testing::TestParamInfo<RankCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantiro
