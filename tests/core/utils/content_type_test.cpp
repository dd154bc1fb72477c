#include "core/utils/content_type.h"

#include <gtest/gtest.h>

#include <string>

namespace vantiro {
namespace {

struct DetectCase {
    const char* name;
    HeaderList headers;
    std::string body;
    ContentType expected;
};

class DetectContentTypeTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectContentTypeTest, ChoosesHeaderFirstThenBody) {
    EXPECT_EQ(detectContentType(GetParam().headers, GetParam().body), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DetectContentTypeTest,
    ::testing::Values(
        DetectCase{"JsonWithCharsetWhateverBody", {{"Content-Type", "application/json; charset=utf-8"}}, "<html>",
                   ContentType::json},
        DetectCase{"MixedCaseHeaderNameAndValue", {{"CONTENT-TYPE", " Text/HTML ;x=y"}}, "{}", ContentType::html},
        DetectCase{"VendorJson", {{"content-type", "application/vnd.api+json"}}, "", ContentType::json},
        DetectCase{"ProblemJsonIsNotMatched", {{"content-type", "application/problem+json"}}, "x", ContentType::text},
        DetectCase{"SoapXml", {{"content-type", "application/soap+xml"}}, "", ContentType::xml},
        DetectCase{"XhtmlIsXml", {{"content-type", "application/xhtml+xml"}}, "", ContentType::xml},
        DetectCase{"JavascriptIsJson", {{"content-type", "text/javascript"}}, "", ContentType::json},
        DetectCase{"Yaml", {{"content-type", "application/x-yaml"}}, "", ContentType::yaml},
        DetectCase{"Markdown", {{"content-type", "text/x-markdown"}}, "", ContentType::markdown},
        DetectCase{"FirstContentTypeWins",
                   {{"x-other", "application/json"}, {"content-type", "text/xml"}, {"Content-Type", "text/html"}}, "",
                   ContentType::xml},
        DetectCase{"PlainTextHeaderParsableJson", {{"content-type", "text/plain"}}, " {\"a\":1}\n", ContentType::json},
        DetectCase{"PlainTextHeaderBrokenJson", {{"content-type", "text/plain"}}, "{\"a\":}", ContentType::text},
        DetectCase{"ArrayBody", {}, "[1,2]", ContentType::json},
        DetectCase{"XmlDeclaration", {}, "\n<?xml version=\"1.0\"?><r/>", ContentType::xml},
        DetectCase{"UpperCaseXmlDeclarationIsHtml", {}, "<?XML version=\"1.0\"?>", ContentType::html},
        DetectCase{"MarkupWithoutHeader", {}, "<root><a>1</a></root>", ContentType::html},
        DetectCase{"EmptyBody", {}, "", ContentType::text},
        DetectCase{"WhitespaceBody", {}, " \n\t\xC2\xA0", ContentType::text},
        DetectCase{"ScalarJsonIsText", {}, "42", ContentType::text},
        DetectCase{"ByteOrderMarkThenJson", {}, "\xEF\xBB\xBF{}", ContentType::json}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContentTypeName, RoundTripsEveryMember) {
    for (const auto type : {ContentType::json, ContentType::html, ContentType::xml, ContentType::yaml,
                            ContentType::markdown, ContentType::text}) {
        EXPECT_EQ(contentTypeFromName(contentTypeName(type)), type);
    }
    EXPECT_EQ(contentTypeFromName("JSON"), std::nullopt);
}

} // namespace
} // namespace vantiro
