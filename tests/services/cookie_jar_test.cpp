/*
 * Tests the cookie jar in two ways: on its own, through adding, removing, line parsing and saving,
 * and over HTTP, with a loopback server that sets cookies and echoes back the Cookie header it
 * received. In the HTTP tests a jar is handed to the request, the Set-Cookie reply fills it, and
 * the body of a later request shows what the jar gave out. One parameterised suite preloads a jar
 * and checks which paths get the cookie; the other parses single lines of the Netscape file format
 * and needs no server.
 */
#include "services/cookie_jar.h"

#include "services/http_service.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace vantiro {
namespace {

using namespace std::chrono_literals;
using Cookie = CookieJar::Cookie;

// A server that sets what a test asks for and says which cookies came with each request.
class CookieServerTest : public ::testing::Test {
protected:
    // Routes are tried in the order they are registered, so the /set/ route has to come before the
    // catch-all, which would otherwise answer it with an echo. The port is bound before the thread
    // starts, so m_port is known to the tests, and the loop waits until the server runs, so that
    // neither a request nor a stop comes too early.
    void SetUp() override {
        m_server.Get(R"(/set/(.*))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Set-Cookie", req.get_param_value("c"));
            res.set_content("set", "text/plain");
        });
        m_server.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Cookie"), "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(1ms);
        }
    }

    void TearDown() override {
        m_http.reset(); // closes its kept-alive connections, so the server stops at once
        m_server.stop();
        m_thread.join();
    }

    // The Cookie header the server saw for `path`.
    std::string send(const std::string& path, const std::shared_ptr<CookieJar>& jar) {
        HttpService::Request request;
        request.method = "GET";
        request.url = "http://127.0.0.1:" + std::to_string(m_port) + path;
        request.cookieJar = jar;
        const HttpResponse response = m_http->executeAndWait(std::move(request));
        EXPECT_EQ(response.statusCode, 200) << path;
        return response.body.value_or("");
    }

    // The cookie text travels as a query parameter, so its semicolons, spaces and equals signs are
    // percent-encoded first; the server reads the decoded parameter and returns it as a Set-Cookie
    // header.
    std::string setCookie(const std::string& setCookieValue, const std::shared_ptr<CookieJar>& jar) {
        return send("/set/x?c=" + httplib::detail::encode_query_param(setCookieValue), jar);
    }

    std::unique_ptr<HttpService> m_http = std::make_unique<HttpService>();
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

TEST_F(CookieServerTest, CookieSetByOneResponse_GoesWithTheNextRequestAndIsListed) {
    auto jar = std::make_shared<CookieJar>();
    setCookie("session=abc; Path=/; HttpOnly", jar);
    EXPECT_EQ(send("/me", jar), "session=abc");
    const std::vector<Cookie> cookies = jar->cookies();
    ASSERT_EQ(cookies.size(), 1U);
    EXPECT_EQ(cookies[0].domain, "127.0.0.1");
    EXPECT_EQ(cookies[0].name, "session");
    EXPECT_EQ(cookies[0].value, "abc");
    EXPECT_TRUE(cookies[0].httpOnly);
    EXPECT_EQ(cookies[0].expires, 0) << "a session cookie";
}

TEST_F(CookieServerTest, SendsWithoutAJar_NeitherCarryNorKeepCookiesEvenOnARecycledHandle) {
    auto jar = std::make_shared<CookieJar>();
    setCookie("session=abc; Path=/", jar);
    EXPECT_EQ(send("/me", jar), "session=abc");
    // The handle that carried the jar is reused for the next send: it must not bring the jar along.
    EXPECT_EQ(send("/me", nullptr), "");
    // The reply offers a cookie while no jar is attached; the count of one below shows that it did
    // not land in the jar used before.
    setCookie("other=1; Path=/", nullptr);
    EXPECT_EQ(jar->cookies().size(), 1U);
}

struct MatchCase {
    std::string name;
    Cookie cookie;
    std::string path;
    bool sent;
};

class CookieMatchTest : public CookieServerTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(CookieMatchTest, GoesOnlyWhereItsDomainPathAndExpiryAllow) {
    auto jar = std::make_shared<CookieJar>();
    // The cookie is put in by hand, not by a server reply, so that a case can hold a foreign host
    // or an expiry in the past.
    jar->add(GetParam().cookie);
    EXPECT_EQ(send(GetParam().path, jar), GetParam().sent ? "k=v" : "");
}

// Every case uses the same k=v, so the echoed header is either exactly that or empty. An expiry of
// 0 makes a session cookie.
Cookie cookie(std::string domain, std::string path, std::int64_t expires = 0) {
    return Cookie{std::move(domain), false, std::move(path), false, false, expires, "k", "v"};
}

// Now plus 31,536,000 seconds, so the cookie is still valid whenever the tests run.
const std::int64_t kNextYear = std::time(nullptr) + 365 * 24 * 3600;

// A cookie path covers itself and what lies below it, but only up to a segment border: /api goes
// with /api and /api/items, not with /apix. The expired case uses second 1000 after the epoch.
INSTANTIATE_TEST_SUITE_P(
    Cases, CookieMatchTest,
    ::testing::Values(MatchCase{"RootPath_AnyPath", cookie("127.0.0.1", "/"), "/a/b", true},
                      MatchCase{"PathPrefix_Below", cookie("127.0.0.1", "/api"), "/api/items", true},
                      MatchCase{"PathPrefix_ItselfToo", cookie("127.0.0.1", "/api"), "/api", true},
                      MatchCase{"OtherPath_NotSent", cookie("127.0.0.1", "/api"), "/other", false},
                      MatchCase{"PrefixThatIsNoSegment_NotSent", cookie("127.0.0.1", "/api"), "/apix", false},
                      MatchCase{"OtherHost_NotSent", cookie("localhost", "/"), "/a", false},
                      MatchCase{"FutureExpiry_Sent", cookie("127.0.0.1", "/", kNextYear), "/a", true},
                      MatchCase{"Expired_NotSent", cookie("127.0.0.1", "/", 1000), "/a", false}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return info.param.name; });

TEST_F(CookieServerTest, ServerDeletingACookie_RemovesItFromTheJar) {
    auto jar = std::make_shared<CookieJar>();
    setCookie("session=abc; Path=/", jar);
    setCookie("keep=1; Path=/", jar);
    // Max-Age=0 under the same name, host and path expires the stored cookie at once; the other
    // cookie differs in name and has to survive.
    setCookie("session=; Path=/; Max-Age=0", jar);
    EXPECT_EQ(send("/me", jar), "keep=1");
    ASSERT_EQ(jar->cookies().size(), 1U);
    EXPECT_EQ(jar->cookies()[0].name, "keep");
}

// Domain, path and name together identify a cookie. The first two adds differ in path, so both
// stay, while the fourth equals the third in all three and replaces it: four adds leave three
// cookies.
TEST(CookieJar, RemoveOneADomainOrAll_LeavesTheRest) {
    CookieJar jar;
    jar.add(Cookie{"a.test", true, "/", true, false, kNextYear, "one", "1"});
    jar.add(Cookie{"a.test", true, "/x", false, false, 0, "one", "2"});
    jar.add(Cookie{"b.test", false, "/", false, true, 0, "two", "3"});
    jar.add(Cookie{"b.test", false, "/", false, true, 0, "two", "4"}); // replaces the one before
    ASSERT_EQ(jar.cookies().size(), 3U);

    jar.remove("a.test", "/x", "one");
    std::vector<Cookie> left = jar.cookies();
    ASSERT_EQ(left.size(), 2U);
    // Searching by value keeps the check independent of the order in which the jar lists its
    // cookies.
    EXPECT_TRUE(std::any_of(left.begin(), left.end(), [](const Cookie& c) { return c.value == "1" && c.secure; }));
    EXPECT_TRUE(std::any_of(left.begin(), left.end(), [](const Cookie& c) { return c.value == "4" && c.httpOnly; }));

    jar.removeDomain("b.test");
    left = jar.cookies();
    ASSERT_EQ(left.size(), 1U);
    EXPECT_EQ(left[0], (Cookie{"a.test", true, "/", true, false, kNextYear, "one", "1"}));

    jar.clear();
    EXPECT_TRUE(jar.cookies().empty());
}

// An empty optional in cookie means that the line has to be rejected.
struct LineCase {
    std::string name;
    std::string line;
    std::optional<Cookie> cookie;
};

class CookieLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CookieLineTest, ReadsTheNetscapeFormatAsCurlWritesIt) {
    const std::optional<Cookie> read = CookieJar::fromLine(GetParam().line);
    EXPECT_EQ(read, GetParam().cookie);
    if (read) {
        // The round trip compares cookies, not text, so the written line may differ from the given
        // one.
        EXPECT_EQ(CookieJar::fromLine(CookieJar::toLine(*read)), read) << "written and read back unchanged";
    }
}

// A line has seven tab-separated fields: domain, subdomain flag, path, secure flag, expiry, name
// and value. Six are accepted as a cookie with an empty value, five or eight are not. A leading
// dot on the domain is dropped, and the #HttpOnly_ prefix sets a flag although other lines
// starting with # are comments.
INSTANTIATE_TEST_SUITE_P(
    Cases, CookieLineTest,
    ::testing::Values(
        LineCase{"Subdomains", ".example.com\tTRUE\t/\tFALSE\t0\tsid\tabc",
                 Cookie{"example.com", true, "/", false, false, 0, "sid", "abc"}},
        LineCase{"HttpOnlySecureExpiring", "#HttpOnly_api.test\tFALSE\t/v1\tTRUE\t2000000000\tt\tx y",
                 Cookie{"api.test", false, "/v1", true, true, 2000000000, "t", "x y"}},
        LineCase{"NoValue", "h.test\tFALSE\t/\tFALSE\t0\tempty", Cookie{"h.test", false, "/", false, false, 0, "empty", ""}},
        LineCase{"Comment", "# Netscape HTTP Cookie File", std::nullopt},
        LineCase{"Blank", "", std::nullopt},
        LineCase{"TooFewFields", "h.test\tFALSE\t/\tFALSE\t0", std::nullopt},
        LineCase{"TooManyFields", "h.test\tFALSE\t/\tFALSE\t0\tn\tv\textra", std::nullopt},
        LineCase{"ExpiryNotANumber", "h.test\tFALSE\t/\tFALSE\tsoon\tn\tv", std::nullopt},
        LineCase{"FlagNotTrueOrFalse", "h.test\tyes\t/\tFALSE\t0\tn\tv", std::nullopt},
        LineCase{"NoName", "h.test\tFALSE\t/\tFALSE\t0\t\tv", std::nullopt}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(CookieJar, SavedFile_LoadsBackEqualAndBadPathsFailNamingTheFile) {
    // The process id keeps test runs at the same time apart. The checks below are EXPECT, not
    // ASSERT, so a failed one still reaches the remove_all at the end.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vantiro-cookies-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "jar.txt").string();
    CookieJar jar;
    jar.add(Cookie{"a.test", true, "/", true, true, kNextYear, "one", "1"});
    jar.add(Cookie{"b.test", false, "/p", false, false, 0, "two", ""});
    jar.save(file);

    CookieJar loaded;
    loaded.load(file);
    EXPECT_EQ(loaded.cookies(), jar.cookies());
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));

    try {
        loaded.load((dir / "missing.txt").string());
        ADD_FAILURE() << "a missing file was read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("missing.txt"), std::string::npos);
    }
    // The parent directory does not exist, so save has nowhere to write and must throw.
    EXPECT_THROW(jar.save((dir / "no-such-dir" / "jar.txt").string()), std::runtime_error);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace vantiro
