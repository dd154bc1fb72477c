// curl's network options of `send` and `run`, each against a loopback server that shows it took effect: a proxy that
// answers for the server, TLS servers of a test authority made with openssl, one asking for a client certificate.
#include "cli_process.h"
#include "support/loopback_server.h"
#include "support/test_pki.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace vantiro {
namespace {

using namespace std::chrono_literals;
using test_support::LoopbackServer;
using test_support::TestPki;
using vantiro::testing::runCli;

// The handlers capture `name` by value because they run later on the server's thread, when the
// caller's string may be gone. `/hello` answers with that name, so a body of "tls server" tells
// which of several servers took the request.
void addRoutes(httplib::Server& server, const std::string& name) {
    server.Get("/hello", [name](const httplib::Request&, httplib::Response& res) { res.set_content(name, "text/plain"); });
    // Sends back the headers as the server received them, one "key: value" line per header, so a
    // case can look for something curl put into the request, such as "h2c" in the upgrade offer of
    // `--http2` over plain HTTP.
    server.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
        std::string text;
        for (const auto& [key, value] : req.headers) {
            text += key + ": " + value + "\n";
        }
        res.set_content(text, "text/plain");
    });
    // Counts down by redirects: `/hops/2` leads to `/hops/1` and then to `/hops/0`, which answers
    // "arrived". The number in the path is therefore the number of redirects a client must follow,
    // so `/hops/2` fails with `--max-redirs 1` and arrives with 2.
    server.Get(R"(/hops/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const int left = std::stoi(req.matches[1]);
        if (left == 0) {
            res.set_content("arrived", "text/plain");
        } else {
            res.set_redirect("/hops/" + std::to_string(left - 1));
        }
    });
    // The sleep must stay well above the `-m 0.2` of the MaxTime case: 1.5 seconds against 0.2
    // leaves the client no chance of getting the body before its limit.
    server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(1500ms);
        res.set_content("late", "text/plain");
    });
}

// One row of the flag table: what to pass to `send`, which server and path to ask, and what the
// output must show. `notShown` may be left out of a row; its empty default means that nothing is
// checked for absence.
struct FlagCase {
    const char* name;
    std::vector<std::string> arguments;
    // "plain", "tls", "mtls": which server the URL names.
    const char* server;
    const char* path;
    // Also chooses the stream that `shows` is searched in: with 0 it is the response body on the
    // standard output, with 1 or 2 the message on the standard error.
    int exitCode;
    // Expected in the standard output (exit 0) or the standard error (otherwise).
    const char* shows;
    // Must not appear in the standard output: what a flag that did not take effect would show.
    const char* notShown = "";
};

// The certificates are made once for the whole table and shared through static members, because
// creating them for each case would repeat the openssl work. The servers hold no shared state and
// are built anew in each test.
class NetworkFlagTest : public ::testing::TestWithParam<FlagCase> {
protected:
    // Runs once before the first case. If the authority cannot be created, `s_pki` stays empty and
    // the reason is kept, so that the cases can skip themselves with it instead of failing.
    static void SetUpTestSuite() {
        std::string whyNot;
        s_pki = TestPki::create(whyNot);
        s_whyNot = whyNot;
    }
    static void TearDownTestSuite() {
        // `create` may have returned nothing, and an empty optional must not be dereferenced. The
        // reset comes after `remove`, which still needs the object.
        if (s_pki) {
            s_pki->remove();
        }
        s_pki.reset();
    }

    // Placeholders of a case's arguments: the files of the test authority and the proxy's URL.
    static std::string expand(std::string argument, const std::string& proxyUrl) {
        // The closing `@` keeps the names apart: "@CA@" does not match inside "@CAS@", so the
        // order of the pairs does not matter. `s_pki` must hold a value here, which the test makes
        // sure of before it calls this.
        const std::vector<std::pair<std::string, std::string>> names = {
            {"@CA@", s_pki->caCert.string()},           {"@CAS@", s_pki->caFolder.string()},
            {"@CERT@", s_pki->clientCert.string()},     {"@KEY@", s_pki->clientKey.string()},
            {"@P12@", s_pki->clientPkcs12.string()},    {"@PASS@", TestPki::kPassphrase},
            {"@PROXY@", proxyUrl}};
        for (const auto& [name, value] : names) {
            // Replaces placeholders inside a longer argument too: "@P12@:@PASS@" becomes the path
            // of the PKCS#12 file, a colon and the passphrase. The search starts again from the
            // front after each replacement, so a value must not contain its own placeholder, or
            // the loop would not end.
            for (size_t at = argument.find(name); at != std::string::npos; at = argument.find(name)) {
                argument.replace(at, name.size(), value);
            }
        }
        return argument;
    }

    static inline std::optional<TestPki> s_pki;
    static inline std::string s_whyNot;
};

TEST_P(NetworkFlagTest, SendHonoursTheFlag) {
    // Has to come before anything else, since the TLS servers and `expand` below both dereference
    // `s_pki`. The plain HTTP cases are skipped as well when there is no test authority.
    if (!s_pki) {
        GTEST_SKIP() << s_whyNot;
    }
    const FlagCase& param = GetParam();
    // This proxy forwards nothing. It answers by itself for whatever address is asked, so "proxy
    // saw" in the body proves that the request went through `--proxy`, and "plain server" proves
    // that it did not.
    auto proxy = std::make_unique<httplib::Server>();
    proxy->Get(R"(.*)", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("proxy saw " + req.target + " auth=" + req.get_header_value("Proxy-Authorization"),
                        "text/plain");
    });
    // The server object is moved into the wrapper, so its routes have to be registered before this
    // line; the local pointer is empty afterwards. The same holds for the three servers below.
    const LoopbackServer proxyServer(std::move(proxy));

    auto plain = std::make_unique<httplib::Server>();
    addRoutes(*plain, "plain server");
    const LoopbackServer plainServer(std::move(plain));
    auto tls = std::make_unique<httplib::SSLServer>(s_pki->serverCert.c_str(), s_pki->serverKey.c_str());
    addRoutes(*tls, "tls server");
    const LoopbackServer tlsServer(std::move(tls));
    // The third argument names the authority for client certificates. With it the server asks for
    // one and refuses the handshake when none, or one of another authority, is presented, so "mtls
    // server" in the output shows that `--cert` worked.
    auto mtls = std::make_unique<httplib::SSLServer>(s_pki->serverCert.c_str(), s_pki->serverKey.c_str(),
                                                     s_pki->caCert.c_str());
    addRoutes(*mtls, "mtls server");
    const LoopbackServer mtlsServer(std::move(mtls));

    // Made a `std::string` so that the comparisons look at the text and not at the pointers. A
    // value other than "plain" or "tls" ends up at the server that wants a client certificate, so
    // a misspelt row goes there too.
    const std::string which = param.server;
    const std::string url = which == "plain" ? plainServer.url("http", param.path)
                            : which == "tls" ? tlsServer.url("https", param.path)
                                             : mtlsServer.url("https", param.path);
    std::vector<std::string> arguments{"send", url};
    for (const std::string& argument : param.arguments) {
        arguments.push_back(expand(argument, proxyServer.url("http")));
    }
    const auto result = runCli(arguments);
    EXPECT_EQ(result.exitCode, param.exitCode) << result.out << result.err;
    const std::string& where = param.exitCode == 0 ? result.out : result.err;
    EXPECT_NE(where.find(param.shows), std::string::npos) << result.out << result.err;
    // The empty default has to be left out, because searching for an empty string finds it at
    // position 0 and the expectation would fail for each row that gives no `notShown`.
    if (std::string(param.notShown).size() > 0) {
        EXPECT_EQ(result.out.find(param.notShown), std::string::npos) << result.out;
    }
    // Secrets given on the command line never come back in what it prints.
    EXPECT_EQ((result.out + result.err).find(TestPki::kPassphrase), std::string::npos);
}

// The exit codes fall into three groups: 0 when a response came, 1 when the request was tried and
// failed (TLS, timeout, redirects, unreadable certificate), 2 when the options themselves were
// refused. Some rows work in pairs, so that a flag is shown both to bite and to let through:
// `--max-redirs` 1 and 2 on the same path, or the TLS server without options and with `-k`.
// "alice:pw" shows up Base64-encoded, as Basic authentication sends it.
INSTANTIATE_TEST_SUITE_P(
    Flags, NetworkFlagTest,
    ::testing::Values(
        FlagCase{"Proxy", {"--proxy", "@PROXY@"}, "plain", "/hello", 0, "proxy saw http://127.0.0.1"},
        FlagCase{"ProxyUser", {"-x", "@PROXY@", "-U", "alice:pw"}, "plain", "/hello", 0, "auth=Basic YWxpY2U6cHc="},
        FlagCase{"NoProxy", {"--proxy", "@PROXY@", "--noproxy", "127.0.0.1"}, "plain", "/hello", 0, "plain server"},
        FlagCase{"EmptyProxyMeansNone", {"--proxy", ""}, "plain", "/hello", 0, "plain server"},
        FlagCase{"UntrustedServerRefused", {}, "tls", "/hello", 1, "TLS error"},
        FlagCase{"Insecure", {"-k"}, "tls", "/hello", 0, "tls server"},
        FlagCase{"CaCert", {"--cacert", "@CA@"}, "tls", "/hello", 0, "tls server"},
        FlagCase{"CaPath", {"--capath", "@CAS@"}, "tls", "/hello", 0, "tls server"},
        FlagCase{"UnreadableCaCert", {"--cacert", "/nonexistent/ca.pem"}, "tls", "/hello", 1,
                 "Certificate file could not be read: the certificate authority file \"/nonexistent/ca.pem\""},
        FlagCase{"PemCertKeyPass", {"--cacert", "@CA@", "--cert", "@CERT@", "--key", "@KEY@", "--pass", "@PASS@"},
                 "mtls", "/hello", 0, "mtls server"},
        FlagCase{"P12CertType", {"--cacert", "@CA@", "--cert", "@P12@", "--cert-type", "P12", "--pass", "@PASS@"},
                 "mtls", "/hello", 0, "mtls server"},
        FlagCase{"P12PassInCert", {"--cacert", "@CA@", "--cert", "@P12@:@PASS@", "--cert-type", "p12"}, "mtls",
                 "/hello", 0, "mtls server"},
        FlagCase{"WrongPass", {"--cacert", "@CA@", "--cert", "@CERT@", "--key", "@KEY@", "--pass", "wrong"}, "mtls",
                 "/hello", 1, "Client certificate failed"},
        FlagCase{"ConnectTimeout", {"--connect-timeout", "2.5"}, "plain", "/hello", 0, "plain server"},
        FlagCase{"MaxTime", {"-m", "0.2"}, "plain", "/slow", 1, "Timed out"},
        FlagCase{"MaxRedirs", {"-L", "--max-redirs", "1"}, "plain", "/hops/2", 1, "Too many redirects"},
        FlagCase{"MaxRedirsEnough", {"-L", "--max-redirs", "2"}, "plain", "/hops/2", 0, "arrived"},
        FlagCase{"Http2", {"--http2"}, "plain", "/headers", 0, "h2c"},
        FlagCase{"Http11", {"--http1.1"}, "plain", "/headers", 0, "Host:", "h2c"},
        FlagCase{"BothHttpVersions", {"--http1.1", "--http2"}, "plain", "/hello", 2, "only one of --http1.1"},
        FlagCase{"UnknownCertType", {"--cert", "@CERT@", "--cert-type", "DER"}, "tls", "/hello", 2,
                 "--cert-type must be PEM or P12"},
        FlagCase{"KeyWithoutCert", {"--key", "@KEY@"}, "tls", "/hello", 2, "go with --cert"},
        FlagCase{"NegativeTimeout", {"--connect-timeout", "-1"}, "plain", "/hello", 2, "0 or more"},
        FlagCase{"ProxyOfUnknownScheme", {"--proxy", "ftp://127.0.0.1:21"}, "plain", "/hello", 2, "must start with"},
        FlagCase{"ProxyUserWithoutPassword", {"-x", "@PROXY@", "-U", "alice"}, "plain", "/hello", 2,
                 "--proxy-user must look like USER:PASSWORD"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both requests go to the same server, so the only difference is how the certificate is treated:
// with `-k` the standard error carries the mark, with the right `--cacert` it must not.
TEST(SendInsecureTest, ResponseWithoutACheckedCertificate_IsMarkedOnTheStandardError) {
    std::string whyNot;
    const auto pki = TestPki::create(whyNot);
    if (!pki) {
        GTEST_SKIP() << whyNot;
    }
    auto tls = std::make_unique<httplib::SSLServer>(pki->serverCert.c_str(), pki->serverKey.c_str());
    addRoutes(*tls, "tls server");
    {
        // Lives in a block of its own so that the server is destroyed before `pki->remove()` is
        // called on the files it was started with.
        const LoopbackServer server(std::move(tls));
        const auto unchecked = runCli({"send", server.url("https", "/hello"), "-k"});
        EXPECT_NE(unchecked.err.find("certificate was not checked"), std::string::npos) << unchecked.err;
        const auto checked = runCli({"send", server.url("https", "/hello"), "--cacert", pki->caCert.string()});
        // Searches for the shorter "not checked", which is part of the message expected above, so
        // a slightly different wording of the mark would be noticed here as well.
        EXPECT_EQ(checked.err.find("not checked"), std::string::npos) << checked.err;
    }
    pki->remove();
}

// A stored collection runs with its workspace's network settings, and the command line's options go over them.
TEST(RunNetworkTest, StoredWorkspaceSettingsApplyAndFlagsOverrideThem) {
    namespace fs = std::filesystem;
    // Answers "proxied" for any path, while the target's `/hello` answers "plain server". The body
    // alone thus tells which way a request of the run took.
    auto proxy = std::make_unique<httplib::Server>();
    proxy->Get(R"(.*)", [](const httplib::Request&, httplib::Response& res) { res.set_content("proxied", "text/plain"); });
    const LoopbackServer proxyServer(std::move(proxy));
    auto plain = std::make_unique<httplib::Server>();
    addRoutes(*plain, "plain server");
    const LoopbackServer target(std::move(plain));

    // The process id keeps test processes that run at the same time out of each other's directory
    // and database.
    const fs::path dir = fs::temp_directory_path() / ("vantiro-run-network-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The collection's own test compares the body with the variable `want`, which each run below
    // sets by `--var`. The exit status therefore carries the whole check: with "want=proxied", a
    // request that reached the target directly would fail the test and the run.
    const nlohmann::json collection{
        {"info", {{"name", "Net"}, {"schema", "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}}},
        {"item",
         nlohmann::json::array({{{"name", "one"},
                                 {"request", {{"method", "GET"}, {"url", target.url("http", "/hello")}}},
                                 {"event", nlohmann::json::array({{{"listen", "test"},
                                                                    {"script",
                                                                     {{"exec", nlohmann::json::array(
                                                                                   {"pm.test('body', function () { "
                                                                                    "pm.expect(pm.response.text())."
                                                                                    "to.equal(pm.variables.get('want')); "
                                                                                    "});"})}}}}})}}})}};
    const std::string file = (dir / "collection.json").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the import reads the file from another process.
    std::ofstream(file) << collection.dump();
    const std::string database = (dir / "v.db").string();
    ASSERT_EQ(runCli({"import", file, "--db", database}).exitCode, 0);
    {
        // The block closes the statement and the connection before the next command opens the same
        // database.
        SQLite::Database db(database, SQLite::OPEN_READWRITE);
        // Selecting from `workspaces` writes a row for each workspace there is, so the test need
        // not know the id that the import gave out. The count below is at least 1 only if a
        // workspace exists.
        SQLite::Statement insert(db, "INSERT INTO network_settings (workspace_id, proxy_mode, proxy_url) "
                                     "SELECT id, 'manual', ? FROM workspaces");
        insert.bind(1, proxyServer.url("http"));
        ASSERT_GE(insert.exec(), 1);
    }
    const auto stored = runCli({"run", "--collection", "Net", "--db", database, "--var", "want=proxied"});
    EXPECT_EQ(stored.exitCode, 0) << stored.out << stored.err;
    // The empty `--proxy` means no proxy, and here it has to win over the stored manual proxy: the
    // request then reaches the target, whose body is "plain server".
    const auto overridden =
        runCli({"run", "--collection", "Net", "--db", database, "--var", "want=plain server", "--proxy", ""});
    EXPECT_EQ(overridden.exitCode, 0) << overridden.out << overridden.err;
    // A file of its own has no workspace: the flags alone.
    const auto fromFile = runCli({"run", file, "--var", "want=proxied", "-x", proxyServer.url("http")});
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.out << fromFile.err;
    std::error_code ignored;
    // The overload with an error code does not throw, so a directory that cannot be deleted does
    // not turn a passed test into a failed one.
    fs::remove_all(dir, ignored);
}

} // namespace
} // namespace vantiro
