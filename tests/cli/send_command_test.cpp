/*
 * Runs the send command through testing::runCli against a local HTTP server and checks the printed
 * response, the --json record, the exit codes, request bodies, cookies and rejected arguments. The
 * base fixture owns the server and its thread, and other fixtures build on it to add parameters or
 * a temporary directory. Echo routes return what they received as JSON, so a test can compare the
 * request as the server saw it. Exit codes carry much of the contract here: 0 for a response of
 * whatever status, 1 when a request gets no response or a body file cannot be read, and 2 or
 * another code for unusable arguments.
 */
#include "cli_process.h"

#include "support/param_name.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <stdlib.h>
#include <vector>

namespace vantiro {
namespace {

using namespace std::chrono_literals;

// Serves fixed routes from a background thread on a free loopback port. Each test gets a new
// server, so nothing carries over between tests.
class SendCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_server.Get("/users", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Trace", "t1");
            // The declared type is not application/json, yet the plain output test expects this
            // body to be indented. /typed serves the ordinary type.
            res.set_content("{\"id\":1,\"tags\":[\"a\"]}", "application/octet-stream; x=json");
        });
        m_server.Get("/typed", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"id\":1}", "application/json");
        });
        m_server.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            // A relative target, so following it needs the client to resolve it against the
            // request's own address. The 302 has no body, which the RedirectNotFollowed case
            // relies on.
            res.set_header("Location", "/typed");
        });
        m_server.Get("/gone", [](const httplib::Request&, httplib::Response& res) {
            res.status = 410;
            res.set_content("bye", "text/plain");
        });
        // nlohmann::json keeps object keys sorted, so dump() gives body, contentType, method,
        // token in that order and the cases can compare whole strings. A header that was not sent
        // shows up as an empty string.
        const auto echo = [](const httplib::Request& req, httplib::Response& res) {
            const nlohmann::json out{{"method", req.method},
                                     {"contentType", req.get_header_value("Content-Type")},
                                     {"token", req.get_header_value("X-Token")},
                                     {"body", req.body}};
            res.set_content(out.dump(), "application/octet-stream");
        };
        // Older servers send header values in Latin-1.
        m_server.Get("/latin1", [](const httplib::Request&, httplib::Response& res) {
            // 0xE9 is "é" in Latin-1 but not valid UTF-8 on its own. The hex escapes end where
            // they should because the characters after them, such as "s" and ".", are not hex
            // digits.
            res.set_header("X-Name", "caf\xE9");
            res.set_header("Content-Disposition", "attachment; filename=\"r\xE9sum\xE9.pdf\"");
            res.set_content("{}", "application/json");
        });
        // Multipart bodies arrive as parts, as the server's own reader splits them.
        m_server.Post("/parts", [](const httplib::Request& req, httplib::Response& res) {
            nlohmann::json parts = nlohmann::json::array();
            // The server keeps parts in a multimap keyed by name, so they come out sorted by name
            // and not in the order they were sent.
            for (const auto& [name, file] : req.files) {
                parts.push_back({name, file.filename, file.content_type, file.content});
            }
            res.set_content(parts.dump(), "application/octet-stream");
        });
        m_server.Get("/login", [](const httplib::Request&, httplib::Response& res) {
            // With no Expires or Max-Age this is a session cookie, and HttpOnly changes how it is
            // written to a jar file. The cookie jar test depends on both.
            res.set_header("Set-Cookie", "sid=s1; Path=/; HttpOnly");
            res.set_content("in", "text/plain");
        });
        m_server.Get("/whoami", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Cookie"), "text/plain");
        });
        m_server.Post("/echo", echo);
        m_server.Put("/echo", echo);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() acts on a running server, so set-up waits until the loop has started. Otherwise a
        // very short test could call stop() too early and then wait in join() for a loop that
        // never ends.
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(1ms);
        }
    }

    void TearDown() override {
        // The stop must come before the join, because the thread stays inside listen_after_bind()
        // until then.
        m_server.stop();
        m_thread.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

TEST_F(SendCommandTest, Response_PrintsStatusLineHeadersAndFormattedBody) {
    const auto result = testing::runCli({"send", url("/users")});
    EXPECT_EQ(result.exitCode, 0);
    // The match ends at the opening parenthesis, so what the command prints inside it is left
    // open.
    EXPECT_TRUE(result.out.starts_with("HTTP 200 OK (")) << result.out;
    // The server sent "X-Trace"; the command prints header names in lower case.
    EXPECT_NE(result.out.find("\nx-trace: t1\n"), std::string::npos) << result.out;
    // Pins down the blank line after the head, the two-space indent and the single line end that
    // closes the output.
    EXPECT_TRUE(result.out.ends_with("\n\n{\n  \"id\": 1,\n  \"tags\": [\n    \"a\"\n  ]\n}\n")) << result.out;
}

// A 410 is still an answer, so the exit code does not reflect it; a script has to read the status
// line or the record.
TEST_F(SendCommandTest, ErrorStatus_StillExitsWithZero) {
    const auto result = testing::runCli({"send", url("/gone")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.starts_with("HTTP 410 Gone (")) << result.out;
    EXPECT_TRUE(result.out.ends_with("\n\nbye\n")) << result.out;
}

// One run with --json. The name becomes part of the GoogleTest name, so it has to be unique and
// made of letters, digits or underscores. An argument that starts with "/" stands for a path on
// the test server.
struct JsonSendCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string body;
};

// SendCommandTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class SendJsonTest : public SendCommandTest, public ::testing::WithParamInterface<JsonSendCase> {};

TEST_P(SendJsonTest, PrintsResponseRecord) {
    std::vector<std::string> arguments{"send", "--json"};
    for (const auto& argument : GetParam().arguments) {
        arguments.push_back(argument.starts_with("/") ? url(argument) : argument);
    }
    const auto result = testing::runCli(arguments);
    EXPECT_EQ(result.exitCode, 0);
    const auto record = nlohmann::json::parse(result.out);
    EXPECT_EQ(record["statusCode"], GetParam().status);
    // The record holds the body as a string, so this compares the raw text: {"id":1} stays on one
    // line although the plain output would indent JSON.
    EXPECT_EQ(record["body"], GetParam().body);
    EXPECT_TRUE(record["headers"].is_object());
    EXPECT_TRUE(record["durationMs"].is_number_integer());
}

// DataImpliesJsonBody also shows "post" sent as POST and {{n}} filled in, giving {"n":5}. In
// HeadersAndVariables, "t=a=b" splits at the first "=", so the value is "a=b", and the given
// Content-Type wins over the JSON default.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendJsonTest,
    ::testing::Values(JsonSendCase{"RawBodyNotFormatted", {"/typed"}, 200, "{\"id\":1}"},
                      JsonSendCase{"RedirectNotFollowed", {"/moved"}, 302, ""},
                      JsonSendCase{"RedirectFollowed", {"-L", "/moved"}, 200, "{\"id\":1}"},
                      JsonSendCase{
                          "DataImpliesJsonBody",
                          {"-X", "post", "-d", "{\"n\":{{n}}}", "--var", "n=5", "/echo"},
                          200,
                          R"({"body":"{\"n\":5}","contentType":"application/json","method":"POST","token":""})"},
                      JsonSendCase{"BodyTypeNoneSendsNothing",
                                   {"-X", "PUT", "-d", "{}", "--body-type", "none", "/echo"},
                                   200,
                                   R"({"body":"","contentType":"","method":"PUT","token":""})"},
                      JsonSendCase{"HeadersAndVariables",
                                   {"-X", "POST", "-H", "X-Token: {{t}}", "-H", "Content-Type: text/plain", "--var",
                                    "t=a=b", "-d", "x", "/echo"},
                                   200,
                                   R"({"body":"x","contentType":"text/plain","method":"POST","token":"a=b"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SendCommandTest, NoResponse_ExitsWithOne) {
    // Port 1 on loopback is expected to have no listener, so the connection is refused.
    const auto plain = testing::runCli({"send", "http://127.0.0.1:1/"});
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_EQ(plain.out, "");
    // The line break enters through the variable, so the header has to be checked after {{v}} is
    // filled in. The server is reachable here, which means the failure comes from the header and
    // not from the connection.
    const auto json = testing::runCli({"send", "--json", "-H", "X-A: {{v}}", "--var", "v=a\r\nB: c", url("/typed")});
    EXPECT_EQ(json.exitCode, 1);
    const auto record = nlohmann::json::parse(json.out);
    // The record keeps its usual fields without a response: status 0, a null body and no headers.
    EXPECT_EQ(record["statusCode"], 0);
    EXPECT_TRUE(record["body"].is_null());
    EXPECT_TRUE(record["headers"].empty());
}

TEST_F(SendCommandTest, HeaderBytesNotUtf8_PrintJsonWithReplacementCharacters) {
    const auto result = testing::runCli({"send", "--json", url("/latin1")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The JSON parser rejects ill-formed UTF-8, so parsing fails if a raw 0xE9 byte reaches the
    // output.
    const auto record = nlohmann::json::parse(result.out);
    // EF BF BD is U+FFFD in UTF-8. Each bad byte becomes one such character and the text around it
    // survives, so the file name below has two.
    EXPECT_EQ(record["headers"]["x-name"], "caf\xEF\xBF\xBD");
    EXPECT_EQ(record["headers"]["content-disposition"], "attachment; filename=\"r\xEF\xBF\xBDsum\xEF\xBF\xBD.pdf\"");
    EXPECT_TRUE(record["error"].is_null());
}

// The reason for a missing response goes to standard error, and into the record with --json.
struct SendFailureCase {
    const char* name;
    std::vector<std::string> arguments;
    // The fixed beginning of the message. The test also requires more text after it in the record.
    std::string reason;
};

class SendFailureTest : public SendCommandTest, public ::testing::WithParamInterface<SendFailureCase> {};

// Runs the same request twice, first plain and then with --json, so both ways of reporting are
// held to the same reason.
TEST_P(SendFailureTest, SaysWhyOnStandardErrorAndInJson) {
    std::vector<std::string> arguments{"send"};
    for (const auto& argument : GetParam().arguments) {
        arguments.push_back(argument.starts_with("/") ? url(argument) : argument);
    }
    const auto plain = testing::runCli(arguments);
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_NE(plain.err.find(GetParam().reason), std::string::npos) << plain.err;

    // Goes in right after "send", which must stay the first argument.
    arguments.insert(arguments.begin() + 1, "--json");
    const auto json = testing::runCli(arguments);
    EXPECT_EQ(json.exitCode, 1);
    const auto record = nlohmann::json::parse(json.out);
    // Stops the test here if the field is not a string, because get<std::string>() below would
    // throw.
    ASSERT_TRUE(record["error"].is_string()) << json.out;
    EXPECT_TRUE(record["error"].get<std::string>().starts_with(GetParam().reason)) << json.out;
    EXPECT_GT(record["error"].get<std::string>().size(), GetParam().reason.size()) << "the detail follows";
}

INSTANTIATE_TEST_SUITE_P(Cases, SendFailureTest,
                         ::testing::Values(SendFailureCase{"RefusedPort", {"http://127.0.0.1:1/"}, "Could not connect"},
                                           SendFailureCase{"NoScheme", {"127.0.0.1:1/x"}, "Invalid request"},
                                           SendFailureCase{"UnsafeHeader",
                                                           {"-H", "X-A: {{v}}", "--var", "v=a\r\nB: c", "/typed"},
                                                           "Invalid request"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Adds a temporary directory for each test, holding the files that options such as -F, -d and -c
// name. The base set-up is called explicitly because overriding SetUp() replaces it.
class SendBodyFileTest : public SendCommandTest {
protected:
    void SetUp() override {
        SendCommandTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "vantiro-cli-body-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place and returns the same buffer, so the pattern must
        // be a writable local string that lives until the path has been copied into m_dir.
        m_dir = ::mkdtemp(pattern.data());
    }
    void TearDown() override {
        std::filesystem::remove_all(m_dir);
        SendCommandTest::TearDown();
    }
    // Writes the bytes unchanged and returns the full path for use in an argument. The temporary
    // stream closes at the end of its statement, so the content is on disk before the command
    // runs.
    std::string file(const std::string& name, const std::string& bytes) const {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
        return (m_dir / name).string();
    }
    // Parses twice: first the --json record, then the text in its "body", which the echo routes
    // fill with JSON. The caller gets what the server reported. Parsing without exceptions turns
    // bad JSON into a discarded value, so the caller's comparison fails instead of the test being
    // aborted by a throw.
    nlohmann::json sendJson(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"send", "--json"});
        const auto result = testing::runCli(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const auto record = nlohmann::json::parse(result.out, nullptr, false);
        return record.is_object() ? nlohmann::json::parse(record.value("body", "null"), nullptr, false) : record;
    }

    std::filesystem::path m_dir;
};

TEST_F(SendBodyFileTest, FormParts_SendTextAndFilePartsAsAPost) {
    // The length is given because the text contains a zero byte: a plain literal would end after
    // "PNG" and lose the last three of the six bytes.
    const std::string photo = file("p.png", std::string("PNG\0\r\n", 6));
    const auto parts = sendJson({"-F", "title=Hello {{who}}", "-F", "photo=@" + photo, "-F",
                                 "doc=@" + file("d.bin", "D") + ";type=application/x-doc", "--var", "who=you",
                                 url("/parts")});
    // The order is doc, photo, title although title was sent first, since /parts lists by name.
    // The photo gets its type without being told, the doc uses the given ";type=", and the text
    // part has neither file name nor type.
    EXPECT_EQ(parts, nlohmann::json::parse(R"([["doc", "d.bin", "application/x-doc", "D"],
                                               ["photo", "p.png", "image/png", "PNG\u0000\r\n"],
                                               ["title", "", "", "Hello you"]])"))
        << parts.dump();
}

TEST_F(SendBodyFileTest, DataUrlencode_EncodesEachFieldAndReadsNameAtPathFromTheFile) {
    const auto echo = sendJson({"--data-urlencode", "q=a b&c", "--data-urlencode", "text@" + file("t.txt", "x=y\n"),
                                url("/echo")});
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["contentType"], "application/x-www-form-urlencoded");
    // The space becomes "+" and "&" becomes "%26", so the value cannot be taken for a second
    // field. From the file, "=" and the final line break are encoded too ("%3D", "%0A"), which
    // shows that nothing is trimmed.
    EXPECT_EQ(echo["body"], "q=a+b%26c&text=x%3Dy%0A");
}

TEST_F(SendBodyFileTest, DataBinaryAtPath_SendsTheFileAsIsAndDataAtPathDropsLineBreaks) {
    // Has both a CR LF inside and an LF at the end, so the two options give different results:
    // --data-binary sends it byte for byte, while -d removes the breaks and sends {"a":1}.
    const std::string bytes = "{\"a\":\r\n1}\n";
    const auto binary = sendJson({"-X", "PUT", "--data-binary", "@" + file("b.json", bytes), url("/echo")});
    EXPECT_EQ(binary["method"], "PUT");
    EXPECT_EQ(binary["contentType"], "application/json");
    EXPECT_EQ(binary["body"], bytes);
    const auto data = sendJson({"-X", "POST", "-d", "@" + file("d.json", bytes), url("/echo")});
    EXPECT_EQ(data["body"], "{\"a\":1}");
    const auto typed = sendJson({"-X", "POST", "--body-type", "text", "-d", "plain", url("/echo")});
    EXPECT_EQ(typed["contentType"], "text/plain");
}

TEST_F(SendBodyFileTest, MissingFile_FailsNamingItAndSendsNothing) {
    // The directory is new for each test, so this path is sure not to exist.
    const std::string missing = (m_dir / "nope.bin").string();
    const auto result = testing::runCli({"send", "-F", "f=@" + missing, url("/parts")});
    // An unreadable body file counts as a failed send, exit 1. A missing cookie file, tested
    // below, exits with 2.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("File could not be read: cannot read \"" + missing + "\""), std::string::npos)
        << result.err;
}

TEST_F(SendBodyFileTest, CookieJarWrittenByOneSend_IsReadByTheNextAsCurlDoes) {
    const std::string jar = (m_dir / "jar.txt").string();
    auto result = testing::runCli({"send", "-c", jar, url("/login")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::ifstream written(jar);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    // One line of the Netscape cookie file format, separated by tabs: host, subdomain flag, path,
    // secure flag, expiry, name, value. Expiry 0 marks a session cookie, and the "#HttpOnly_"
    // prefix records the attribute, so a reader must not skip the line as a comment.
    EXPECT_NE(text.find("#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\ts1"), std::string::npos) << text;

    result = testing::runCli({"send", "--json", "-b", jar, url("/whoami")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // This is a separate run, so the cookie can have come from nowhere but the jar file.
    EXPECT_EQ(nlohmann::json::parse(result.out)["body"], "sid=s1");

    // A value with '=' is sent as it is; without a jar file nothing is kept.
    result = testing::runCli({"send", "--json", "-b", "a=1; b=2", url("/whoami")});
    EXPECT_EQ(nlohmann::json::parse(result.out)["body"], "a=1; b=2");

    // The value has no "=", so it is taken as a file name rather than as a cookie, and the missing
    // file stops the command before it prints anything.
    result = testing::runCli({"send", "-b", (m_dir / "missing.txt").string(), url("/whoami")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("missing.txt"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

class BadSendArgumentsTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadSendArgumentsTest, ExitWithoutSending) {
    const auto result = testing::runCli(GetParam());
    EXPECT_NE(result.exitCode, 0);
    // The URLs in the cases point to port 1, where an attempted request would end in exit 1.
    // Ruling that out shows the arguments were refused before a connection was tried.
    EXPECT_NE(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
}

// The cases cover a missing URL, values without their separator, an unknown body type, -d together
// with -F, a file part with an empty path, and a field with nothing before its "=".
INSTANTIATE_TEST_SUITE_P(Cases, BadSendArgumentsTest,
                         ::testing::Values(std::vector<std::string>{"send"},
                                           std::vector<std::string>{"send", "-H", "NoColon", "http://127.0.0.1:1/"},
                                           std::vector<std::string>{"send", "--var", "novalue", "http://127.0.0.1:1/"},
                                           std::vector<std::string>{"send", "--body-type", "yaml",
                                                                    "http://127.0.0.1:1/"},
                                           std::vector<std::string>{"send", "-d", "x", "-F", "a=b",
                                                                    "http://127.0.0.1:1/"},
                                           std::vector<std::string>{"send", "-F", "novalue", "http://127.0.0.1:1/"},
                                           std::vector<std::string>{"send", "-F", "f=@", "http://127.0.0.1:1/"},
                                           std::vector<std::string>{"send", "--data-urlencode", "=x",
                                                                    "http://127.0.0.1:1/"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& info) {
                             // The options after "send", without the address: "H_NoColon", "var_novalue".
                             std::string options;
                             // Builds a readable test name from the arguments: "-H" and "NoColon"
                             // are joined as "-H NoColon " and paramName turns that into a form
                             // GoogleTest accepts.
                             for (const std::string& argument : info.param) {
                                 if (argument != "send" && argument.rfind("http", 0) != 0) {
                                     options += argument + ' ';
                                 }
                             }
                             // The bare "send" case leaves nothing to build a name from, and
                             // GoogleTest does not accept an empty one.
                             return options.empty() ? std::string("MissingUrl") : test_support::paramName(options);
                         });

} // namespace
} // namespace vantiro
