/*
 * Checks the replacement of {{name}} placeholders, from a map of variables or from values made on
 * the spot, and the encoding of the text around them. Resolving must leave unknown or malformed
 * placeholders as they are, so many expected texts keep their braces. Encoding goes by form alone
 * and takes no map. The resolve table and the large-text test share one constant map.
 */
#include "core/utils/variable_resolver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>

namespace vantiro {
namespace {

struct ResolveCase {
    const char* name;
    std::string text;
    std::string expected;
};

class VariableResolverTest : public ::testing::TestWithParam<ResolveCase> {};

// Several entries are traps: empty tells a known empty value from a missing name, loop holds a
// placeholder that must not be resolved in turn, my must not match the start of {{my-var}}, and
// $guid must win over the generated value.
const VariableResolver::Variables kVariables{
    {"host", "api.test"}, {"a", "1"}, {"b", "2"}, {"empty", ""}, {"loop", "{{b}}"}, {"my", "x"}, {"A_9", "ok"},
    {"client-id", "cid"}, {"api.key", "k"}, {"$guid", "mine"},
};

TEST_P(VariableResolverTest, ResolvesOnlyWellFormedKnownPlaceholders) {
    EXPECT_EQ(VariableResolver::resolve(GetParam().text, kVariables), GetParam().expected);
}

// An opening that fails does not consume what follows: in "{{a {{b}}" the space ends the first try
// and {{b}} is still found. Extra braces stay outside the innermost pair, so six opening braces
// before a leave four and then 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, VariableResolverTest,
    ::testing::Values(
        ResolveCase{"Simple", "{{host}}/users", "api.test/users"},
        ResolveCase{"WordCharacters", "{{A_9}}", "ok"},
        ResolveCase{"Adjacent", "{{a}}{{b}}", "12"},
        ResolveCase{"MissingLeftUntouched", "{{missing}}-{{a}}", "{{missing}}-1"},
        ResolveCase{"TripleBraces", "{{{host}}}", "{api.test}"},
        ResolveCase{"SpacesInside", "{{ host }}", "{{ host }}"},
        ResolveCase{"Hyphen", "{{client-id}}", "cid"},
        ResolveCase{"Dot", "{{api.key}}", "k"},
        ResolveCase{"HyphenUnknownLeftUntouched", "{{my-var}}", "{{my-var}}"},
        ResolveCase{"VariableWinsOverDynamicValue", "{{$guid}}", "mine"},
        ResolveCase{"UnknownDynamicNameLeftUntouched", "{{$nothing}}", "{{$nothing}}"},
        ResolveCase{"DollarOnly", "{{$}}", "{{$}}"},
        ResolveCase{"DollarInsideName", "{{a$b}}", "{{a$b}}"},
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

// Dynamic values are made at each occurrence, in the forms other clients send them.
TEST(VariableResolver, DynamicValues_AreFreshForEachOccurrenceInTheirForm) {
    struct Form {
        const char* name;
        const char* pattern;
    };
    // The UUID patterns fix the version digit 4 and a variant digit of 8, 9, a or b. The timestamp
    // pattern takes ten digits starting with 1, which holds for Unix times from 1000000000 to
    // 1999999999. $randomInt may give both 0 and 1000.
    const Form forms[] = {
        {"$guid", "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"},
        {"$randomUUID", "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"},
        {"$uuid", "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"},
        {"$timestamp", "^1[0-9]{9}$"},
        {"$isoTimestamp", "^20[0-9]{2}-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-6][0-9]\\.[0-9]{3}Z$"},
        {"$randomInt", "^([0-9]|[1-9][0-9]{1,2}|1000)$"},
        {"$randomBoolean", "^(true|false)$"},
        {"$randomAlphaNumeric", "^[a-z0-9]$"},
        {"$randomIP", "^[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}$"},
        {"$randomPort", "^[0-9]{1,5}$"},
    };
    for (const Form& form : forms) {
        const std::string text = std::string("{{") + form.name + "}}";
        // The map is empty so that no variable can take the place of the generated value.
        const std::string value = VariableResolver::resolve(text, {});
        EXPECT_TRUE(std::regex_match(value, std::regex(form.pattern))) << form.name << " gave " << value;
    }
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // The clock is read once above and again inside resolve, so a difference of up to two seconds
    // is allowed.
    EXPECT_LE(std::abs(std::stoll(VariableResolver::resolve("{{$timestamp}}", {})) - now), 2);
    const std::string two = VariableResolver::resolve("{{$guid}} {{$guid}}", {});
    // A UUID has 36 characters, so the space is at index 36 and the second value starts at 37.
    EXPECT_NE(two.substr(0, 36), two.substr(37));
    EXPECT_NE(VariableResolver::resolve("{{$guid}}", {}), VariableResolver::resolve("{{$guid}}", {}));
}

TEST(VariableResolver, NameRule_AcceptsWhatPeersUseAndRefusesTheRest) {
    for (const char* name : {"host", "A_9", "client-id", "api.key", "a-b.c_d", "-", "."}) {
        EXPECT_TRUE(VariableResolver::isValidName(name)) << name;
    }
    // $guid is refused as a variable name, although resolve does use such an entry when the map
    // has one.
    for (const char* name : {"", "a b", "a{b}", "$guid", "a\xC3\xB1o", "a/b", "a:b"}) {
        EXPECT_FALSE(VariableResolver::isValidName(name)) << name;
    }
}

TEST(VariableResolver, LargeTextWithManyPlaceholders_ResolvesEveryOne) {
    std::string text;
    std::string expected;
    // Builds 1.5 million characters. Shifting the rest of the text at each of the 100,000
    // replacements would make this very slow.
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
        // Only ASCII letters change, so braces and hyphens pass through and letter case alone
        // shows which parts were encoded.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

TEST_P(EncodeAroundPlaceholdersTest, KeepsWellFormedPlaceholdersAndEncodesTheRest) {
    EXPECT_EQ(VariableResolver::encodeAroundPlaceholders(GetParam().text, shout), GetParam().expected);
}

// Names need only be well formed, not known: {{token}} is kept with no map at hand. A space breaks
// the form, so {{a b}} becomes {{A B}}. In {{{x}}} the small x shows that the inner pair was
// recognized.
INSTANTIATE_TEST_SUITE_P(Cases, EncodeAroundPlaceholdersTest,
                         ::testing::Values(EncodeCase{"Alone", "{{token}}", "{{token}}"},
                                           EncodeCase{"Around", "a{{b}}c", "A{{b}}C"},
                                           EncodeCase{"Adjacent", "{{a}}{{b}}", "{{a}}{{b}}"},
                                           EncodeCase{"MalformedEncoded", "{{a b}} {{ c }}", "{{A B}} {{ C }}"},
                                           EncodeCase{"HyphenAndDynamicNamesKept", "{{a-b}}/{{$guid}}", "{{a-b}}/{{$guid}}"},
                                           EncodeCase{"TripleBraces", "{{{x}}}", "{{{x}}}"},
                                           EncodeCase{"Empty", "", ""},
                                           EncodeCase{"NoPlaceholder", "abc", "ABC"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantiro
