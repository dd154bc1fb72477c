/*
 * Checks the three steps that stand in front of the parsers: telling the format from text or file
 * names, reading files within size and encoding rules, and refusing input nested too deeply.
 * Detection answers with an optional source, where nullopt means unknown. The reader and the
 * nesting guard report refusals by throwing std::runtime_error, and some tests compare the exact
 * message. Inputs are small literals or files written to a TempDir.
 */
#include "import_test_support.h"
#include "imports/core/import_file_reader.h"
#include "imports/core/import_source.h"
#include "imports/core/nesting_guard.h"

#include <gtest/gtest.h>

namespace vantiro {
namespace {

struct ContentCase {
    const char* name;
    const char* content;
    std::optional<ImportSource> expected;
};

class DetectFromContentTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(DetectFromContentTest, Detect) {
    EXPECT_EQ(detectImportSourceFromFileContent(GetParam().content), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, DetectFromContentTest,
    ::testing::Values(
        ContentCase{"V20", R"({"info": {"schema": "https://schema.getpostman.com/json/collection/v2.0.0/"}})",
                    ImportSource::postmanV2},
        ContentCase{"V21", R"({"schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"})",
                    ImportSource::postmanV21},
        ContentCase{"BothMarkers_V20", "postman/collection/v2.1 postman/collection/v2.0", ImportSource::postmanV2},
        ContentCase{"Environment", R"({"name": "e", "values": []})", ImportSource::postmanEnv},
        ContentCase{"ValuesAndInfo_None", R"({"info": {}, "values": []})", std::nullopt},
        ContentCase{"Nothing_None", "{}", std::nullopt}),
    [](const ::testing::TestParamInfo<ContentCase>& info) { return std::string(info.param.name); });

TEST(ImportSourceTest, DetectFromDirectoryNames) {
    EXPECT_EQ(detectImportSourceFromDirectoryFilenames({"opencollection.yml", "bruno.json"}),
              ImportSource::brunoLegacy);
    EXPECT_EQ(detectImportSourceFromDirectoryFilenames({"a.yml", "opencollection.yml"}), ImportSource::brunoV3);
    EXPECT_EQ(detectImportSourceFromDirectoryFilenames({"collection.bru"}), std::nullopt);
    EXPECT_EQ(toString(ImportSource::brunoV3), "ImportSource.brunoV3");
}

// The refused sequences go beyond broken byte patterns: C0 AF would decode to 0x2F and ED A0 80 to
// U+D800, both forbidden although lead and continuation bytes fit together.
TEST(ImportFileReaderTest, Utf8Validation) {
    EXPECT_TRUE(ImportFileReader::isValidUtf8("plain, Espa\xC3\xB1ol, \xF0\x9F\x98\x80"));
    EXPECT_FALSE(ImportFileReader::isValidUtf8("\xC0\xAF"));         // overlong "/"
    EXPECT_FALSE(ImportFileReader::isValidUtf8("\xED\xA0\x80"));     // surrogate
    EXPECT_FALSE(ImportFileReader::isValidUtf8("\xF4\x90\x80\x80")); // above U+10FFFF
    EXPECT_FALSE(ImportFileReader::isValidUtf8("\xE2\x82"));         // truncated
}

TEST(ImportFileReaderTest, ReadText_StripsByteOrderMarkAndRefusesOversizedFiles) {
    testing::TempDir dir;
    EXPECT_EQ(ImportFileReader::readText(dir.write("bom.bru", "\xEF\xBB\xBFmeta {")), "meta {");
    const auto big = dir.path() / "big.json";
    // Growing an empty file to one byte over the limit avoids writing its content. The added bytes
    // read as NUL, so the message about size also shows that the size is checked before the
    // content.
    std::filesystem::resize_file(dir.write("big.json", ""), ImportFileReader::kMaxFileBytes + 1);
    try {
        ImportFileReader::readText(big);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
    }
}

TEST(ImportFileReaderTest, ReadText_RefusesNulCharactersNamingTheLine) {
    testing::TempDir dir;
    const auto file = dir.write("nul.bru", std::string("meta {\n  name: a\0b\n}\n", 22));
    try {
        ImportFileReader::readText(file);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "File contains a NUL character (line 2)");
    }
}

TEST(ImportFileReaderTest, ReadText_LowerLimitForAKindIsStatedInTheMessage) {
    testing::TempDir dir;
    const auto file = dir.write("big.yml", "");
    // 3 * 1024 * 1024 is the 3145728 in the message. The file is refused by the limit passed to
    // the call, and the third argument supplies the words naming the kind.
    std::filesystem::resize_file(file, 3 * 1024 * 1024);
    try {
        ImportFileReader::readText(file, 2 * 1024 * 1024, "YAML files");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "File is too large to import (3145728 bytes; the limit for YAML files is 2 MiB)");
    }
}

TEST(ImportFileReaderTest, ScanText_ChunksJoinToTheTextAndCharactersAcrossChunkEndsStayWhole) {
    testing::TempDir dir;
    // A two-byte character straddles the first chunk's end.
    const std::string text = std::string((1 << 20) - 1, 'a') + "\xC3\xB1" + std::string(1000, 'b');
    std::string joined;
    std::size_t pieces = 0;
    // Each piece must be valid UTF-8 by itself, so the two-byte character at offsets 1048575 and
    // 1048576 has to be moved whole into one piece. At least two pieces prove that the text really
    // was split.
    ImportFileReader::scanText(dir.write("big.txt", text), [&](std::string_view piece) {
        EXPECT_TRUE(ImportFileReader::isValidUtf8(piece));
        joined.append(piece);
        ++pieces;
    });
    EXPECT_EQ(joined, text);
    EXPECT_GE(pieces, 2U);
    // Here the file ends after the first byte of a two-byte character, so nothing can complete it
    // and the scan has to throw at the end.
    EXPECT_THROW(
        ImportFileReader::scanText(dir.write("cut.txt", std::string(1 << 20, 'a') + "\xC3"), [](std::string_view) {}),
        std::runtime_error);
}

TEST(NestingGuardTest, Json_CountsBracketsOutsideStringsOnly) {
    // The limit is inclusive: three open brackets pass and four throw. Brackets in a string do not
    // count, and the escaped quote must not end that string early.
    EXPECT_NO_THROW(NestingGuard::checkJson(R"({"a": "[[[[[[[[[[[[[[\"[[[["})", 3));
    EXPECT_NO_THROW(NestingGuard::checkJson("[[[]]]", 3));
    EXPECT_THROW(NestingGuard::checkJson("[[[[]]]]", 3), std::runtime_error);
}

TEST(NestingGuardTest, Yaml_RealFilesPassAndDeepNestingIsRefused) {
    // The brackets under code: |- are text of a block scalar and do not count; counting resumes at
    // the less indented line.
    EXPECT_NO_THROW(
        NestingGuard::checkYaml("info:\n  name: a\nruntime:\n  scripts:\n    - type: tests\n      code: |-\n"
                                "        if (a) { if (b) { if (c) { [[[[[[[[[[[[\n"
                                "  other: {a: [1, 2]}\n",
                                10));
    std::string indented;
    for (int i = 0; i < 20; ++i) {
        // Each key is indented one space more than the last, giving 20 nested mappings without a
        // bracket. The dashes below nest 20 sequences on a single line.
        indented += std::string(static_cast<std::size_t>(i), ' ') + "k:\n";
    }
    EXPECT_THROW(NestingGuard::checkYaml(indented, 10), std::runtime_error);
    EXPECT_THROW(NestingGuard::checkYaml("a: " + std::string(20, '{'), 10), std::runtime_error);
    std::string dashes;
    for (int i = 0; i < 20; ++i) {
        dashes += "- ";
    }
    EXPECT_THROW(NestingGuard::checkYaml(dashes + "x\n", 10), std::runtime_error);
}

struct YamlDepthCase {
    const char* name;
    std::string text;
};

std::string repeated(const char* piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

class YamlDepthBypassTest : public ::testing::TestWithParam<YamlDepthCase> {};

// Each text nests 20 levels deep for the YAML reader; none may slip past a limit of 10.
TEST_P(YamlDepthBypassTest, DeepNestingIsRefused) {
    EXPECT_THROW(NestingGuard::checkYaml(GetParam().text, 10), std::runtime_error);
}

// Each text hides its depth from a simple bracket count. Tags and anchors precede the brackets, a
// quote inside a plain scalar opens no string, and [k: adds a sequence and a mapping, so 12
// repeats give 24 levels.
INSTANTIATE_TEST_SUITE_P(
    Cases, YamlDepthBypassTest,
    ::testing::Values(
        YamlDepthCase{"TagBeforeBrackets", "a: !t " + repeated("[", 20) + repeated("]", 20)},
        YamlDepthCase{"VerbatimTag", "a: !<tag:x> " + repeated("[", 20) + repeated("]", 20)},
        YamlDepthCase{"AnchorBeforeBrackets", "a: &x " + repeated("[", 20) + repeated("]", 20)},
        YamlDepthCase{"AnchorAndTagInFlow", "[&a !t " + repeated("[", 20) + repeated("]", 21)},
        YamlDepthCase{"QuoteInsidePlainFlowScalar", "a: [b\"c, " + repeated("[", 20) + repeated("]", 20) + ", d\"]"},
        YamlDepthCase{"SingleQuoteInsidePlainFlowScalar", "[it's, " + repeated("[", 20) + repeated("]", 20) + ", 'x]"},
        YamlDepthCase{"DashesThenBracketsOnTheNextLine",
                      repeated("- ", 12) + "[\n" + repeated("[", 10) + repeated("]", 11)},
        YamlDepthCase{"CarriageReturnLineBreaks",
                      [] {
                          std::string text;
                          for (int i = 0; i < 20; ++i) {
                              // A lone carriage return is a line break in YAML, so these are 20
                              // nested keys and not one long line.
                              text += std::string(static_cast<std::size_t>(i), ' ') + "k:\r";
                          }
                          return text + std::string(20, ' ') + "v\r";
                      }()},
        YamlDepthCase{"DocumentMarker", "--- " + repeated("[", 20) + repeated("]", 20)},
        YamlDepthCase{"KeyValuePairsInsideFlowSequences", repeated("[k: ", 12) + "v" + repeated("]", 12)},
        // The YAML reader takes each of these sequences for the key of a pair and opens a mapping
        // around it: 26 levels, although the brackets alone give 12.
        YamlDepthCase{"FlowCollectionsTakenForKeys", "a:\n" + repeated("  [[k:\n", 6) + "  v"},
        // Found by fuzzing: the YAML reader opens a pair at ":x" right after a bracket.
        YamlDepthCase{"ColonRightAfterABracket", "[[[,[[:l" + repeated("]", 5)},
        YamlDepthCase{"LineAfterBlockScalarIndentedLessThanItsFirstLine",
                      "- a: |\n     text\n  b: " + repeated("[", 20) + repeated("]", 20)}),
    [](const ::testing::TestParamInfo<YamlDepthCase>& info) { return std::string(info.param.name); });

// The opposite risk: brackets inside quoted or plain scalars are text, also after a tag, and must
// not be counted towards the limit of 10.
TEST(NestingGuardTest, Yaml_QuotedAndPlainTextWithBracketsPasses) {
    EXPECT_NO_THROW(
        NestingGuard::checkYaml("a: \"[[[[[[[[[[[[\"\nb: it's [[[[[[[[[[[[\nc: ['x]]]]', \"[[[[[[[[[[[[\"]\n"
                                "d: [{\"k\":\"[[[[[[[[[[[[\"}, !t x, &y z]\ne: !!str x [[[[[[[[[[[[\n",
                                10));
}

} // namespace
} // namespace vantiro
