/*
 * Runs the send command through testing::runCli against an HTTP server inside the test program and
 * checks which Authorization header the credential options produce. The server runs on its own
 * thread and echoes that header back as the body, so a test reads what was sent from the command's
 * standard output. Each test walks a table of cases: it puts the case's options after "send" and a
 * URL, then compares the exit code, the output and, where it matters, standard error. The URL
 * needs the port chosen during set-up, so it is built inside the test body.
 */
#include "cli_process.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <thread>
#include <vector>

namespace vantiro {
namespace {

// Answers with the Authorization header it received; /digest first challenges.
class SendAuthTest : public ::testing::Test {
protected:
    // Handlers are registered before the listening thread starts, and the port is bound on the
    // test's own thread, so url() has the real port by the time a test body runs.
    void SetUp() override {
        m_server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Authorization"), "text/plain");
        });
        m_server.Get("/digest", [](const httplib::Request& req, httplib::Response& res) {
            const std::string header = req.get_header_value("Authorization");
            // Checks just the start of the header, not the digest response itself. A request
            // without it falls through to the 401, whose challenge gives the client the realm and
            // nonce it needs for a second try.
            if (header.rfind("Digest username=\"ann\"", 0) == 0) {
                res.set_content("digest ok", "text/plain");
                return;
            }
            res.status = 401;
            res.set_header("WWW-Authenticate", R"(Digest realm="r", qop="auth", nonce="n")");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    void TearDown() override {
        // Stopping makes listen_after_bind() return, which lets the join finish. The thread must
        // be joined before the fixture is destroyed, because destroying a joinable std::thread
        // terminates the program.
        m_server.stop();
        m_thread.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

TEST_F(SendAuthTest, CurlAuthenticationOptions_ReachTheServer) {
    struct Case {
        std::vector<std::string> arguments;
        std::string path;
        // A prefix rather than the full text, since a signed AWS header goes on after
        // "Credential=AK/" with a date and a signature that change from run to run.
        std::string expectedStart;
    };
    const std::vector<Case> cases = {
        {{"-u", "Aladdin:open sesame"}, "/echo", "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
        {{"--oauth2-bearer", "tok"}, "/echo", "Bearer tok"},
        {{"--oauth2-bearer", "{{t}}", "--var", "t=from-var"}, "/echo", "Bearer from-var"},
        {{"-u", "AK:SK", "--aws-sigv4", "aws:amz:eu-west-1:execute-api"}, "/echo",
         "AWS4-HMAC-SHA256 Credential=AK/"},
        {{"--digest", "-u", "ann:pw"}, "/digest", "digest ok"},
        {{"-u", "a:b", "-H", "Authorization: Mine"}, "/echo", "Mine"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"send", url(c.path)};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto result = testing::runCli(arguments);
        EXPECT_EQ(result.exitCode, 0) << c.arguments.front() << result.err;
        // The blank line ends the printed head, so the match is tied to the first characters of
        // the body. For "tok" the output must contain "\n\nBearer tok".
        EXPECT_NE(result.out.find("\n\n" + c.expectedStart), std::string::npos) << c.arguments.front() << result.out;
    }
}

TEST_F(SendAuthTest, UnusableCombinations_ExitTwoWithAReasonAndSendNothing) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // In order: a scheme without credentials, credentials without a colon, a signing scope with
    // three fields instead of four, and two kinds of credentials at once.
    const std::vector<Case> cases = {
        {{"--digest"}, "--digest needs the credentials as -u USER:PASSWORD"},
        {{"-u", "nopassword"}, "-u must look like USER:PASSWORD"},
        {{"-u", "a:b", "--aws-sigv4", "aws:amz:eu-west-1"}, "--aws-sigv4 must look like aws:amz:REGION:SERVICE"},
        {{"-u", "a:b", "--oauth2-bearer", "t"}, "--oauth2-bearer cannot be combined"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"send", url("/echo")};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto result = testing::runCli(arguments);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // /echo would answer any GET with 200, so a request that had gone out would have left a
        // printed response here.
        EXPECT_EQ(result.out, "");
    }
}

// Credentials go out as given, like the rest of the command: an undefined {{name}} is sent as typed and an empty
// token sends no header, each with a warning on stderr that names the field and not the value.
TEST_F(SendAuthTest, UnfilledCredentials_AreSentAsGivenWithAWarning) {
    struct Case {
        std::vector<std::string> arguments;
        std::string received;
        std::string warning;
    };
    // "OnB3" is the Base64 form of ":pw", so the empty username still leaves its colon in the
    // header.
    const std::vector<Case> cases = {
        {{"--oauth2-bearer", "{{secret}}"}, "Bearer {{secret}}", "warning: Bearer token uses {{secret}}, which has no value"},
        {{"--oauth2-bearer", ""}, "", "warning: Bearer token is empty"},
        {{"-u", ":pw"}, "Basic OnB3", "warning: Basic auth username is empty"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"send", url("/echo")};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto result = testing::runCli(arguments);
        EXPECT_EQ(result.exitCode, 0) << c.warning << result.err;
        EXPECT_NE(result.out.find("200"), std::string::npos) << result.out;
        // The echoed Authorization is the body, after the head's blank line (no blank line for an empty body).
        const std::size_t blank = result.out.find("\n\n");
        std::string body = blank == std::string::npos ? std::string() : result.out.substr(blank + 2);
        // Takes off one line end, the one the command prints after a body, so that the comparison
        // below can be exact and not just a prefix.
        if (body.ends_with('\n')) {
            body.pop_back();
        }
        EXPECT_EQ(body, c.received) << c.warning << ": " << result.out;
        EXPECT_NE(result.err.find(c.warning), std::string::npos) << result.err;
    }
}

} // namespace
} // namespace vantiro
