/*
 * Checks UTF-8 repair, validation and trimming on hand-made byte strings. Sanitizing is compared
 * with exact results, where the number of replacement characters matters. Validation is swept over
 * many positions of the same fault, and each of those texts is sanitized as well, so the two
 * functions must agree on what is valid.
 */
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

// A sequence cut short counts as one run: E2 82 begins a three-byte character, so the two bytes
// give one replacement. A byte that cannot follow starts a new run: ED allows only 80 to 9F next,
// so ED A0 80 gives three. In LoneContinuation the literal is split because b would be read as
// another hex digit; NulKept passes a length because a plain literal would end at the zero byte.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8SanitizeTest,
                         ::testing::Values(SanitizeCase{"Valid", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                                                        "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
                                           SanitizeCase{"Latin1Byte", "caf\xE9!", "caf" + kFffd + "!"},
                                           SanitizeCase{"TruncatedAtEnd", "ab\xE2\x82", "ab" + kFffd},
                                           SanitizeCase{"TruncatedThenAscii", "\xF0\x9F\x98x", kFffd + "x"},
                                           SanitizeCase{"Overlong", "\xC0\xAF", kFffd + kFffd},
                                           SanitizeCase{"Surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
                                           SanitizeCase{"AboveMaximum", "\xF4\x90\x80\x80",
                                                        kFffd + kFffd + kFffd + kFffd},
                                           SanitizeCase{"LoneContinuation",
                                                        "a\x80"
                                                        "b",
                                                        "a" + kFffd + "b"},
                                           SanitizeCase{"NulKept", std::string("a\0b", 3), std::string("a\0b", 3)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The validator skips ASCII in blocks; a fault must be found wherever it falls relative to them.
struct PrefixCase {
    const char* name;
    std::string fault;   // bytes placed after `offset` ASCII letters, followed by more ASCII
    size_t validInFault; // how many bytes of `fault` are valid before the fault itself
};

class Utf8ValidPrefixTest : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(Utf8ValidPrefixTest, FindsTheFirstFaultAtEveryOffset) {
    for (size_t offset = 0; offset < 40; ++offset) {
        // The tail puts the fault at the very end, one byte from it, or further inside. The letter
        // z is no continuation byte, so it cannot complete a truncated character.
        for (const size_t tail : {size_t{0}, size_t{1}, size_t{20}}) {
            const std::string text = std::string(offset, 'a') + GetParam().fault + std::string(tail, 'z');
            const bool faultless = GetParam().validInFault == GetParam().fault.size();
            // Without a fault the whole text counts, tail included. Otherwise the count stops at
            // the fault: AfterValidCharacter at offset 5 gives 5 + 3 = 8.
            EXPECT_EQ(Utf8Text::validPrefixLength(text), faultless ? text.size() : offset + GetParam().validInFault)
                << "offset " << offset << ", tail " << tail;
            EXPECT_EQ(Utf8Text::sanitize(text) == text, faultless) << "offset " << offset << ", tail " << tail;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ValidPrefixTest,
    ::testing::Values(PrefixCase{"AllValid", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 9},
                      PrefixCase{"Latin1Byte", "\xE9", 0}, PrefixCase{"AfterValidCharacter", "\xE2\x82\xAC\xFF", 3},
                      PrefixCase{"TruncatedThreeByte", "\xE2\x82", 0}, PrefixCase{"Surrogate", "\xED\xA0\x80", 0},
                      PrefixCase{"OverlongFourByte", "\xF0\x8F\xBF\xBF", 0}, PrefixCase{"LoneContinuation", "\x80", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Text, Trim_RemovesAsciiAndUnicodeSpacesOnly) {
    // The ends hold a no-break space, U+3000 and U+200A, while the space between x and y stays.
    // U+200B, checked below, differs from U+200A only in its last byte, so whole sequences must be
    // compared.
    EXPECT_EQ(Utf8Text::trim(" \t\xC2\xA0\xE3\x80\x80 x y\xE2\x80\x8A\n"), "x y");
    EXPECT_EQ(Utf8Text::trim("\xC3\xA9"), "\xC3\xA9");
    EXPECT_EQ(Utf8Text::trim("\xE2\x80\x8B"), "\xE2\x80\x8B"); // zero-width space is not white space
    EXPECT_EQ(Utf8Text::trim("   "), "");
}

} // namespace
} // namespace vantiro
