/*
 * Checks the text form in which form, GraphQL and binary bodies are stored. A variant holds any of
 * the three, so one parameterized test can write a body, read it back and write it again. Separate
 * tests pin the exact text written and the defaults for members that are absent. The last suite
 * feeds malformed text to each reader and compares the error message word for word.
 */
#include "domain/entities/body_content.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <variant>

namespace vantiro {
namespace {

using Content = std::variant<std::vector<FormField>, GraphqlBody, BinaryBody>;

struct RoundTripCase {
    const char* name;
    Content content;
};

// Picks the writer from the alternative the variant holds. The final std::get relies on the two
// checks before it: with neither a form nor GraphQL, a binary body is what remains.
std::string write(const Content& content) {
    if (const auto* fields = std::get_if<std::vector<FormField>>(&content)) {
        return BodyContent::writeFields(*fields);
    }
    if (const auto* graphql = std::get_if<GraphqlBody>(&content)) {
        return BodyContent::writeGraphql(*graphql);
    }
    return BodyContent::writeBinary(std::get<BinaryBody>(content));
}

// The stored text does not say which kind of body it is, so the reader is chosen by the
// alternative in `shape`. The value inside `shape` is not used.
Content readLike(const Content& shape, const std::string& text) {
    if (std::holds_alternative<std::vector<FormField>>(shape)) {
        return BodyContent::readFields(text);
    }
    if (std::holds_alternative<GraphqlBody>(shape)) {
        return BodyContent::readGraphql(text);
    }
    return BodyContent::readBinary(text);
}

class BodyContentRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(BodyContentRoundTrip, WrittenThenReadGivesTheSameContent) {
    const std::string text = write(GetParam().content);
    // The stored text is printed on failure, since the two variants alone would not show whether
    // writing or reading went wrong.
    EXPECT_EQ(readLike(GetParam().content, text), GetParam().content) << text;
    // Writing is deterministic: what was read writes the same text again, so an unchanged body
    // never looks edited.
    EXPECT_EQ(write(readLike(GetParam().content, text)), text);
}

// Has non-ASCII letters and a space in the path and a content type that is set. The round trip and
// the exact-text test share it.
const FormField kFile{"avatar", "/home/me/pics/ü ñ.png", true, FormField::Type::file, "image/png"};

// The placeholder row has an empty content type while others have none. The two must stay distinct
// after reading, so "" may not come back as nullopt.
INSTANTIATE_TEST_SUITE_P(
    Forms, BodyContentRoundTrip,
    ::testing::Values(
        RoundTripCase{"EmptyForm", std::vector<FormField>{}},
        RoundTripCase{"TextAndDisabledRows",
                      std::vector<FormField>{{"a", "1", true, FormField::Type::text, std::nullopt},
                                             {"b c", "&=?", false, FormField::Type::text, std::nullopt}}},
        RoundTripCase{"FileRowWithContentType", std::vector<FormField>{kFile}},
        RoundTripCase{"UnicodeQuotesAndPlaceholders",
                      std::vector<FormField>{{"{{k}}", "日本語 \"q\" \\ \n\t 😀", true, FormField::Type::text, ""}}},
        RoundTripCase{"EmptyKeyAndValue", std::vector<FormField>{{"", "", true, FormField::Type::file, std::nullopt}}}),
    [](const auto& info) { return std::string(info.param.name); });

// GraphQL variables are kept as plain text, so JSON that is still being typed, such as an unclosed
// brace, has to come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Others, BodyContentRoundTrip,
    ::testing::Values(RoundTripCase{"GraphqlWithHalfWrittenVariables",
                                    GraphqlBody{"query Q($id: ID!) { item(id: $id) { name } }", "{\"id\": \"{{id\"\n"}},
                      RoundTripCase{"GraphqlEmpty", GraphqlBody{}},
                      RoundTripCase{"BinaryPath", BinaryBody{"C:\\data\\dump 1.bin"}},
                      RoundTripCase{"BinaryUnicodePath", BinaryBody{"/tmp/é/😀.dat"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Pins the member order, the lack of spaces and the unescaped UTF-8. The content type is left out
// when unset, as the second row shows. Variables are written as a JSON string, "{}" in quotes, and
// not as a nested object.
TEST(BodyContent, Fields_AreStoredInTheDocumentedForm) {
    EXPECT_EQ(BodyContent::writeFields({kFile, {"n", "v", false, FormField::Type::text, std::nullopt}}),
              R"([{"key":"avatar","value":"/home/me/pics/ü ñ.png","enabled":true,"type":"file","contentType":"image/png"},)"
              R"({"key":"n","value":"v","enabled":false,"type":"text"}])");
    EXPECT_EQ(BodyContent::writeGraphql({"{ a }", "{}"}), R"({"query":"{ a }","variables":"{}"})");
    EXPECT_EQ(BodyContent::writeBinary({"/a"}), R"({"path":"/a"})");
}

// Older or shorter text may lack members: a row with just a key reads as an enabled text field
// with an empty value and no content type.
TEST(BodyContent, MissingOptionalMembers_TakeTheirDefaults) {
    const std::vector<FormField> expected = {{"k", "", true, FormField::Type::text, std::nullopt}};
    EXPECT_EQ(BodyContent::readFields(R"([{"key": "k"}])"), expected);
    EXPECT_EQ(BodyContent::readGraphql(R"({"query": "{ a }"})"), (GraphqlBody{"{ a }", ""}));
}

struct MalformedCase {
    const char* name;
    // Selects which of the three readers gets the text, because the same text can be wrong for
    // different reasons in each.
    enum class Kind { form, graphql, binary } kind;
    std::string text;
    std::string message;
};

class BodyContentMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(BodyContentMalformed, IsRefusedWithASentenceSayingWhy) {
    const MalformedCase& c = GetParam();
    try {
        switch (c.kind) {
        case MalformedCase::Kind::form:
            BodyContent::readFields(c.text);
            break;
        case MalformedCase::Kind::graphql:
            BodyContent::readGraphql(c.text);
            break;
        case MalformedCase::Kind::binary:
            BodyContent::readBinary(c.text);
            break;
        }
        // Reached when the reader accepted the text. An exception of another type is not caught
        // below and fails the test as well.
        FAIL() << "read malformed text";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

// The deeply nested case is 100000 opening brackets. It is also unfinished JSON, but the message
// about depth must win. Empty GraphQL text counts as invalid JSON, not as an empty body. A binary
// body has no default for its path, so "{}" is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyContentMalformed,
    ::testing::Values(
        MalformedCase{"FormNotJson", MalformedCase::Kind::form, "a=1&b=2", "The form body is not valid JSON"},
        MalformedCase{"FormNotAList", MalformedCase::Kind::form, R"({"key": "a"})",
                      "The form body is not a list of fields"},
        MalformedCase{"FormRowNotObject", MalformedCase::Kind::form, "[1]", "A form field is not a JSON object"},
        MalformedCase{"FormValueNotText", MalformedCase::Kind::form, R"([{"value": 3}])",
                      "A form field's \"value\" is not text"},
        MalformedCase{"FormUnknownType", MalformedCase::Kind::form, R"([{"type": "blob"}])",
                      "A form field's type \"blob\" is neither text nor file"},
        MalformedCase{"FormEnabledNotBool", MalformedCase::Kind::form, R"([{"enabled": "yes"}])",
                      "A form field's \"enabled\" is not true or false"},
        MalformedCase{"FormNestedDeeply", MalformedCase::Kind::form, std::string(100000, '['),
                      "The form body is nested too deeply"},
        MalformedCase{"GraphqlList", MalformedCase::Kind::graphql, "[]", "The GraphQL body is not a JSON object"},
        MalformedCase{"GraphqlEmptyText", MalformedCase::Kind::graphql, "", "The GraphQL body is not valid JSON"},
        MalformedCase{"BinaryWithoutPath", MalformedCase::Kind::binary, "{}", "The binary body has no \"path\""},
        MalformedCase{"BinaryPathNotText", MalformedCase::Kind::binary, R"({"path": ["/a"]})",
                      "The binary body's \"path\" is not text"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantiro
