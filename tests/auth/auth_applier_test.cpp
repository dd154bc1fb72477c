/*
 * Checks how an auth setting changes a request and what then arrives at a local test server. A
 * test builds a request, lets AuthApplier::apply work on it, sends it through HttpService and
 * compares the headers, parameters and target that the server recorded. apply() also returns
 * warnings, and an empty list means there was nothing to warn about. The tables cover complete
 * settings and settings with empty or unresolved fields; single tests cover Digest, AWS
 * signatures, overridden headers, OAuth 2.0 fields and inherited headers.
 */
#include "auth/send/auth_applier.h"
#include "auth_test_server.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <map>

namespace vantiro {
namespace {

using auth_test::TestServer;

// Writes the digest as lower-case hex, as Digest authentication compares it. MD5 gives 16 bytes,
// so the result has 32 digits.
std::string md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // The high half of the byte comes first: 0x5f becomes "5" and then "f".
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

// name="value" pairs of a Digest Authorization header (values without quotes kept as they are).
std::map<std::string, std::string> digestFields(std::string header) {
    // For `Digest username="ann", nc=00000001` the result maps username to ann and nc to 00000001.
    // A name that occurs twice keeps its last value.
    std::map<std::string, std::string> fields;
    // Cuts off the scheme name with its space. Without any space, npos + 1 wraps to 0 and the text
    // stays whole.
    header = header.substr(header.find(' ') + 1);
    size_t at = 0;
    while (at < header.size()) {
        // Skips the comma and spaces between pairs, so they don't become part of the next name.
        while (at < header.size() && (header[at] == ' ' || header[at] == ',')) {
            ++at;
        }
        const size_t equals = header.find('=', at);
        // What is left holds no further pair, so the loop ends here.
        if (equals == std::string::npos) {
            break;
        }
        const std::string name = header.substr(at, equals - at);
        std::string value;
        at = equals + 1;
        // A quoted value runs to the next quote, so a comma inside it does not end it; an unquoted
        // one runs to the next comma or to the end.
        if (at < header.size() && header[at] == '"') {
            const size_t close = header.find('"', at + 1);
            value = header.substr(at + 1, close - at - 1);
            at = close + 1;
        } else {
            const size_t comma = header.find(',', at);
            value = header.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            at = comma == std::string::npos ? header.size() : comma;
        }
        fields[name] = value;
    }
    return fields;
}

// Runs a server with two routes, one that accepts anything and one that asks for Digest
// authentication, and sends requests to it over a real connection.
class AuthApplierTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Records each request and answers 200, so the tests can look at what arrived whatever its
        // auth.
        server.server().Get("/echo", [this](const httplib::Request& request, httplib::Response& response) {
            server.record(request);
            response.set_content("ok", "text/plain");
        });
        server.server().Get("/digest", [this](const httplib::Request& request, httplib::Response& response) {
            server.record(request);
            const std::string header = request.get_header_value("Authorization");
            // rfind with position 0 looks at the start alone, so this asks whether the header
            // begins with "Digest ".
            if (header.rfind("Digest ", 0) == 0) {
                auto f = digestFields(header);
                // The server works out the response for itself: one hash over user, realm and the
                // right password, one over method and path, and a third that joins them. The
                // count, the client nonce and the qop come from the header because the client
                // picks them. Another password gives another first hash, and with it a different
                // response.
                const std::string ha1 = md5Hex(f["username"] + ":" + f["realm"] + ":s3cret");
                const std::string ha2 = md5Hex("GET:" + f["uri"]);
                const std::string expected =
                    md5Hex(ha1 + ":" + f["nonce"] + ":" + f["nc"] + ":" + f["cnonce"] + ":" + f["qop"] + ":" + ha2);
                if (f["username"] == "ann" && f["nonce"] == "n0nce" && f["response"] == expected) {
                    response.set_content("welcome", "text/plain");
                    return;
                }
            }
            // Reached without a Digest header as well as with a wrong response, so a first request
            // gets the challenge and a wrong password gets it again.
            response.status = 401;
            response.set_header("WWW-Authenticate", R"(Digest realm="vantiro", qop="auth", nonce="n0nce", algorithm=MD5)");
        });
        server.start();
    }

    // Takes the request by value, so callers move theirs in and must read r.url or r.headers
    // before sending.
    HttpResponse send(HttpService::Request request) { return http.executeAndWait(std::move(request)); }

    // The variables are what {{name}} placeholders in the auth setting are resolved from.
    HttpService::Request request(const std::string& path, VariableResolver::Variables variables = {}) {
        HttpService::Request r;
        r.method = "GET";
        r.url = server.url(path);
        r.variables = std::move(variables);
        return r;
    }

    TestServer server;
    HttpService http;
};

// `header` is the request header to look at and `expected` its whole value as the server receives
// it.
struct HeaderCase {
    std::string name;
    AuthSetting auth;
    std::string header;
    std::string expected;
};

class AuthHeaderTest : public AuthApplierTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(AuthHeaderTest, ServerReceivesTheResolvedHeader) {
    // One set of variables serves all rows; a row without placeholders leaves them unused.
    HttpService::Request r = request("/echo", {{"tok", "abc123"}, {"user", "ann"}});
    // Compared with an empty list, not just tested, so a failure prints the warnings.
    ASSERT_EQ(AuthApplier::apply(r, GetParam().auth), std::vector<std::string>());
    ASSERT_EQ(send(std::move(r)).statusCode, 200);
    EXPECT_EQ(server.header(GetParam().header), GetParam().expected);
}

// An empty prefix drops the space after it too, leaving "abc123" alone. In BasicResolved {{user}}
// becomes ann and the password is empty, so "ann:" is encoded; the colon stays, and the empty
// password brings no warning.
INSTANTIATE_TEST_SUITE_P(
    Modes, AuthHeaderTest,
    ::testing::Values(
        HeaderCase{"Bearer", AuthSetting::bearer("{{tok}}"), "Authorization", "Bearer abc123"},
        HeaderCase{"BearerOwnPrefix", AuthSetting::bearer("{{tok}}", "Token"), "Authorization", "Token abc123"},
        HeaderCase{"BearerNoPrefix", AuthSetting::bearer("{{tok}}", ""), "Authorization", "abc123"},
        // RFC 7617's example credentials.
        HeaderCase{"Basic", AuthSetting::basic("Aladdin", "open sesame"), "Authorization",
                   "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
        HeaderCase{"BasicResolved", AuthSetting::basic("{{user}}", ""), "Authorization", "Basic YW5uOg=="},
        HeaderCase{"ApiKeyHeader", AuthSetting::apiKey("X-Api-Key", "{{tok}}", ApiKeyPlacement::header), "X-Api-Key",
                   "abc123"}),
    [](const auto& info) { return info.param.name; });

TEST_F(AuthApplierTest, ApiKeyInQuery_IsAddedEncodedBesideExistingParameters) {
    // The value holds a space and an ampersand on purpose: sent as they are, the ampersand would
    // end the parameter after "a b".
    HttpService::Request r = request("/echo?page=2#top", {{"tok", "a b&c"}});
    ASSERT_TRUE(AuthApplier::apply(r, AuthSetting::apiKey("api key", "{{tok}}", ApiKeyPlacement::query)).empty());
    // The parameter joins the existing query with "&" and goes before the "#", since a fragment is
    // not sent to the server. Name and value are encoded separately: "a b&c" becomes a%20b%26c.
    EXPECT_EQ(r.url, server.url("/echo?page=2&api%20key=a%20b%26c#top"));
    ASSERT_EQ(send(std::move(r)).statusCode, 200);
    // The server decodes both, so the original name and value come back.
    EXPECT_EQ(server.param("api key"), "a b&c");
    EXPECT_EQ(server.param("page"), "2");
}

TEST_F(AuthApplierTest, HeaderTheUserSet_WinsOverTheAuthHeader) {
    HttpService::Request r = request("/echo");
    // Written in lower case, because header names match without regard to case.
    r.headers.emplace_back("authorization", "Custom mine");
    const AuthSetting auth = AuthSetting::bearer("theirs");
    // The answer is the name the auth setting would have used, not the user's spelling of it.
    EXPECT_EQ(AuthApplier::overriddenHeader(r.headers, auth), "Authorization");
    ASSERT_TRUE(AuthApplier::apply(r, auth).empty());
    ASSERT_EQ(send(std::move(r)).statusCode, 200);
    EXPECT_EQ(server.header("Authorization"), "Custom mine");
    // Without headers of the user's own there is nothing to override.
    EXPECT_EQ(AuthApplier::overriddenHeader({}, auth), std::nullopt);
}

TEST_F(AuthApplierTest, Digest_AnswersTheServersChallenge) {
    // The password is the one the server's handler expects, given through a variable, so it must
    // be resolved before the hash is made.
    HttpService::Request r = request("/digest", {{"pw", "s3cret"}});
    ASSERT_TRUE(AuthApplier::apply(r, AuthSetting::digest("ann", "{{pw}}")).empty());
    const HttpResponse response = send(std::move(r));
    EXPECT_EQ(response.statusCode, 200) << (response.failure ? response.failure->detail : "");
    EXPECT_EQ(response.body, "welcome");
    EXPECT_EQ(server.requests(), 2); // the challenge, then the answer

    // With another password the hash differs, the server repeats its challenge, and the 401 is
    // handed back as the response.
    HttpService::Request wrong = request("/digest");
    ASSERT_TRUE(AuthApplier::apply(wrong, AuthSetting::digest("ann", "guess")).empty());
    EXPECT_EQ(send(std::move(wrong)).statusCode, 401);
}

// The "get-vanilla" case of AWS's Signature Version 4 test suite: its published signature.
TEST_F(AuthApplierTest, AwsSigV4_SignsThePublishedExampleRequest) {
    HttpService::Request r = request("/echo");
    // The published example signs the path "/", for which the fixture has no route; one is added
    // below.
    r.url = server.url("/");
    server.server().Get("/", [this](const httplib::Request& request, httplib::Response& response) {
        server.record(request);
        response.set_content("ok", "text/plain");
    });
    // Both values go into the signature. With the local server's address or the current time, the
    // result could not match the published one.
    r.headers = {{"Host", "example.amazonaws.com"}, {"X-Amz-Date", "20150830T123600Z"}};
    ASSERT_TRUE(AuthApplier::apply(r, AuthSetting::awsSigV4("AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY",
                                                            "us-east-1", "service"))
                    .empty());
    ASSERT_EQ(send(std::move(r)).statusCode, 200);
    // The whole header is compared, so the credential scope and the list of signed headers are
    // checked along with the signature.
    EXPECT_EQ(server.header("Authorization"),
              "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
              "SignedHeaders=host;x-amz-date, "
              "Signature=5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31");
}

TEST_F(AuthApplierTest, AwsSessionToken_IsSentAsTheSecurityTokenHeader) {
    HttpService::Request r = request("/echo");
    ASSERT_TRUE(AuthApplier::apply(r, AuthSetting::awsSigV4("AK", "SK", "eu-west-1", "execute-api", "SESSION")).empty());
    ASSERT_EQ(send(std::move(r)).statusCode, 200);
    EXPECT_EQ(server.header("X-Amz-Security-Token"), "SESSION");
    // Just the start is compared: the signing date comes next, and it changes with the day of the
    // run.
    EXPECT_EQ(server.header("Authorization").rfind("AWS4-HMAC-SHA256 Credential=AK/", 0), 0u);
}

// A setting whose fields are left empty or hold placeholders without a value, what newman 6 put on the wire for the
// same setting in a Postman collection (recorded against a loopback server), and the warnings a send gives.
struct UnfilledCase {
    std::string name;
    // The setting as the user left it, with the gaps that the warnings describe.
    AuthSetting auth;
    // The Authorization header newman sent, "<absent>" for none; only its start when `signedScope` is set (a
    // signature's date and hash change with every send).
    std::string authorization;
    // The complete list in the order apply() returns it; an extra warning fails the test as much
    // as a missing one.
    std::vector<std::string> warnings;
    // The query newman sent after "/echo?case=1" (an API key in the query), decoded as the server reads it.
    std::map<std::string, std::string> params = {};
    // The request target that arrived, where the server cannot tell a parameter apart (one without a name).
    std::string target = {};
    // Another header newman sent, as name and value (as the send recorded it: the test server drops an empty value).
    std::pair<std::string, std::string> header = {};
    // What an AWS signature's header holds after the date newman signed on.
    std::string signedScope = {};
};

class AuthUnfilledTest : public AuthApplierTest, public ::testing::WithParamInterface<UnfilledCase> {};

// The request goes out as newman sends it, and the warnings name the fields but quote no value of any field.
TEST_P(AuthUnfilledTest, IsSentAsNewmanSendsItWithAWarningNamingTheField) {
    const UnfilledCase& c = GetParam();
    // The URL already has a parameter, so an API key in the query must be added to it, and the
    // check of "case" below shows that it survived. Among the variables only "known" has a value,
    // so other placeholders in the table stay unresolved.
    HttpService::Request r = request("/echo?case=1", {{"known", "VERY-SECRET-VALUE"}});
    const std::vector<std::string> warnings = AuthApplier::apply(r, c.auth);
    EXPECT_EQ(warnings, c.warnings);
    for (const std::string& warning : warnings) {
        // The table uses these two texts as its secrets, one reached through a variable and one
        // typed into the field.
        EXPECT_EQ(warning.find("VERY-SECRET"), std::string::npos) << warning;
        EXPECT_EQ(warning.find("hunter2"), std::string::npos) << warning;
    }
    if (c.auth.mode != AuthMode::oauth2) { // an OAuth 2.0 token is only looked for when sending
        // The same warnings must come without a request, from the setting and the variables alone.
        EXPECT_EQ(AuthApplier::fieldWarnings(c.auth, {{"known", "VERY-SECRET-VALUE"}}), c.warnings);
    }
    const HttpResponse response = send(std::move(r));
    ASSERT_EQ(response.statusCode, 200);
    const std::string authorization = server.header("Authorization");
    // Unsigned cases are compared in full. A signed one is compared in two pieces, the start and
    // the part after the date, because the date and the hash between and behind them vary.
    if (c.signedScope.empty()) {
        EXPECT_EQ(authorization, c.authorization);
    } else {
        EXPECT_EQ(authorization.substr(0, c.authorization.size()), c.authorization);
        EXPECT_NE(authorization.find(c.signedScope), std::string::npos) << authorization;
    }
    EXPECT_EQ(server.param("case"), "1");
    for (const auto& [name, value] : c.params) {
        EXPECT_EQ(server.param(name), value) << name << " in " << server.target();
    }
    if (!c.target.empty()) {
        // Compares the raw target, as a parameter without a name can't be looked up by name.
        EXPECT_EQ(server.target(), c.target);
    }
    if (!c.header.first.empty()) {
        ASSERT_TRUE(response.sent.has_value());
        // Looks for the exact pair of name and value among the headers that the send recorded.
        EXPECT_NE(std::find(response.sent->headers.begin(), response.sent->headers.end(), c.header),
                  response.sent->headers.end());
    }
}

// The fields after the warnings are filled by position, so empty braces skip those a row does not
// use: two of them lead to `header`, three to `signedScope`. An unresolved placeholder is sent as
// written, as in "Bearer {{nope}}". In BasicEmpty the user name is warned about but the password
// is not. In AwsEmpty the access key is empty, so the credential starts with the slash before the
// date.
INSTANTIATE_TEST_SUITE_P(
    Newman, AuthUnfilledTest,
    ::testing::Values(
        // No "Bearer " alone: newman leaves the header out.
        UnfilledCase{"BearerEmpty", AuthSetting::bearer(""), "<absent>", {"Bearer token is empty"}},
        UnfilledCase{"BearerUndefined", AuthSetting::bearer("{{nope}}"), "Bearer {{nope}}",
                     {"Bearer token uses {{nope}}, which has no value"}},
        UnfilledCase{"BearerPartlyUndefined", AuthSetting::bearer("abc{{nope}}def"), "Bearer abc{{nope}}def",
                     {"Bearer token uses {{nope}}, which has no value"}},
        // Base64 of ":".
        UnfilledCase{"BasicEmpty", AuthSetting::basic("", ""), "Basic Og==", {"Basic auth username is empty"}},
        // Base64 of "{{nope}}:{{nope2}}".
        UnfilledCase{"BasicUndefined", AuthSetting::basic("{{nope}}", "{{nope2}}"), "Basic e3tub3BlfX06e3tub3BlMn19",
                     {"Basic auth username uses {{nope}}, which has no value",
                      "Basic auth password uses {{nope2}}, which has no value"}},
        // Base64 of "VERY-SECRET-VALUE:hunter2{{pw}}": the known part resolves, the warning quotes neither.
        UnfilledCase{"BasicPasswordPartlyUndefined", AuthSetting::basic("{{known}}", "hunter2{{pw}}"),
                     "Basic VkVSWS1TRUNSRVQtVkFMVUU6aHVudGVyMnt7cHd9fQ==",
                     {"Basic auth password uses {{pw}}, which has no value"}},
        UnfilledCase{"ApiKeyHeaderWithoutName", AuthSetting::apiKey("", "hunter2", ApiKeyPlacement::header),
                     "<absent>", {"API key name is empty"}},
        UnfilledCase{"ApiKeyHeaderWithoutValue", AuthSetting::apiKey("X-Key", "", ApiKeyPlacement::header),
                     "<absent>", {"API key value is empty"}, {}, {}, {"X-Key", ""}},
        UnfilledCase{"ApiKeyHeaderUndefined", AuthSetting::apiKey("X-Key", "{{nope}}", ApiKeyPlacement::header),
                     "<absent>", {"API key value uses {{nope}}, which has no value"}, {}, {}, {"X-Key", "{{nope}}"}},
        // newman sends "?case=1&=v".
        UnfilledCase{"ApiKeyQueryWithoutName", AuthSetting::apiKey("", "v", ApiKeyPlacement::query), "<absent>",
                     {"API key name is empty"}, {}, "/echo?case=1&=v"},
        UnfilledCase{"ApiKeyQueryWithoutValue", AuthSetting::apiKey("k", "", ApiKeyPlacement::query), "<absent>",
                     {"API key value is empty"}, {{"k", ""}}},
        // newman sends "?case=1&{{nope}}={{nope2}}".
        UnfilledCase{"ApiKeyQueryUndefined", AuthSetting::apiKey("{{nope}}", "{{nope2}}", ApiKeyPlacement::query),
                     "<absent>",
                     {"API key name uses {{nope}}, which has no value", "API key value uses {{nope2}}, which has no value"},
                     {{"{{nope}}", "{{nope2}}"}}},
        // Signed with an empty key for us-east-1 and execute-api, the defaults newman signs with.
        UnfilledCase{"AwsEmpty", AuthSetting::awsSigV4("", "", "", ""),
                     "AWS4-HMAC-SHA256 Credential=/",
                     {"AWS access key is empty", "AWS secret key is empty", "AWS region is empty, so us-east-1 is used",
                      "AWS service is empty, so execute-api is used"},
                     {}, {}, {}, "/us-east-1/execute-api/aws4_request, SignedHeaders=host;x-amz-date, Signature="},
        UnfilledCase{"AwsRegionAndServiceEmpty", AuthSetting::awsSigV4("AK", "hunter2", "", ""),
                     "AWS4-HMAC-SHA256 Credential=AK/",
                     {"AWS region is empty, so us-east-1 is used", "AWS service is empty, so execute-api is used"},
                     {}, {}, {}, "/us-east-1/execute-api/aws4_request, SignedHeaders=host;x-amz-date, Signature="},
        UnfilledCase{"AwsColonInService", AuthSetting::awsSigV4("AK", "hunter2", "us-east-1", "s3:x"), "<absent>",
                     {"AWS service holds a ':', so the request is sent unsigned"}},
        UnfilledCase{"OAuth2WithoutToken", AuthSetting::oauth2Setting({}), "<absent>",
                     {"OAuth 2.0 has no access token, so none is sent"}}),
    [](const auto& info) { return info.param.name; });

// Neither newman nor libcurl answers a Digest challenge without a user name: the challenge is the answer.
TEST_F(AuthApplierTest, DigestWithoutUser_LeavesTheChallengeUnanswered) {
    HttpService::Request r = request("/digest");
    EXPECT_EQ(AuthApplier::apply(r, AuthSetting::digest("", "hunter2")),
              (std::vector<std::string>{"Digest username is empty"}));
    // With no curl authentication set on the request, libcurl has nothing to answer the challenge
    // with.
    EXPECT_FALSE(r.curlAuth.has_value());
    EXPECT_EQ(send(std::move(r)).statusCode, 401);
    // The last request the server saw carried no Authorization header.
    EXPECT_EQ(server.header("Authorization"), "<absent>");
}

// The editor's warnings for OAuth 2.0 are about what asking for a token needs.
TEST(AuthApplierFieldWarnings, OAuth2_NamesTheFieldsATokenRequestNeeds) {
    OAuth2Settings settings;
    // The password grant asks for a user name, so its absence is among the warnings.
    settings.grant = OAuth2Grant::password;
    settings.clientSecret = "{{secret}}";
    // The order is token URL, client ID, client secret, user name. No variables are passed, so
    // {{secret}} counts as having no value.
    EXPECT_EQ(AuthApplier::fieldWarnings(AuthSetting::oauth2Setting(settings), {}),
              (std::vector<std::string>{"OAuth 2.0 token URL is empty", "OAuth 2.0 client ID is empty",
                                        "OAuth 2.0 client secret uses {{secret}}, which has no value",
                                        "OAuth 2.0 username is empty"}));
    settings.tokenUrl = "{{idp}}/token";
    settings.clientId = "app";
    // An empty client secret brings no warning, unlike one whose placeholder has no value.
    settings.clientSecret.clear();
    settings.username = "ann";
    EXPECT_TRUE(AuthApplier::fieldWarnings(AuthSetting::oauth2Setting(settings), {{"idp", "https://id.test"}}).empty());
    // The other fields stay filled in, so the missing scheme is the one thing left to warn about.
    settings.tokenUrl = "id.test/token";
    EXPECT_EQ(AuthApplier::fieldWarnings(AuthSetting::oauth2Setting(settings), {}),
              (std::vector<std::string>{"OAuth 2.0 token URL does not start with http:// or https://"}));
}

// A header the user wrote wins, so the setting's fields are not even looked at.
TEST_F(AuthApplierTest, OverriddenSetting_GivesNoWarning) {
    HttpService::Request r = request("/echo");
    // The bearer token below is empty, which alone would give the warning "Bearer token is empty".
    r.headers.emplace_back("Authorization", "Bearer mine");
    EXPECT_TRUE(AuthApplier::apply(r, AuthSetting::bearer("")).empty());
    // The user's header is neither changed nor joined by a second one.
    EXPECT_EQ(r.headers, (HeaderList{{"Authorization", "Bearer mine"}}));
}

TEST(AuthApplierHeaders, InheritedHeaders_GoFirstAndYieldToNearerOnes) {
    HeaderList headers{{"X-Trace", "request"}};
    // The scopes run from the nearest to the farthest: the folder, then the collection. The third
    // argument of create() switches a header off.
    const std::vector<std::vector<Header>> scopes = {
        {Header::create("x-trace", "folder"), Header::create("X-Folder", "1"), Header::create("X-Off", "no", false)},
        {Header::create("X-Folder", "collection"), Header::create("X-Team", "core")},
    };
    AuthApplier::addInheritedHeaders(headers, scopes);
    // The folder's x-trace yields to the request's X-Trace, as case does not matter, and the
    // folder's X-Folder beats the collection's. X-Off is left out because it is switched off. The
    // farthest scope comes first, so the collection's X-Team stands before the folder's X-Folder
    // and the request's own header is last.
    EXPECT_EQ(headers, (HeaderList{{"X-Team", "core"}, {"X-Folder", "1"}, {"X-Trace", "request"}}));
}

} // namespace
} // namespace vantiro
