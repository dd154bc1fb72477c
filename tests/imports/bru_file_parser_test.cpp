/*
 * Feeds .bru texts from memory to BruFileParser and checks its three entry points: parse() gives a
 * map of named blocks, while parseRequest() and parseEnvironment() build a request or an
 * environment from such texts. Blocks come as dictionaries, lists or free text, and much of the
 * testing is about where a block ends and which one wins. Missing parts give defaults. A block of
 * the wrong kind throws ImportTypeError, except for a request body, which is reported through the
 * issue list when one is passed.
 */
#include "imports/core/import_type_error.h"
#include "imports/sources/bruno/bru_file_parser.h"

#include "support/param_name.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace vantiro {
namespace {

// Text without a block header is no error. Body and body type stay unset, which callers can tell
// from an empty body.
TEST(BruFileParserTest, Parse_FileWithoutBlocks_GivesEmptyMapAndDefaultRequest) {
    EXPECT_TRUE(BruFileParser::parse("just some text\nand more").blocks.empty());
    const ParsedRequest request = BruFileParser::parseRequest("just text");
    EXPECT_EQ(request.name, "Untitled");
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.url, "");
    EXPECT_FALSE(request.body.has_value());
    EXPECT_FALSE(request.bodyType.has_value());
    EXPECT_TRUE(request.headers.empty());
    EXPECT_TRUE(request.scripts.empty());
    EXPECT_EQ(request.sortOrder, 0);
}

TEST(BruFileParserTest, ParseRequest_ReadsMetaMethodUrlHeadersBodyAndScripts) {
    // The sample mixes braces that must not end a block: variables in a dictionary value, nested
    // JSON objects and nested script code. The closing lines that do count stand in the first
    // column.
    const std::string content = "meta {\n  name: Create user\n  seq: 3\n}\n\n"
                                "post {\n  url: {{host}}/users?a=1\n  body: json\n}\n\n"
                                "headers {\n  Content-Type: application/json\n  ~X-Debug: 1\n}\n\n"
                                "body:json {\n  {\n    \"a\": {\n      \"b\": 1\n    }\n  }\n}\n\n"
                                "script:pre-request {\n  if (x) {\n    y();\n  }\n}\n"
                                "script:post-response {\n  z();\n}\n"
                                "tests {\n  test(\"ok\", () => {});\n}\n";
    const ParsedRequest request = BruFileParser::parseRequest(content);
    EXPECT_EQ(request.name, "Create user");
    EXPECT_EQ(request.sortOrder, 3);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "{{host}}/users?a=1");
    ASSERT_EQ(request.headers.size(), 2U);
    EXPECT_EQ(request.headers[0], (ParsedHeader{"Content-Type", "application/json", true}));
    // The tilde marks the header as disabled: it is removed from the name and turns the last field
    // to false.
    EXPECT_EQ(request.headers[1], (ParsedHeader{"X-Debug", "1", false}));
    EXPECT_EQ(request.bodyType, "json");
    // The body keeps its two-space indentation, and the line break before the closing brace is not
    // part of it.
    EXPECT_EQ(request.body, "  {\n    \"a\": {\n      \"b\": 1\n    }\n  }");
    // The scripts come out as pre-request, post-response and test. The block is called "tests" but
    // the script type is "test".
    ASSERT_EQ(request.scripts.size(), 3U);
    EXPECT_EQ(request.scripts[0], (ParsedScript{"pre-request", "  if (x) {\n    y();\n  }"}));
    EXPECT_EQ(request.scripts[1].type, "post-response");
    EXPECT_EQ(request.scripts[2], (ParsedScript{"test", "  test(\"ok\", () => {});"}));
}

struct SeqCase {
    // Written into the meta block unchanged, so it can hold text that is not a number.
    const char* seq;
    int expected;
};

class BruSeqTest : public ::testing::TestWithParam<SeqCase> {};

TEST_P(BruSeqTest, ParseRequest_SeqReadAsInteger) {
    const std::string content = std::string("meta {\n  seq: ") + GetParam().seq + "\n}\n";
    EXPECT_EQ(BruFileParser::parseRequest(content).sortOrder, GetParam().expected);
}

// Anything that is not a whole number in int range gives 0 and never wraps: 2147483648 is one
// above INT_MAX and becomes 0, while -2147483648 just fits. Hexadecimal works with a sign in
// front, 0x1F being 16 + 15 = 31 and -0x10 being -16. A sign after the prefix makes the text
// invalid.
INSTANTIATE_TEST_SUITE_P(Values, BruSeqTest,
                         ::testing::Values(SeqCase{"3", 3}, SeqCase{"-2", -2}, SeqCase{"+7", 7}, SeqCase{"0x1F", 31},
                                           SeqCase{"x", 0}, SeqCase{"1.5", 0}, SeqCase{"99999999999", 0},
                                           SeqCase{"-2147483648", INT_MIN}, SeqCase{"2147483648", 0},
                                           SeqCase{"-0x10", -16},
                                           // A second sign is no integer, and must not be undefined
                                           // behaviour for the smallest long long either.
                                           SeqCase{"--9223372036854775808", 0}, SeqCase{"--5", 0}, SeqCase{"-0x-5", 0},
                                           SeqCase{"0x-10", 0}, SeqCase{"+-1", 0}, SeqCase{"0x+1", 0}),
                         [](const ::testing::TestParamInfo<SeqCase>& info) {
                             // Signs are what some cases are about, so they are spelled out.
                             std::string text;
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores. Spelling out signs keeps similar cases apart: "-0x-5"
                             // becomes "Minus0xMinus5" and "0x-10" becomes "0xMinus10".
                             for (const char c : std::string(info.param.seq)) {
                                 text += c == '-' ? std::string("Minus") : c == '+' ? std::string("Plus") : std::string(1, c);
                             }
                             // Other characters, such as the dot in "1.5", are left to paramName.
                             return test_support::paramName(text);
                         });

TEST(BruFileParserTest, ParseRequest_FirstMethodBlockInFixedOrderDecides) {
    // The post block comes first in the text, yet get wins, so position in the file does not
    // decide.
    const ParsedRequest request = BruFileParser::parseRequest("post {\n  url: /p\n}\nget {\n  url: /g\n}\n");
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.url, "/g");
}

TEST(BruFileParserTest, ParseRequest_BodyBlocksGiveTheirTypes) {
    // The type is the part of the block name after the colon. A bare "body" has none and counts as
    // JSON.
    const std::pair<const char*, const char*> cases[] = {{"body", "json"},
                                                         {"body:json", "json"},
                                                         {"body:text", "text"},
                                                         {"body:xml", "xml"},
                                                         {"body:form-urlencoded", "form-urlencoded"},
                                                         {"body:multipart-form", "multipart-form"},
                                                         {"body:graphql", "graphql"}};
    for (const auto& [block, type] : cases) {
        // The same payload serves all types. It is neither JSON nor XML and still comes back
        // unchanged with its indentation, so the parser does not check the content against the
        // type.
        const ParsedRequest request = BruFileParser::parseRequest(std::string(block) + " {\n  payload\n}\n");
        EXPECT_EQ(request.bodyType, type) << block;
        EXPECT_EQ(request.body, "  payload") << block;
    }
}

TEST(BruFileParserTest, Parse_DictionaryValueKeepsColonsAndEndsAtFirstClosingLine) {
    // Lines are split at the first colon, so the port in the URL stays in the value. "bare:" has
    // an empty value, and ":skip" has no key and is dropped. The first closing brace ends the
    // block; the stray line and second brace after it belong to no block and do not stop meta from
    // being read.
    const BruBlockMap blocks = BruFileParser::parse("get {\n  url: http://h:8080/a\n  bare:\n  :skip\n}\n"
                                                    "  stray: line\n}\nmeta {\n  name: n\n}\n");
    const BruDictionary* get = BruFileParser::dictionaryBlock(blocks, "get");
    ASSERT_NE(get, nullptr);
    ASSERT_NE(get->find("url"), nullptr);
    EXPECT_EQ(*get->find("url"), "http://h:8080/a");
    ASSERT_NE(get->find("bare"), nullptr);
    EXPECT_EQ(*get->find("bare"), "");
    // The two entries are url and bare. A third would mean that ":skip" or the stray line had been
    // taken in.
    EXPECT_EQ(get->entries.size(), 2U);
    ASSERT_NE(BruFileParser::dictionaryBlock(blocks, "meta"), nullptr);
}

// The content must hold a complete "body:json" block ending in a line break, because the test
// appends another block right after it.
struct TextBlockCase {
    const char* name;
    const char* content;
    const char* body; // the text of the "body:json" block
};

class BruTextBlockEndTest : public ::testing::TestWithParam<TextBlockCase> {};

// Text blocks end at the first line with "}" in its first column, so braces inside the content's
// strings never cut it short; files written without indentation fall back to counting braces.
TEST_P(BruTextBlockEndTest, ParseRequest_BodyEndsWhereTheBlockCloses) {
    // The appended meta block shows whether reading resumes at the right place. Had the body
    // swallowed it, the name would not be "After".
    const ParsedRequest request =
        BruFileParser::parseRequest(std::string(GetParam().content) + "meta {\n  name: After\n}\n");
    EXPECT_EQ(request.body, GetParam().body);
    EXPECT_EQ(request.name, "After") << "the blocks after the body are still read";
}

// Counting braces would fail on the first two cases. In the first the count runs 1, 2, then 1 at
// the brace in the string and 0 at the indented one, a line too early; in the second the three
// extra opening braces keep it above 0. The last case needs counting: its JSON closes in the first
// column, and the count of 1, 2, 3, 2, 1, 0 finds the real end. With carriage returns the body
// comes back without them.
INSTANTIATE_TEST_SUITE_P(
    Cases, BruTextBlockEndTest,
    ::testing::Values(TextBlockCase{"ClosingBraceInString", "body:json {\n  {\n    \"s\": \"x}\"\n  }\n}\n",
                                    "  {\n    \"s\": \"x}\"\n  }"},
                      TextBlockCase{"OpeningBracesInString", "body:json {\n  {\"s\": \"{{{\"}\n}\n",
                                    "  {\"s\": \"{{{\"}"},
                      TextBlockCase{"BlankLinesInside", "body:json {\n  {\n\n    \"a\": \"}\"\n  }\n}\n",
                                    "  {\n\n    \"a\": \"}\"\n  }"},
                      TextBlockCase{"CarriageReturns", "body:json {\r\n  {\"s\": \"}\"}\r\n}\r\n", "  {\"s\": \"}\"}"},
                      TextBlockCase{"UnindentedFallsBackToCounting", "body:json {\n{\n  \"a\": {\"b\": 1}\n}\n}\n",
                                    "{\n  \"a\": {\"b\": 1}\n}"}),
    [](const ::testing::TestParamInfo<TextBlockCase>& info) { return std::string(info.param.name); });

// The script closes one brace more than it opens, so a count would end the block inside the
// string. Reading "/after" proves that the get block was found.
TEST(BruFileParserTest, ParseRequest_ScriptWithBraceInStringKeepsFollowingBlocks) {
    const ParsedRequest request =
        BruFileParser::parseRequest("tests {\n  const close = \"}\";\n}\n\nget {\n  url: /after\n}\n");
    ASSERT_EQ(request.scripts.size(), 1U);
    EXPECT_EQ(request.scripts[0].code, "  const close = \"}\";");
    EXPECT_EQ(request.url, "/after");
}

struct AuthCase {
    const char* name;
    const char* content;
    // Unset when the file has neither an auth entry nor an auth block, which differs from an
    // explicit none or inherit.
    std::optional<AuthSetting> auth;
    // Full messages in the order reported; an empty list requires that nothing is warned about.
    std::vector<std::string> warnings;
};

// The setting expected from the OAuth2 case, kept in step with the values in its text. Fields not
// set here keep their defaults, so the comparison also checks that the parser leaves them alone.
OAuth2Settings bruOAuth2() {
    OAuth2Settings o;
    o.grant = OAuth2Grant::clientCredentials;
    o.tokenUrl = "https://id/token";
    o.clientId = "app";
    o.clientSecret = "{{secret}}";
    o.scope = "read";
    o.clientAuth = OAuth2ClientAuth::basicHeader;
    return o;
}

class BruAuthTest : public ::testing::TestWithParam<AuthCase> {};

// Authentication becomes the request's setting, its headers untouched; modes without a counterpart are
// warned about and import as None.
TEST_P(BruAuthTest, ParseRequest_AuthenticationBecomesTheSetting) {
    std::vector<ImportIssue> issues;
    // The Accept header is put in front so that an authentication header added by the parser would
    // show up as a second entry.
    const ParsedRequest request =
        BruFileParser::parseRequest(std::string("headers {\n  Accept: json\n}\n") + GetParam().content, &issues);
    EXPECT_EQ(request.headers, (std::vector<ParsedHeader>{{"Accept", "json", true}}));
    EXPECT_EQ(request.auth, GetParam().auth);
    std::vector<std::string> warnings;
    for (const ImportIssue& issue : issues) {
        EXPECT_EQ(issue.severity, ImportIssueSeverity::warning);
        warnings.push_back(issue.message);
    }
    EXPECT_EQ(warnings, GetParam().warnings);
}

// The auth entry in the method block decides first: "none" stays None although a bearer block
// follows. Without that entry a bearer block decides by itself. Missing values become empty texts,
// as with the digest password, and a password such as pa:ss keeps its colon. The AWS profile name
// is dropped without a warning. awsSigV4 takes region before service, the reverse of their order
// in the text. NTLM has no counterpart, so it gives None with a warning.
INSTANTIATE_TEST_SUITE_P(
    Modes, BruAuthTest,
    ::testing::Values(
        AuthCase{"Bearer", "get {\n  url: /x\n  auth: bearer\n}\nauth:bearer {\n  token: {{token}}\n}\n",
                 AuthSetting::bearer("{{token}}"), {}},
        AuthCase{"BearerWithoutToken", "get {\n  url: /x\n  auth: bearer\n}\nauth:bearer {\n}\n", AuthSetting::bearer(""),
                 {}},
        AuthCase{"Basic", "get {\n  url: /x\n  auth: basic\n}\nauth:basic {\n  username: user\n  password: pa:ss\n}\n",
                 AuthSetting::basic("user", "pa:ss"), {}},
        AuthCase{"ApiKeyInHeader",
                 "get {\n  url: /x\n  auth: apikey\n}\nauth:apikey {\n  key: X-Key\n  value: {{k}}\n  placement: "
                 "header\n}\n",
                 AuthSetting::apiKey("X-Key", "{{k}}", ApiKeyPlacement::header), {}},
        AuthCase{"ApiKeyInQuery",
                 "get {\n  url: /x\n  auth: apikey\n}\nauth:apikey {\n  key: k\n  value: v\n  placement: queryparams\n}\n",
                 AuthSetting::apiKey("k", "v", ApiKeyPlacement::query), {}},
        AuthCase{"Digest", "get {\n  url: /x\n  auth: digest\n}\nauth:digest {\n  username: u\n}\n",
                 AuthSetting::digest("u", ""), {}},
        AuthCase{"AwsV4",
                 "get {\n  url: /x\n  auth: awsv4\n}\nauth:awsv4 {\n  accessKeyId: AK\n  secretAccessKey: SK\n"
                 "  sessionToken: ST\n  service: s3\n  region: eu-west-1\n  profileName: p\n}\n",
                 AuthSetting::awsSigV4("AK", "SK", "eu-west-1", "s3", "ST"), {}},
        AuthCase{"OAuth2ClientCredentials",
                 "get {\n  url: /x\n  auth: oauth2\n}\nauth:oauth2 {\n  grant_type: client_credentials\n"
                 "  access_token_url: https://id/token\n  client_id: app\n  client_secret: {{secret}}\n  scope: read\n"
                 "  credentials_placement: basic_auth_header\n}\n",
                 AuthSetting::oauth2Setting(bruOAuth2()), {}},
        AuthCase{"Ntlm", "get {\n  url: /x\n  auth: ntlm\n}\nauth:ntlm {\n  username: u\n}\n", AuthSetting::none(),
                 {"Auth type \"ntlm\" is not fully supported during import. The request was imported without "
                  "authentication headers."}},
        AuthCase{"NoneKeepsBlockUnused", "get {\n  url: /x\n  auth: none\n}\nauth:bearer {\n  token: t\n}\n",
                 AuthSetting::none(), {}},
        AuthCase{"Inherit", "get {\n  url: /x\n  auth: inherit\n}\n", AuthSetting::inherit(), {}},
        AuthCase{"NoModeAtAll", "get {\n  url: /x\n}\n", std::nullopt, {}},
        AuthCase{"NoModeEntry_AuthBlockDecides", "get {\n  url: /x\n}\nauth:bearer {\n  token: t\n}\n",
                 AuthSetting::bearer("t"), {}}),
    [](const ::testing::TestParamInfo<AuthCase>& info) { return std::string(info.param.name); });

// The later block replaces the earlier one under the same name, so "second" is what remains.
TEST(BruFileParserTest, Parse_LaterBlockOfSameNameReplacesEarlier) {
    const ParsedRequest request = BruFileParser::parseRequest("meta {\n  name: first\n}\nmeta {\n  name: second\n}\n");
    EXPECT_EQ(request.name, "second");
}

// With no closing line the block runs to the end of the input. The final line break is dropped, as
// it is for a closed block.
TEST(BruFileParserTest, Parse_UnbalancedTextBlockRunsToEndWithoutFailing) {
    const ParsedRequest request = BruFileParser::parseRequest("body:json {\n  {\n    \"a\": 1\n");
    EXPECT_EQ(request.body, "  {\n    \"a\": 1");
}

// Items may stand on lines of their own or share one, with commas between them. Tildes are
// removed, and empty items from a trailing or doubled comma are skipped: "a, ~b,, c" gives three
// items.
TEST(BruFileParserTest, Parse_ListBlocks) {
    const BruBlockMap blocks =
        BruFileParser::parse("vars:secret [\n  token,\n  ~apiKey\n]\nempty [\n]\ninline [\n a, ~b,, c]\n");
    // std::get throws if the block was stored as another kind, so these lines also check that
    // square brackets give a list.
    EXPECT_EQ(std::get<std::vector<std::string>>(*blocks.find("vars:secret")),
              (std::vector<std::string>{"token", "apiKey"}));
    EXPECT_TRUE(std::get<std::vector<std::string>>(*blocks.find("empty")).empty());
    EXPECT_EQ(std::get<std::vector<std::string>>(*blocks.find("inline")), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(BruFileParserTest, ParseEnvironment_SecretsFromListOrBraceForm) {
    // Both spellings of the secret list must give the same variables; the brace form also has a
    // blank line to skip.
    for (const char* secrets : {"vars:secret [\n  token,\n  ghost\n]\n", "vars:secret {\n  token\n\n  ghost\n}\n"}) {
        const ParsedEnvironment environment = BruFileParser::parseEnvironment(
            std::string("vars {\n  host: h\n  ~token: t\n}\n") + secrets, std::string("dev"));
        EXPECT_EQ(environment.name, "dev");
        // Three and not four: token appears in vars and in the secret list but gives one variable,
        // with its value kept and the secret flag set. ghost, known from the list alone, comes
        // after those from vars.
        ASSERT_EQ(environment.variables.size(), 3U);
        EXPECT_EQ(environment.variables[0], (ParsedVariable{"host", "h", false, true}));
        EXPECT_EQ(environment.variables[1], (ParsedVariable{"token", "t", true, true}));
        EXPECT_EQ(environment.variables[2], (ParsedVariable{"ghost", "", true, true}))
            << "a secret named only in the secret list arrives empty, for the user to fill in";
    }
}

// A name in meta beats the fallback passed by the caller. The default is used when both are
// absent.
TEST(BruFileParserTest, ParseEnvironment_NameFromMetaElseFallbackElseDefault) {
    EXPECT_EQ(BruFileParser::parseEnvironment("meta {\n  name: Prod\n}\n", std::string("file")).name, "Prod");
    EXPECT_EQ(BruFileParser::parseEnvironment("", std::nullopt).name, "Imported Environment");
}

// Lists where a dictionary or a text is needed make the call throw for meta, method, tests and
// vars blocks.
TEST(BruFileParserTest, WrongBlockKinds_ThrowTypeError) {
    EXPECT_THROW(BruFileParser::parseRequest("meta [\n  a\n]\n"), ImportTypeError);
    EXPECT_THROW(BruFileParser::parseRequest("get [\n  a\n]\n"), ImportTypeError);
    EXPECT_THROW(BruFileParser::parseRequest("tests [\n  a\n]\n"), ImportTypeError);
    std::vector<ImportIssue> issues;
    // The issue list is passed here, so the unreadable body is reported there and the rest of the
    // request is still returned.
    const ParsedRequest listBody = BruFileParser::parseRequest("meta {\n  name: L\n}\nbody:json [\n  a\n]\n", &issues);
    EXPECT_FALSE(listBody.body.has_value()) << "a body of the wrong kind costs only the body";
    ASSERT_EQ(issues.size(), 1U);
    // rfind with position 0 matches only at the start, so this checks how the message begins and
    // leaves the rest open.
    EXPECT_EQ(issues[0].message.rfind("The body of request \"L\" could not be read", 0), 0U);
    EXPECT_THROW(BruFileParser::parseEnvironment("vars [\n  a\n]\n", std::nullopt), ImportTypeError);
}

TEST(BruFileParserTest, Parse_CarriageReturnsAndByteOrderFreeHeaders) {
    // Windows line endings must not hide a block header or a closing brace, nor leave a carriage
    // return at the end of a value.
    const ParsedRequest request =
        BruFileParser::parseRequest("meta {\r\n  name: Win\r\n}\r\nget {\r\n  url: /x\r\n}\r\n");
    EXPECT_EQ(request.name, "Win");
    EXPECT_EQ(request.url, "/x");
}

} // namespace
} // namespace vantiro
