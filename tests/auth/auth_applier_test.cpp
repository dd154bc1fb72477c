#include "auth/send/auth_applier.h"
#include "auth_test_server.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <map>

namespace vantiro {
namespace {

using auth_test::TestServer;

std::string md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

// name="value" pairs of a Digest Authorization header (values without quotes kept as they are).
std::map<std::string, std::string> digestFields(std::string header) {
    std::map<std::string, std::string> fields;
    header = header.substr(header.find(' ') + 1);
    size_t at = 0;
    while (at < header.size()) {
        while (at < header.size() && (header[at] == ' ' || header[at] == ',')) {
            ++at;
        }
        const size_t equals = header.find('=', at);
        if (equals == std::string::npos) {
            break;
        }
        const std::string name = header.substr(at, equals - at);
        std::string value;
        at = equals + 1;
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

class AuthApplierTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.server().Get("/echo", [this](const httplib::Request& request, httplib::Response& response) {
            server.record(request);
            response.set_content("ok", "text/plain");
        });
        server.server().Get("/digest", [this](const httplib::Request& request, httplib::Response& response) {
            server.record(request);
            const std::string header = request.get_header_value("Authorization");
            if (header.rfind("Digest ", 0) == 0) {
                auto f = digestFields(header);
                const std::string ha1 = md5Hex(f["username"] + ":" + f["realm"] + ":s3cret");
                const std::string ha2 = md5Hex("GET:" + f["uri"]);
                const std::string expected =
                    md5Hex(ha1 + ":" + f["nonce"] + ":" + f["nc"] + ":" + f["cnonce"] + ":" + f["qop"] + ":" + ha2);
                if (f["username"] == "ann" && f["nonce"] == "n0nce" && f["response"] == expected) {
                    response.set_content("welcome", "text/plain");
                    return;
                }
            }
            response.status = 401;
            response.set_header("WWW-Authenticate", R"(Digest realm="vantiro", qop="auth", nonce="n0nce", algorithm=MD5)");
        });
        server.start();
    }

    HttpResponse send(HttpService::Request request) { return http.executeAndWait(std::move(request)); }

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

struct HeaderCase {
    std::string name;
    AuthSetting auth;
    std::string header;
    std::string expected;
};

class AuthHeaderTest : public AuthApplierTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(AuthHeaderTest, ServerReceivesTheResolvedHeader) {
    HttpService::Request r = request("/echo", {{"tok", "abc123"}, {"user", "ann"}});
    ASSERT_EQ(AuthApplier::apply(r, GetParam().auth), std::nullopt);
    ASSERT_EQ(send(std::move(r)).statusCode, 200);
    EXPECT_EQ(server.header(GetParam().header), GetParam().expected);
}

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
    HttpService::Request r = request("/echo?page=2#top", {{"tok", "a b&c"}});
    ASSERT_EQ(AuthApplier::apply(r, AuthSetting::apiKey("api key", "{{tok}}", ApiKeyPlacement::query)), std::nullopt);
    EXPECT_EQ(r.url, server.url("/echo?page=2&api%20key=a%20b%26c#top"));
    ASSERT_EQ(send(std::move(r)).statusCode, 200);
    EXPECT_EQ(server.param("api key"), "a b&c");
    EXPECT_EQ(server.param("page"), "2");
}

TEST_F(AuthApplierTest, HeaderTheUserSet_WinsOverTheAuthHeader) {
    HttpService::Request r = request("/echo");
    r.headers.emplace_back("authorization", "Custom mine");
    const AuthSetting auth = AuthSetting::bearer("theirs");
    EXPECT_EQ(AuthApplier::overriddenHeader(r.headers, auth), "Authorization");
    ASSERT_EQ(AuthApplier::apply(r, auth), std::nullopt);
    ASSERT_EQ(send(std::move(r)).statusCode, 200);
    EXPECT_EQ(server.header("Authorization"), "Custom mine");
    EXPECT_EQ(AuthApplier::overriddenHeader({}, auth), std::nullopt);
}

TEST_F(AuthApplierTest, Digest_AnswersTheServersChallenge) {
    HttpService::Request r = request("/digest", {{"pw", "s3cret"}});
    ASSERT_EQ(AuthApplier::apply(r, AuthSetting::digest("ann", "{{pw}}")), std::nullopt);
    const HttpResponse response = send(std::move(r));
    EXPECT_EQ(response.statusCode, 200) << (response.failure ? response.failure->detail : "");
    EXPECT_EQ(response.body, "welcome");
    EXPECT_EQ(server.requests(), 2); // the challenge, then the answer

    HttpService::Request wrong = request("/digest");
    ASSERT_EQ(AuthApplier::apply(wrong, AuthSetting::digest("ann", "guess")), std::nullopt);
    EXPECT_EQ(send(std::move(wrong)).statusCode, 401);
}

// The "get-vanilla" case of AWS's Signature Version 4 test suite: its published signature.
TEST_F(AuthApplierTest, AwsSigV4_SignsThePublishedExampleRequest) {
    HttpService::Request r = request("/echo");
    r.url = server.url("/");
    server.server().Get("/", [this](const httplib::Request& request, httplib::Response& response) {
        server.record(request);
        response.set_content("ok", "text/plain");
    });
    r.headers = {{"Host", "example.amazonaws.com"}, {"X-Amz-Date", "20150830T123600Z"}};
    ASSERT_EQ(AuthApplier::apply(r, AuthSetting::awsSigV4("AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY",
                                                          "us-east-1", "service")),
              std::nullopt);
    ASSERT_EQ(send(std::move(r)).statusCode, 200);
    EXPECT_EQ(server.header("Authorization"),
              "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
              "SignedHeaders=host;x-amz-date, "
              "Signature=5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31");
}

TEST_F(AuthApplierTest, AwsSessionToken_IsSentAsTheSecurityTokenHeader) {
    HttpService::Request r = request("/echo");
    ASSERT_EQ(AuthApplier::apply(r, AuthSetting::awsSigV4("AK", "SK", "eu-west-1", "execute-api", "SESSION")),
              std::nullopt);
    ASSERT_EQ(send(std::move(r)).statusCode, 200);
    EXPECT_EQ(server.header("X-Amz-Security-Token"), "SESSION");
    EXPECT_EQ(server.header("Authorization").rfind("AWS4-HMAC-SHA256 Credential=AK/", 0), 0u);
}

struct FailureCase {
    std::string name;
    AuthSetting auth;
    std::string expected;
};

class AuthFailureTest : public ::testing::TestWithParam<FailureCase> {};

// Nothing is added, the message names the field, and no value of any field appears in it.
TEST_P(AuthFailureTest, EndsTheSendNamingTheFieldAndNoSecret) {
    HttpService::Request r;
    r.method = "GET";
    r.url = "http://127.0.0.1:9/x";
    r.variables = {{"known", "VERY-SECRET-VALUE"}};
    const HttpService::Request before = r;
    const auto failure = AuthApplier::apply(r, GetParam().auth);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, GetParam().expected);
    EXPECT_EQ(failure->find("VERY-SECRET"), std::string::npos);
    EXPECT_EQ(failure->find("hunter2"), std::string::npos);
    EXPECT_EQ(r.url, before.url);
    EXPECT_EQ(r.headers, before.headers);
    EXPECT_FALSE(r.curlAuth.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    BadFields, AuthFailureTest,
    ::testing::Values(
        FailureCase{"EmptyToken", AuthSetting::bearer(""), "Authentication: the field \"Token\" is empty"},
        FailureCase{"UnresolvedSecret", AuthSetting::basic("{{known}}", "hunter2{{pw}}"),
                    "Authentication: the field \"Password\" uses {{pw}}, which has no value in the active environment"},
        FailureCase{"EmptyKeyName", AuthSetting::apiKey("", "hunter2", ApiKeyPlacement::query),
                    "Authentication: the field \"Key\" is empty"},
        FailureCase{"DigestWithoutUser", AuthSetting::digest("", "hunter2"),
                    "Authentication: the field \"Username\" is empty"},
        FailureCase{"AwsWithoutRegion", AuthSetting::awsSigV4("AK", "hunter2", "", "s3"),
                    "Authentication: the field \"Region\" is empty"},
        FailureCase{"AwsColonInService", AuthSetting::awsSigV4("AK", "hunter2", "us-east-1", "s3:x"),
                    "Authentication: the field \"Service\" must not contain ':'"},
        FailureCase{"OAuth2WithoutToken", AuthSetting::oauth2Setting({}),
                    "Authentication: there is no OAuth 2.0 access token yet; get a new access token first"}),
    [](const auto& info) { return info.param.name; });

TEST(AuthApplierHeaders, InheritedHeaders_GoFirstAndYieldToNearerOnes) {
    HeaderList headers{{"X-Trace", "request"}};
    const std::vector<std::vector<Header>> scopes = {
        {Header::create("x-trace", "folder"), Header::create("X-Folder", "1"), Header::create("X-Off", "no", false)},
        {Header::create("X-Folder", "collection"), Header::create("X-Team", "core")},
    };
    AuthApplier::addInheritedHeaders(headers, scopes);
    EXPECT_EQ(headers, (HeaderList{{"X-Team", "core"}, {"X-Folder", "1"}, {"X-Trace", "request"}}));
}

} // namespace
} // namespace vantiro
