/*
 * Checks the id generator and the date-time text format that the records depend on. Ids must be
 * unique, canonical and of version 4, even after a fork copies the generator's state into a child
 * process. Date-times are built with the helper at(), written with formatDateTime and read back
 * with parseDateTime, which also accepts some shorter forms. Text outside those forms must raise
 * std::invalid_argument quoting the input.
 */
#include "domain/entities/date_time.h"
#include "domain/entities/uuid.h"

#include "support/param_name.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <stdexcept>

namespace vantiro {
namespace {

using namespace std::chrono;

TEST(Uuid, Generated_IsCanonicalLowerCaseVersion4) {
    std::set<std::string> seen;
    // Enough ids to cross several refills of the random pool.
    for (int i = 0; i < 1000; ++i) {
        const std::string id = generateUuid();
        // ASSERT guards the indexing below: only a canonical id is sure to have 36 characters.
        // Hyphens stand at 8, 13, 18 and 23, so index 14 opens the third group and index 19 the
        // fourth.
        ASSERT_TRUE(isCanonicalUuid(id)) << id;
        EXPECT_EQ(id[14], '4') << id;                                         // version nibble
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id; // RFC 4122 variant
        seen.insert(id);
    }
    // The set drops duplicates, so a single repeated id would leave fewer than 1000 entries.
    EXPECT_EQ(seen.size(), 1000u);
}

// fork duplicates memory, including random bytes already drawn but not yet used. Unless the
// generator notices the fork, parent and child would both build their next id from the same bytes.
TEST(Uuid, ForkedChild_NeverRepeatsTheParentsNextId) {
    generateUuid(); // fill this thread's pool before forking
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string id = generateUuid();
        const ssize_t written = write(fds[1], id.data(), id.size());
        // _exit ends the child without running exit handlers or flushing copied stdio buffers, so
        // it cannot repeat GoogleTest's output or go on to run further tests.
        _exit(written == static_cast<ssize_t>(id.size()) ? 0 : 1);
    }
    // The parent gives up its write end so that read sees end of file if the child dies early;
    // otherwise it would wait forever.
    close(fds[1]);
    const std::string parentId = generateUuid();
    char buffer[36];
    // A canonical id has 36 characters, far below the size up to which pipe writes are atomic, so
    // one read receives it whole.
    ASSERT_EQ(read(fds[0], buffer, sizeof buffer), 36);
    close(fds[0]);
    int status = 0;
    // Reaps the child so that it does not remain a zombie for the rest of the test run.
    waitpid(child, &status, 0);
    EXPECT_NE(std::string(buffer, 36), parentId);
}

TEST(Uuid, NonCanonicalText_IsRejected) {
    // The same id is refused in capitals and without hyphens, and accepted in the last line, so
    // only the spelling decides.
    EXPECT_FALSE(isCanonicalUuid("3F2504E0-4F89-41D3-9A0C-0305E82C3301"));
    EXPECT_FALSE(isCanonicalUuid("3f2504e04f8941d39a0c0305e82c3301"));
    EXPECT_FALSE(isCanonicalUuid(""));
    EXPECT_TRUE(isCanonicalUuid("3f2504e0-4f89-41d3-9a0c-0305e82c3301"));
}

// Builds the value from local calendar fields with no time zone conversion, so expected values do
// not depend on the machine's zone. Starting the date with year makes the plain numbers after it
// read as month and then day.
DateTime at(int y, unsigned mo, unsigned d, int h, int mi, int s, long long us) {
    return local_days{year{y} / mo / d} + hours{h} + minutes{mi} + seconds{s} + microseconds{us};
}

struct FormatCase {
    const char* label;
    DateTime value;
    std::string text;
};

class DateTimeFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DateTimeFormatTest, WritesIsoTextAndReadsItBack) {
    EXPECT_EQ(formatDateTime(GetParam().value), GetParam().text);
    EXPECT_EQ(parseDateTime(GetParam().text), GetParam().value);
}

// The fraction has three digits when the microseconds are a multiple of 1000, otherwise six:
// 250000 gives ".250" and 1000 gives ".001", but 1 gives ".000001". A whole second still gets
// ".000", and years are padded to four digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTimeFormatTest,
    ::testing::Values(FormatCase{"SixDigits", at(2024, 3, 5, 9, 7, 1, 123456), "2024-03-05T09:07:01.123456"},
                      FormatCase{"ThreeDigitsWhenMicrosZero", at(2024, 3, 5, 9, 7, 1, 250000),
                                 "2024-03-05T09:07:01.250"},
                      FormatCase{"WholeSecond", at(1999, 12, 31, 23, 59, 59, 0), "1999-12-31T23:59:59.000"},
                      FormatCase{"OneMicrosecond", at(2024, 1, 1, 0, 0, 0, 1), "2024-01-01T00:00:00.000001"},
                      FormatCase{"LeapDay", at(2024, 2, 29, 12, 0, 0, 1000), "2024-02-29T12:00:00.001"},
                      FormatCase{"EarlyYearPadded", at(33, 1, 2, 3, 4, 5, 0), "0033-01-02T03:04:05.000"}),
    [](const auto& info) { return std::string(info.param.label); });

struct ParseCase {
    const char* label;
    std::string text;
    DateTime expected;
};

class DateTimeLenientParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DateTimeLenientParseTest, ReadsShorterForms) {
    EXPECT_EQ(parseDateTime(GetParam().text), GetParam().expected);
}

// These forms can be read but are not what formatDateTime writes. Fraction digits count by
// position, so ".5" is 500000 microseconds. Digits after the sixth are cut, not rounded:
// ".123456789" gives 123456, where rounding would give 123457.
INSTANTIATE_TEST_SUITE_P(Cases, DateTimeLenientParseTest,
                         ::testing::Values(ParseCase{"SpaceSeparator", "2024-03-05 09:07:01.5",
                                                     at(2024, 3, 5, 9, 7, 1, 500000)},
                                           ParseCase{"NoFraction", "2024-03-05T09:07:01", at(2024, 3, 5, 9, 7, 1, 0)},
                                           ParseCase{"NoSeconds", "2024-03-05T09:07", at(2024, 3, 5, 9, 7, 0, 0)},
                                           ParseCase{"DateOnly", "2024-03-05", at(2024, 3, 5, 0, 0, 0, 0)},
                                           ParseCase{"NanosecondsDropped", "2024-03-05T09:07:01.123456789",
                                                     at(2024, 3, 5, 9, 7, 1, 123456)}),
                         [](const auto& info) { return std::string(info.param.label); });

class DateTimeRejectTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DateTimeRejectTest, InvalidText_ThrowsNamingTheText) {
    try {
        parseDateTime(GetParam());
        FAIL() << "accepted " << GetParam();
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid date-time: \"" + GetParam() + "\"");
    }
}

// Well-shaped text with impossible fields is refused as well: month 13, 29 February in a non-leap
// year, hour 24, minute 60. "Z" and "+02:00" are refused because a DateTime is local and has no
// place for an offset.
INSTANTIATE_TEST_SUITE_P(Cases, DateTimeRejectTest,
                         ::testing::Values("", "yesterday", "2024-13-01T00:00:00", "2023-02-29T00:00:00",
                                           "2024-01-01T24:00:00", "2024-01-01T10:60:00", "2024-01-01T10:00:00Z",
                                           "2024-01-01T10:00:00+02:00", "2024-01-01T10:00:00.", "2024-1-01",
                                           "2024-01-01X10:00"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return test_support::paramName(info.param);
                         });

// Holds only if currentDateTime carries nothing finer than microseconds, since the text form would
// lose it.
TEST(DateTime, Now_RoundTripsThroughText) {
    const DateTime now = currentDateTime();
    EXPECT_EQ(parseDateTime(formatDateTime(now)), now);
}

} // namespace
} // namespace vantiro
