#include "core/utils/variable_resolver.h"

#include <gtest/gtest.h>

#include <string>

namespace vantiro {
namespace {

struct ResolveCase {
    const char* name;
    std::string text;
    std::string expected;
};

class VariableResolverTest : public ::testing::TestWithParam<ResolveCase> {};

const VariableResolver::Variables kVariables{
    {"host", "api.test"}, {"a", "1"}, {"b", "2"}, {"empty", ""}, {"loop", "{{b}}"}, {"my", "x"}, {"A_9", "ok"},
};

TEST_P(VariableResolverTest, ResolvesOnlyWellFormedKnownPlaceholders) {
    EXPECT_EQ(VariableResolver::resolve(GetParam().text, kVariables), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VariableResolverTest,
    ::testing::Values(
        ResolveCase{"Simple", "{{host}}/users", "api.test/users"},
        ResolveCase{"WordCharacters", "{{A_9}}", "ok"},
        ResolveCase{"Adjacent", "{{a}}{{b}}", "12"},
        ResolveCase{"MissingLeftUntouched", "{{missing}}-{{a}}", "{{missing}}-1"},
        ResolveCase{"TripleBraces", "{{{host}}}", "{api.test}"},
        ResolveCase{"SpacesInside", "{{ host }}", "{{ host }}"},
        ResolveCase{"Hyphen", "{{my-var}}", "{{my-var}}"},
        ResolveCase{"Dot", "{{a.b}}", "{{a.b}}"},
        ResolveCase{"NonAsciiLetter", "{{a\xC3\xB1o}}", "{{a\xC3\xB1o}}"},
        ResolveCase{"CaseSensitive", "{{Host}}", "{{Host}}"},
        ResolveCase{"EmptyName", "{{}}", "{{}}"},
        ResolveCase{"EmptyValueRemovesPlaceholder", "x{{empty}}y", "xy"},
        ResolveCase{"ValueNotResolvedAgain", "{{loop}}", "{{b}}"},
        ResolveCase{"SingleClosingBrace", "{{a}", "{{a}"},
        ResolveCase{"UnclosedThenValid", "{{a {{b}}", "{{a 2"},
        ResolveCase{"ManyOpeningBraces", "{{{{{{a}}", "{{{{1"},
        ResolveCase{"AtEnd", "prefix{{", "prefix{{"},
        ResolveCase{"NoPlaceholders", "plain text", "plain text"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VariableResolver, EmptyMap_ReturnsTextUnchanged) {
    EXPECT_EQ(VariableResolver::resolve("{{host}}/x", {}), "{{host}}/x");
}

TEST(VariableResolver, LargeTextWithManyPlaceholders_ResolvesEveryOne) {
    std::string text;
    std::string expected;
    for (int i = 0; i < 100000; ++i) {
        text += "{{a}}-{{nope}}|";
        expected += "1-{{nope}}|";
    }
    EXPECT_EQ(VariableResolver::resolve(text, kVariables), expected);
}

} // namespace
} // namespace vantiro

namespace vantiro {
namespace {

struct EncodeCase {
    const char* name;
    const char* text;
    const char* expected;
};

class EncodeAroundPlaceholdersTest : public ::testing::TestWithParam<EncodeCase> {};

// Upper-cases everything so the encoded parts are easy to see.
std::string shout(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

TEST_P(EncodeAroundPlaceholdersTest, KeepsWellFormedPlaceholdersAndEncodesTheRest) {
    EXPECT_EQ(VariableResolver::encodeAroundPlaceholders(GetParam().text, shout), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodeAroundPlaceholdersTest,
                         ::testing::Values(EncodeCase{"Alone", "{{token}}", "{{token}}"},
                                           EncodeCase{"Around", "a{{b}}c", "A{{b}}C"},
                                           EncodeCase{"Adjacent", "{{a}}{{b}}", "{{a}}{{b}}"},
                                           EncodeCase{"MalformedEncoded", "{{a-b}} {{ c }}", "{{A-B}} {{ C }}"},
                                           EncodeCase{"TripleBraces", "{{{x}}}", "{{{x}}}"},
                                           EncodeCase{"Empty", "", ""},
                                           EncodeCase{"NoPlaceholder", "abc", "ABC"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantiro
