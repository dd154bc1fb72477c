/*
 * Checks two helpers that take UTF-8 text: trimWhitespace, which strips white space at both ends,
 * and utf16Length, which counts the UTF-16 units the text would need. The tables concentrate on
 * input where counting or comparing single bytes would give a wrong answer.
 */
#include "domain/entities/text_utils.h"

#include <gtest/gtest.h>

namespace vantiro {
namespace {

struct TrimCase {
    const char* label;
    std::string input;
    std::string expected;
};

class TrimWhitespaceTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimWhitespaceTest, RemovesOnlyOuterWhiteSpace) {
    EXPECT_EQ(trimWhitespace(GetParam().input), GetParam().expected);
}

// Multi-byte white space must be removed as whole sequences, while accented letters at the edges
// stay complete. Bytes that do not form valid UTF-8 count as ordinary text: they are kept, and the
// spaces around them still go.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimWhitespaceTest,
    ::testing::Values(TrimCase{"Spaces", "  My API  ", "My API"}, TrimCase{"InnerKept", "a  b", "a  b"},
                      TrimCase{"Controls", "\t\r\n name \v\f", "name"}, TrimCase{"OnlySpaces", "   ", ""},
                      TrimCase{"Empty", "", ""},
                      TrimCase{"NoBreakSpaceAndBom", "\xC2\xA0\xEF\xBB\xBFname\xE3\x80\x80", "name"},
                      TrimCase{"AccentedEdgesKept", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
                      TrimCase{"InvalidByteIsNotSpace", " \xFF ", "\xFF"},
                      TrimCase{"TruncatedSequenceKept", "a\xE2\x80", "a\xE2\x80"}),
    [](const auto& info) { return std::string(info.param.label); });

struct LengthCase {
    const char* label;
    std::string input;
    std::size_t expected;
};

class Utf16LengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(Utf16LengthTest, CountsUtf16CodeUnits) {
    EXPECT_EQ(utf16Length(GetParam().input), GetParam().expected);
}

// The result is neither bytes nor characters. A three-byte symbol is one unit, but a four-byte
// sequence lies above U+FFFF and needs a surrogate pair, hence 2.
INSTANTIATE_TEST_SUITE_P(Cases, Utf16LengthTest,
                         ::testing::Values(LengthCase{"Ascii", "abc", 3}, LengthCase{"TwoByteLetter", "\xC3\xB1", 1},
                                           LengthCase{"ThreeByteSymbol", "\xE2\x82\xAC", 1},
                                           LengthCase{"AstralCountsTwice", "\xF0\x9F\x98\x80", 2},
                                           LengthCase{"Empty", "", 0}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace vantiro
