#include "core/utils/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vantiro {
namespace {

struct SanitizeCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

class Utf8SanitizeTest : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(Utf8SanitizeTest, ReplacesEachMaximalInvalidRunWithOneReplacementCharacter) {
    EXPECT_EQ(Utf8Text::sanitize(GetParam().bytes), GetParam().expected);
}

const std::string kFffd = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8SanitizeTest,
    ::testing::Values(SanitizeCase{"Valid", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
                      SanitizeCase{"Latin1Byte", "caf\xE9!", "caf" + kFffd + "!"},
                      SanitizeCase{"TruncatedAtEnd", "ab\xE2\x82", "ab" + kFffd},
                      SanitizeCase{"TruncatedThenAscii", "\xF0\x9F\x98x", kFffd + "x"},
                      SanitizeCase{"Overlong", "\xC0\xAF", kFffd + kFffd},
                      SanitizeCase{"Surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
                      SanitizeCase{"AboveMaximum", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
                      SanitizeCase{"LoneContinuation", "a\x80" "b", "a" + kFffd + "b"},
                      SanitizeCase{"NulKept", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Text, Trim_RemovesAsciiAndUnicodeSpacesOnly) {
    EXPECT_EQ(Utf8Text::trim(" \t\xC2\xA0\xE3\x80\x80 x y\xE2\x80\x8A\n"), "x y");
    EXPECT_EQ(Utf8Text::trim("\xC3\xA9"), "\xC3\xA9");
    EXPECT_EQ(Utf8Text::trim("\xE2\x80\x8B"), "\xE2\x80\x8B"); // zero-width space is not white space
    EXPECT_EQ(Utf8Text::trim("   "), "");
}

} // namespace
} // namespace vantiro
