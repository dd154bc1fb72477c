/*
 * Checks the translation between curl command lines and the request editor's fields, in both
 * directions. CurlRequest::fill turns pasted text into fields plus notes, CurlRequest::command
 * turns fields into a CurlCommand, and CurlRequest::print turns them into text. BodyContent packs
 * structured bodies into the bodyText string beforehand or unpacks them for the checks. Several
 * tests go there and back, so a detail lost in either direction shows up. Variables are passed by
 * pointer, and tests without placeholders to resolve pass nullptr.
 */
#include "features/request_editor/curl_request.h"

#include "core/utils/curl_command_parser.h"
#include "domain/entities/body_content.h"

#include <gtest/gtest.h>

namespace vantiro {
namespace {

// Marks the rows as enabled, the state in which fill is expected to return the headers it adds.
HeaderRows rowsOf(std::initializer_list<std::pair<const char*, const char*>> headers) {
    HeaderRows rows;
    for (const auto& [key, value] : headers) {
        rows.push_back(HeaderRow{QString::fromUtf8(key), QString::fromUtf8(value), true});
    }
    return rows;
}

TEST(CurlRequestTest, FormData_BecomesAMultipartBodyWithFileRowsAndCopiesBackAsFormParts) {
    const CurlRequest::Filled filled = CurlRequest::fill(
        QStringLiteral("curl https://h/up -F 'name=Ann' -F 'photo=@/tmp/me.png;type=image/png'"), HttpMethod::get);
    // The command has no -X, so the -F parts turn the get passed to fill into a post.
    EXPECT_EQ(filled.fields.method, HttpMethod::post);
    ASSERT_EQ(filled.fields.bodyType, BodyType::multipartForm);
    const std::vector<FormField> rows = BodyContent::readFields(filled.fields.bodyText.toStdString());
    // Stops the test here on a wrong count, since the next lines index rows 0 and 1.
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0], (FormField{"name", "Ann", true, FormField::Type::text, std::nullopt}));
    // The value is taken apart: "@" makes it a file row, ";type=image/png" becomes the content
    // type, and the path "/tmp/me.png" remains as the value.
    EXPECT_EQ(rows[1], (FormField{"photo", "/tmp/me.png", true, FormField::Type::file, "image/png"}));
    EXPECT_TRUE(filled.notes.isEmpty()) << filled.notes.join(QLatin1Char('|')).toStdString();

    const CurlCommand command = CurlRequest::command(filled.fields, nullptr);
    ASSERT_EQ(command.form.size(), 2U);
    EXPECT_EQ(command.form[1].name, "photo");
    EXPECT_TRUE(command.form[1].isFile);
    EXPECT_EQ(command.form[1].contentType, "image/png");
    // A multipart request travels in form alone; body stays unset.
    EXPECT_FALSE(command.body.has_value());
}

TEST(CurlRequestTest, DataThatIsNotJson_IsKeptAsTextWithCurlsContentType) {
    const CurlRequest::Filled filled =
        CurlRequest::fill(QStringLiteral("curl https://h -d 'a=1&b=two words'"), HttpMethod::get);
    EXPECT_EQ(filled.fields.bodyType, BodyType::text);
    EXPECT_EQ(filled.fields.bodyText, QStringLiteral("a=1&b=two words"));
    // The pasted command names no content type, so fill adds the one curl sends with -d as a
    // visible row.
    EXPECT_EQ(filled.fields.headers, rowsOf({{"Content-Type", "application/x-www-form-urlencoded"}}));
    // Printed again, the same bytes and the same type go out.
    const CurlCommand command = CurlRequest::command(filled.fields, nullptr);
    // The space in "two words" stays a space: a text body is passed on as it is, without form
    // encoding.
    EXPECT_EQ(command.body, std::optional<std::string>("a=1&b=two words"));
    EXPECT_EQ(command.headers, (HeaderList{{"Content-Type", "application/x-www-form-urlencoded"}}));
}

TEST(CurlRequestTest, UrlEncodedForm_CopiesAsEncodedDataOfItsEnabledRowsWithVariablesResolved) {
    RequestFields fields;
    fields.method = HttpMethod::post;
    fields.url = QStringLiteral("https://h");
    fields.bodyType = BodyType::formUrlEncoded;
    fields.bodyText = QString::fromStdString(BodyContent::writeFields(
        {FormField{"user", "{{who}}", true, FormField::Type::text, std::nullopt},
         FormField{"off", "x", false, FormField::Type::text, std::nullopt},
         FormField{"q", "a b&c", true, FormField::Type::text, std::nullopt}}));
    const VariableResolver::Variables variables{{"who", "Ann Lee"}};
    const CurlCommand command = CurlRequest::command(fields, &variables);
    // Values are resolved first and encoded afterwards: {{who}} becomes "Ann Lee" and then
    // "Ann+Lee". The "&" inside "a b&c" becomes %26, as it would otherwise start a new pair. The
    // disabled row "off" is missing.
    EXPECT_EQ(command.body, std::optional<std::string>("user=Ann+Lee&q=a+b%26c"));
    // No header was set in the fields; the type follows from the body type.
    EXPECT_EQ(command.headers, (HeaderList{{"Content-Type", "application/x-www-form-urlencoded"}}));
}

TEST(CurlRequestTest, UnreadableStoredForm_IsLeftOutRatherThanGuessed) {
    RequestFields fields;
    fields.method = HttpMethod::post;
    fields.bodyType = BodyType::multipartForm;
    fields.bodyText = QStringLiteral("[not json");
    const CurlCommand command = CurlRequest::command(fields, nullptr);
    EXPECT_TRUE(command.form.empty());
    EXPECT_FALSE(command.body.has_value());
}

TEST(CurlRequestTest, GraphqlBody_CopiesAsTheJsonDocumentTheServiceSends) {
    RequestFields fields;
    fields.method = HttpMethod::post;
    fields.url = QStringLiteral("https://h/graphql");
    fields.bodyType = BodyType::graphql;
    fields.bodyText = QString::fromStdString(BodyContent::writeGraphql({"query Q { user(id: $id) { name } }",
                                                                        "{\"id\": \"{{who}}\"}"}));
    const VariableResolver::Variables variables{{"who", "7"}};
    const CurlCommand command = CurlRequest::command(fields, &variables);
    // The variables text goes in as a JSON object, not as a quoted string, and keeps its own
    // spacing after {{who}} has become 7.
    EXPECT_EQ(command.body, std::optional<std::string>(
                                R"({"query":"query Q { user(id: $id) { name } }","variables":{"id": "7"}})"));
    EXPECT_EQ(command.headers, (HeaderList{{"Content-Type", "application/json"}}));

    // Variables that are not JSON are not sent by the service either.
    fields.bodyText = QString::fromStdString(BodyContent::writeGraphql({"{ a }", "{half"}));
    // The query "{ a }" alone does not save the body: with "{half" as variables nothing is sent at
    // all.
    EXPECT_FALSE(CurlRequest::command(fields, nullptr).body.has_value());
}

TEST(CurlRequestTest, BinaryBody_CopiesAsDataBinaryFromItsFileAndPastesBack) {
    RequestFields fields;
    fields.method = HttpMethod::put;
    fields.url = QStringLiteral("https://h/upload");
    fields.bodyType = BodyType::binary;
    fields.bodyText = QString::fromStdString(BodyContent::writeBinary({"/tmp/{{name}}.png"}));
    const VariableResolver::Variables variables{{"name", "photo"}};
    // The path is resolved before it is printed, so "/tmp/{{name}}.png" appears as
    // "/tmp/photo.png".
    const QString printed = CurlRequest::print(fields, &variables);
    EXPECT_TRUE(printed.contains(QStringLiteral("--data-binary '@/tmp/photo.png'"))) << printed.toStdString();
    // The fields carry no header, so this type is derived from the body's file.
    EXPECT_TRUE(printed.contains(QStringLiteral("Content-Type: image/png"))) << printed.toStdString();

    const CurlRequest::Filled filled = CurlRequest::fill(printed, HttpMethod::get);
    // The put has to survive the printed text, since fill is given get.
    EXPECT_EQ(filled.fields.method, HttpMethod::put);
    ASSERT_EQ(filled.fields.bodyType, BodyType::binary);
    EXPECT_EQ(BodyContent::readBinary(filled.fields.bodyText.toStdString()).path, "/tmp/photo.png");
    EXPECT_TRUE(filled.notes.isEmpty()) << filled.notes.join(QLatin1Char('|')).toStdString();
}

} // namespace
} // namespace vantiro
