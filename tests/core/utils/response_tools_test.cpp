/*
 * Tables of inputs and expected answers for three helpers: writing a byte count, choosing a file
 * name from headers, URL and body, and finding text. The first two make one call per case. The
 * search is driven in slices, the position returned by one call starting the next, and is repeated
 * for slice lengths from one byte to past the whole text.
 */
#include "core/utils/byte_size.h"
#include "core/utils/response_file_name.h"
#include "core/utils/text_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantiro {
namespace {

struct SizeCase {
    const char* name;
    std::uint64_t bytes;
    std::string text;
};

void PrintTo(const SizeCase& value, std::ostream* os) {
    *os << value.name;
}

class ByteSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ByteSizeTest, WritesTheSizeAsApiClientsDo) {
    EXPECT_EQ(formatByteSize(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ByteSizeTest,
    ::testing::Values(SizeCase{"Zero", 0, "0 B"}, SizeCase{"Bytes", 23, "23 B"}, SizeCase{"JustUnderKb", 1023, "1023 B"},
                      SizeCase{"OneKb", 1024, "1 KB"}, SizeCase{"Kb", 1434, "1.4 KB"},
                      SizeCase{"RoundsUpIntoMb", 1048575, "1 MB"}, SizeCase{"Mb", 13316915, "12.7 MB"},
                      SizeCase{"Gb", 1288490189, "1.2 GB"}, SizeCase{"HugeStaysGb", 5ULL << 40, "5120 GB"}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(ByteSizeTest, UsesTheGivenDecimalSeparator) {
    EXPECT_EQ(formatByteSize(1434, ','), "1,4 KB");
}

struct FileNameCase {
    const char* name;
    HeaderList headers;
    std::string url;
    std::string body;
    std::string expected;
};

void PrintTo(const FileNameCase& value, std::ostream* os) {
    *os << value.name;
}

class ResponseFileNameTest : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(ResponseFileNameTest, SuggestsASafeNameWithAnExtension) {
    EXPECT_EQ(suggestedResponseFileName(GetParam().headers, GetParam().url, GetParam().body), GetParam().expected);
}

// The cases fix an order of sources: the disposition header, then the last URL segment, then the
// word response. A segment without an extension takes one from the content type, so /v1/users/
// with JSON gives users.json. With no type the body is looked at, and the spaces before [1,2] do
// not hide the array.
INSTANTIATE_TEST_SUITE_P(
    Names, ResponseFileNameTest,
    ::testing::Values(
        FileNameCase{"DispositionQuoted", {{"content-disposition", "attachment; filename=\"report 2024.csv\""}},
                     "https://h/x", "", "report 2024.csv"},
        FileNameCase{"DispositionExtendedWins",
                     {{"content-disposition", "attachment; filename=\"a.txt\"; filename*=UTF-8''%C3%A9t%C3%A9.pdf"}},
                     "https://h/x", "", "\xC3\xA9t\xC3\xA9.pdf"},
        FileNameCase{"DispositionPathIsCutToItsName",
                     {{"content-disposition", "attachment; filename=\"../../etc/passwd\""}}, "https://h/x", "",
                     "passwd"},
        FileNameCase{"UrlSegmentWithExtension", {}, "https://h/files/data.tar.gz?x=1#y", "", "data.tar.gz"},
        FileNameCase{"UrlSegmentGetsTypeExtension", {{"content-type", "application/json; charset=utf-8"}},
                     "https://h/v1/users/", "{}", "users.json"},
        FileNameCase{"UrlSegmentPercentDecoded", {{"content-type", "image/png"}}, "https://h/my%20photo", "",
                     "my photo.png"},
        FileNameCase{"NoPathUsesResponse", {{"content-type", "text/html"}}, "https://h", "<html></html>",
                     "response.html"},
        FileNameCase{"BodyDecidesWithoutType", {}, "https://h/", "  [1,2]", "response.json"},
        FileNameCase{"PlainText", {}, "", "hello", "response.txt"},
        FileNameCase{"HiddenAndControlCharactersRemoved",
                     {{"content-disposition", "inline; filename=\"..\x01se:cret?.txt\""}}, "", "", "secret.txt"}),
    [](const ::testing::TestParamInfo<FileNameCase>& info) { return std::string(info.param.name); });

struct SearchCase {
    const char* name;
    std::string text;
    std::string needle;
    TextSearch::Options options;
    // Byte offsets, not characters: in NonAsciiNeedleMatchesBytes the accented letter takes two
    // bytes, so the second word starts at 6.
    std::vector<std::size_t> matches;
};

void PrintTo(const SearchCase& value, std::ostream* os) {
    *os << value.name;
}

class TextSearchTest : public ::testing::TestWithParam<SearchCase> {};

// Every slicing of the text gives the same matches as one pass: a match across a slice edge is neither lost nor
// counted twice.
TEST_P(TextSearchTest, FindsTheSameMatchesWhateverTheSlices) {
    const TextSearch search(GetParam().needle, GetParam().options);
    // Goes one past the text's size, so the last round asks for an end beyond the text.
    for (std::size_t slice = 1; slice <= GetParam().text.size() + 1; ++slice) {
        std::vector<std::size_t> matches;
        std::size_t pos = 0;
        while (pos < GetParam().text.size()) {
            // The search object is const, so the returned position is what carries the search from
            // slice to slice. It must lie past a match that crosses the edge: for aa in aaaa with
            // slices of 1, resuming at 1 after the match at 0 would report an overlap.
            pos = search.searchSlice(GetParam().text, pos, pos + slice, matches);
        }
        EXPECT_EQ(matches, GetParam().matches) << "slices of " << slice;
    }
}

// In WholeWord, offsets 3, 8 and 11 are refused because a letter, underscore or digit touches id,
// while parentheses do not count, so 16 stands. In "idid id" both halves of idid fail and the
// search must go on to 5.
INSTANTIATE_TEST_SUITE_P(
    Words, TextSearchTest,
    ::testing::Values(
        SearchCase{"CaseInsensitiveByDefault", "Id id ID iD", "id", {}, {0, 3, 6, 9}},
        SearchCase{"MatchCase", "Id id ID id", "id", {true, false}, {3, 9}},
        SearchCase{"NoOverlaps", "aaaa", "aa", {true, false}, {0, 2}},
        SearchCase{"WholeWord", "id ids _id id9 (id) id", "id", {false, true}, {0, 16, 20}},
        SearchCase{"WholeWordSkipsToTheNextCandidate", "idid id", "id", {true, true}, {5}},
        SearchCase{"NonAsciiIsAWordCharacter", "\xC3\xA9id id\xC3\xA9 id", "id", {false, true}, {10}},
        SearchCase{"NonAsciiNeedleMatchesBytes", "caf\xC3\xA9 CAF\xC3\xA9", "caf\xC3\xA9", {}, {0, 6}},
        SearchCase{"NeedleAtTheVeryEnd", "xyz", "yz", {}, {1}},
        SearchCase{"Nothing", "abc", "d", {}, {}},
        SearchCase{"EmptyNeedle", "abc", "", {}, {}}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantiro
