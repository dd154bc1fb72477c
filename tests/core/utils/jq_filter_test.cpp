/*
 * Runs jq programs over JSON text with JqFilter::run and checks the status, output and error that
 * come back. The value-parameterized suites cover the two places a filter can run, so a difference
 * between them fails under a name that tells which one broke. The worker path is state shared by
 * the whole process, so a test that changes it must put it back before the next one starts. Small
 * programs come first, then a large array compared with an unsplit run, then limits and
 * cancellation.
 */
#include "core/utils/jq_filter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <tuple>

namespace vantiro {
namespace {

using Status = JqFilter::Result::Status;
using namespace std::chrono_literals;

struct FilterCase {
    const char* name;
    std::string json;
    std::string program;
    Status status;
    // The whole output for ok, the start of the message for errors.
    std::string expected;
};

// GoogleTest finds this through the argument's namespace when it prints a parameter; without it
// the struct would be dumped as raw bytes.
void PrintTo(const FilterCase& value, std::ostream* os) {
    *os << value.name;
}

// Where the filter runs: in the worker program the app starts, or in processes forked from this one (when the
// worker is missing). Both must give the same.
enum class Where { worker, forked };

std::string nameOf(Where where) {
    return where == Where::worker ? "InTheWorker" : "Forked";
}

// Test names: the case's, then where it ran.
template <typename Case> std::string caseAndWhere(const ::testing::TestParamInfo<std::tuple<Case, Where>>& info) {
    return std::string(std::get<0>(info.param).name) + nameOf(std::get<1>(info.param));
}

// Chooses where for the life of a test, then goes back to the worker the build made.
class WhereScope {
public:
    explicit WhereScope(Where where) {
        if (where == Where::forked) {
            JqFilter::setWorkerProgram("");
        }
    }
    // Also runs when an ASSERT leaves the test body early, so a failed forked case does not push
    // later worker cases into forking.
    ~WhereScope() { JqFilter::setWorkerProgram(s_builtWorker); }
    WhereScope(const WhereScope&) = delete;
    WhereScope& operator=(const WhereScope&) = delete;

    // Read during static initialization, before a test body can replace the path. Reading it in
    // the constructor instead could save a path another test had set.
    static inline const std::string s_builtWorker = JqFilter::workerProgram();
};

class JqFilterTest : public ::testing::TestWithParam<std::tuple<FilterCase, Where>> {};

TEST_P(JqFilterTest, GivesTheProgramsResultsOrItsError) {
    const auto& [filter, where] = GetParam();
    const WhereScope scope(where);
    JqFilter::Limits limits;
    limits.time = 5s;
    const JqFilter::Result result = JqFilter::run(filter.json, filter.program, limits);
    // Stops here on a wrong status, since expected means the whole output for one status and a
    // message prefix for the other.
    ASSERT_EQ(result.status, filter.status) << result.error;
    if (filter.status == Status::ok) {
        EXPECT_EQ(result.output, filter.expected);
        EXPECT_EQ(result.error, "");
    } else {
        // An error discards results already made: [1,"x"] through .[] | . + 1 gives 2 before it
        // fails on the string, yet the output must be empty.
        EXPECT_EQ(result.output, "");
        // Only the start is compared, so the rest of the message may vary. If the message is
        // shorter than the prefix, substr returns it whole and the comparison simply fails.
        EXPECT_EQ(result.error.substr(0, filter.expected.size()), filter.expected) << result.error;
    }
}

TEST(JqFilterWorker, TheBuildsWorkerIsFoundAndAMissingOneIsFilteredWithout) {
    EXPECT_NE(WhereScope::s_builtWorker, "");
    JqFilter::setWorkerProgram("/nonexistent/vantiro-jq");
    const JqFilter::Result result = JqFilter::run("[1,2]", ".[] | . * 2", JqFilter::Limits{});
    JqFilter::setWorkerProgram(WhereScope::s_builtWorker);
    EXPECT_EQ(result.status, Status::ok) << result.error;
    EXPECT_EQ(result.output, "2\n4\n");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, JqFilterTest,
    ::testing::Combine(
        ::testing::Values(
            FilterCase{"Identity", R"({"a":[1,{"b":null}]})", ".", Status::ok,
                       "{\n  \"a\": [\n    1,\n    {\n      \"b\": null\n    }\n  ]\n}\n"},
            FilterCase{"EachId", R"([{"id":1},{"id":"x"},{}])", ".[] | .id", Status::ok, "1\n\"x\"\nnull\n"},
            FilterCase{"NoResults", R"([])", ".[]", Status::ok, ""},
            FilterCase{"UnicodeKept", R"({"s":"\u00e9\ud83d\ude00"})", ".s", Status::ok,
                       "\"\xC3\xA9\xF0\x9F\x98\x80\"\n"},
            FilterCase{"SyntaxError", R"({})", ".a |", Status::error, "jq: error: syntax error"},
            FilterCase{"RuntimeError", R"({"a":1})", ".a.b", Status::error,
                       "jq: error: Cannot index number with string \"b\""},
            FilterCase{"BodyNotJson", R"({"a":)", ".", Status::error, "The body is not valid JSON: "},
            FilterCase{"ErrorAfterSomeResults", R"([1,"x"])", ".[] | . + 1", Status::error, "jq: error: string"},
            // Programs that start by taking each element are filtered an element at a time; these hold them to
            // what the program means as a whole.
            FilterCase{"EachElement", R"([{"id":1}, [2] ,"x"])", " .[]", Status::ok,
                       "{\n  \"id\": 1\n}\n[\n  2\n]\n\"x\"\n"},
            FilterCase{"FieldChain", R"([{"a":{"b":1}},{"a":{"b":"x"}}])", ".[].a.b", Status::ok, "1\n\"x\"\n"},
            FilterCase{"FieldChainThenPipe", R"([{"a":{"b":1}},{"a":{"b":2}}])", ".[].a|.b * 10", Status::ok,
                       "10\n20\n"},
            FilterCase{"CommaReachesTheWholeArray", R"([{"a":1},{"a":2}])", ".[].a, length", Status::ok, "1\n2\n2\n"},
            FilterCase{"UpdateOfEachElement", R"([1,2])", ".[] |= . + 1", Status::ok, "[\n  2,\n  3\n]\n"},
            FilterCase{"OnlyACommentAfterThePipe", R"([1])", ".[] | # nothing", Status::error,
                       "jq: error: syntax error"},
            FilterCase{"LineOfTheProgramKept", R"([1])", "\n.[] | $__loc__.line", Status::ok, "2\n"},
            FilterCase{"BracketsAndQuotesInStrings", R"([" ], [ {", "\\\"]\\\\", {"k":"}"}])", ".[]", Status::ok,
                       "\" ], [ {\"\n\"\\\\\\\"]\\\\\\\\\"\n{\n  \"k\": \"}\"\n}\n"},
            FilterCase{"ElementNotJson", R"([1,{"a":}])", ".[]", Status::error, "The body is not valid JSON: "},
            FilterCase{"TrailingComma", R"([1,])", ".[]", Status::error, "The body is not valid JSON: "},
            FilterCase{"TwoArrays", R"([1] [2])", ".[]", Status::error, "The body is not valid JSON: "},
            FilterCase{"NotJsonAfterAnError", R"([1,"x",{])", ".[] | . + 1", Status::error,
                       "The body is not valid JSON: "},
            FilterCase{"HaltEndsTheResults", R"([1,2,3])", ".[] | if . == 2 then halt else . end", Status::ok, "1\n"},
            // This libjq leaves the callbacks of `input` and `debug` unset: they must not call through them.
            FilterCase{"InputFindsNoMore", R"({"a":1})", "input", Status::error, "jq: error: "},
            FilterCase{"DebugIsDropped", R"({"a":1})", "debug | .a", Status::ok, "1\n"}),
        ::testing::Values(Where::worker, Where::forked)),
    caseAndWhere<FilterCase>);

// A large array is shared among several processes; what they give together must be what filtering the text in
// one piece gives (a program in parentheses is always filtered whole).
struct LargeArrayCase {
    const char* name;
    // Replaces element 900 of the 1,000 (each about 2 KB), when set.
    std::string lateElement;
    // Also run as "(" + program + ")", so it must stay valid inside parentheses; a trailing #
    // comment would swallow the closing one.
    std::string program;
};

void PrintTo(const LargeArrayCase& value, std::ostream* os) {
    *os << value.name;
}

class JqFilterLargeArrayTest : public ::testing::TestWithParam<std::tuple<LargeArrayCase, Where>> {};

TEST_P(JqFilterLargeArrayTest, GivesWhatTheWholeTextGives) {
    const auto& [large, where] = GetParam();
    const WhereScope scope(where);
    std::string json = "[";
    for (int i = 0; i < 1000; ++i) {
        json += i == 0 ? "\n" : ",\n";
        // Replacing an element this far in puts it behind 900 ordinary ones, about 1.8 MB into the
        // text.
        if (i == 900 && !large.lateElement.empty()) {
            json += large.lateElement;
            continue;
        }
        json += R"({"id":)" + std::to_string(i) + R"(,"text":")" + std::string(2000, 'x') + R"("})";
    }
    json += "\n]";
    JqFilter::Limits limits;
    limits.time = 20s;
    const JqFilter::Result pieces = JqFilter::run(json, large.program, limits);
    // The same program run unsplit serves as the expected answer, so the cases need no expected
    // output of their own.
    const JqFilter::Result whole = JqFilter::run(json, "(" + large.program + ")", limits);
    EXPECT_EQ(pieces, whole) << pieces.error;
    // Two empty results would be equal and prove nothing, so something must have come out.
    EXPECT_NE(whole.output + whole.error, "");
}

// ErrorInALatePart adds 1 to "late" at element 900, after 900 elements that gave numbers.
// HaltInTheFirstPart gives 0, 1 and 2, and the halt must silence the later parts too.
// HaltBeforeALateElementNotJson has a halt at element 3 and bad JSON at 900, and the pieces must
// settle it as the whole run does.
INSTANTIATE_TEST_SUITE_P(
    Shared, JqFilterLargeArrayTest,
    ::testing::Combine(::testing::Values(LargeArrayCase{"EveryResultInOrder", "", ".[] | .id"},
                                         LargeArrayCase{"FieldChain", "", ".[].id"},
                                         LargeArrayCase{"HaltInTheFirstPart", "",
                                                        ".[] | if .id == 3 then halt else .id end"},
                                         LargeArrayCase{"ErrorInALatePart", R"({"id":"late"})", ".[] | .id + 1"},
                                         LargeArrayCase{"LateElementNotJson", R"({"id":})", ".[] | .id"},
                                         LargeArrayCase{"HaltBeforeALateElementNotJson", R"({"id":})",
                                                        ".[] | if .id == 3 then halt else .id end"},
                                         LargeArrayCase{"NoMoreInputs", "", ".[] | input"}),
                       ::testing::Values(Where::worker, Where::forked)),
    caseAndWhere<LargeArrayCase>);

struct LimitCase {
    const char* name;
    std::string program;
    JqFilter::Limits limits;
    Status status;
};

JqFilter::Limits limitsOf(std::chrono::milliseconds time, std::size_t output, std::size_t memory) {
    JqFilter::Limits limits;
    limits.time = time;
    limits.maxOutputBytes = output;
    limits.maxMemoryBytes = memory;
    return limits;
}

void PrintTo(const LimitCase& value, std::ostream* os) {
    *os << value.name;
}

class JqFilterLimitTest : public ::testing::TestWithParam<std::tuple<LimitCase, Where>> {};

TEST_P(JqFilterLimitTest, RunawayProgramIsStopped) {
    const auto& [limit, where] = GetParam();
    const WhereScope scope(where);
    const JqFilter::Result result = JqFilter::run("0", limit.program, limit.limits);
    EXPECT_EQ(result.status, limit.status);
    // What was produced before the limit struck is dropped, even for EndlessOutput, which had
    // results to give.
    EXPECT_EQ(result.output, "");
}

// Each case is meant to hit one limit first. The loop gives no output and gets 300 ms; the other
// two get 20 s, so time should not end them. HugeValue would print only ten digits, but it must
// collect a billion numbers first, so it runs into the 16 MiB of memory, which is reported with
// the same status as too much output.
INSTANTIATE_TEST_SUITE_P(Runaway, JqFilterLimitTest,
                         ::testing::Combine(::testing::Values(LimitCase{"LoopsForever", "def f: f; f",
                                                                        limitsOf(300ms, 1 << 20, 0), Status::timedOut},
                                                              LimitCase{"EndlessOutput", "repeat(\"abcdefgh\")",
                                                                        limitsOf(20s, 1 << 20, 0), Status::tooLarge},
                                                              LimitCase{"HugeValue", "[range(1e9)] | length",
                                                                        limitsOf(20s, 1 << 20, 16 << 20),
                                                                        Status::tooLarge}),
                                            ::testing::Values(Where::worker, Where::forked)),
                         caseAndWhere<LimitCase>);

class JqFilterCancelTest : public ::testing::TestWithParam<Where> {};

TEST_P(JqFilterCancelTest, CancelledRunStopsWithoutOutput) {
    const WhereScope scope(GetParam());
    // Atomic because the canceller thread writes it while the run's callback reads it.
    std::atomic<bool> cancelled{false};
    std::thread canceller([&cancelled] {
        std::this_thread::sleep_for(100ms);
        cancelled = true;
    });
    // The 20 s limit lies far beyond the 100 ms delay, so a run that ignored the callback would
    // not end as cancelled and would fail the check.
    const JqFilter::Result result =
        JqFilter::run("0", "def f: f; f", limitsOf(20s, 1 << 20, 0), [&cancelled] { return cancelled.load(); });
    canceller.join();
    EXPECT_EQ(result.status, Status::cancelled);
}

INSTANTIATE_TEST_SUITE_P(Where, JqFilterCancelTest, ::testing::Values(Where::worker, Where::forked),
                         [](const auto& info) { return nameOf(info.param); });

} // namespace
} // namespace vantiro
