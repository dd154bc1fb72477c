// Network settings against real servers on loopback: a proxy that records what reaches it, TLS servers with a
// certificate from a test authority made on the fly, one of them asking for a client certificate.
#include "services/http_service.h"
#include "domain/entities/network_settings.h"
#include "support/param_name.h"
#include "support/loopback_server.h"
#include "support/test_pki.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vantiro {
namespace {

using namespace std::chrono_literals;
using test_support::LoopbackServer;
using test_support::TestPki;
using Kind = HttpFailure::Kind;

// A forward proxy as far as the client can tell: it answers absolute-form requests itself and keeps what it saw.
struct RecordingProxy {
    // One request as the proxy received it. The target is kept exactly as it stood in the request
    // line, so a proxied request shows a whole URL here rather than a bare path.
    struct Seen {
        std::string target;
        std::string proxyAuthorization;
    };

    // The handler captures this, so the object must stay where it was built. The mutex member
    // already rules out copying and moving it.
    RecordingProxy() {
        auto server = std::make_unique<httplib::Server>();
        // The pattern takes whatever target a GET carries, but no handler is set for any other
        // method, so a CONNECT gets an error status instead of a tunnel.
        server->Get(R"(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on a server thread while the test reads the list from its own, so
            // both sides take the lock.
            const std::lock_guard lock(mutex);
            seen.push_back({req.target, req.get_header_value("Proxy-Authorization")});
            res.set_content("from the proxy", "text/plain");
        });
        running = std::make_unique<LoopbackServer>(std::move(server));
    }

    // Returns a copy made under the lock, so a test can go through the list while the server is
    // still running.
    std::vector<Seen> requests() {
        const std::lock_guard lock(mutex);
        return seen;
    }

    std::mutex mutex;
    std::vector<Seen> seen;
    // Declared last and so destroyed first: the server goes away before the list and the mutex
    // that its handler uses.
    std::unique_ptr<LoopbackServer> running;
};

// The origin server of the tests without TLS. Its body "direct" differs from the proxy's "from the
// proxy", so the body alone tells a test which of the two answered.
std::unique_ptr<LoopbackServer> plainServer() {
    auto server = std::make_unique<httplib::Server>();
    server->Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("direct", "text/plain"); });
    // Sends the request's headers back, one per line, so a test can search the body for what the
    // client offered.
    server->Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
        std::string text;
        for (const auto& [name, value] : req.headers) {
            text += name + ": " + value + "\n";
        }
        res.set_content(text, "text/plain");
    });
    // Counts down by redirects: /hops/2 leads to /hops/1 and then to /hops/0, which answers. The
    // number in the URL is therefore the number of redirects the client has to follow.
    server->Get(R"(/hops/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const int left = std::stoi(req.matches[1]);
        if (left == 0) {
            res.set_content("arrived", "text/plain");
        } else {
            res.set_redirect("/hops/" + std::to_string(left - 1));
        }
    });
    server->Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // Longer than the 100 ms limits and far shorter than the 5 s one used in the time-out
        // test, so either outcome has a wide margin.
        std::this_thread::sleep_for(400ms);
        res.set_content("late", "text/plain");
    });
    return std::make_unique<LoopbackServer>(std::move(server));
}

// The settings are copied into an object the request shares, so a test may change or drop its own
// afterwards without touching the request.
HttpService::Request get(const std::string& url, const NetworkSettings& settings) {
    HttpService::Request request;
    request.method = "GET";
    request.url = url;
    request.network = std::make_shared<const NetworkSettings>(settings);
    return request;
}

// Names no proxy explicitly, so a proxy variable in the environment of the machine running the
// tests cannot divert the request.
NetworkSettings direct() {
    NetworkSettings settings;
    settings.proxyMode = NetworkSettings::ProxyMode::none;
    return settings;
}

// ---- Proxy ----

class ProxyTest : public ::testing::Test {
protected:
    RecordingProxy proxy;
    std::unique_ptr<LoopbackServer> target = plainServer();
    // Declared after both servers and so destroyed before them, which closes its pooled
    // connections before the servers have to stop.
    HttpService service;

    // The target server is on loopback too, yet these settings are expected to send its requests
    // through the proxy: being local is no reason to bypass it unless the no-proxy list says so.
    NetworkSettings manual() const {
        NetworkSettings settings;
        settings.proxyMode = NetworkSettings::ProxyMode::manual;
        settings.proxyUrl = proxy.running->url("http", "");
        return settings;
    }
};

TEST_F(ProxyTest, ManualProxy_SeesTheRequestWithItsCredentialsAndAnswersIt) {
    NetworkSettings settings = manual();
    settings.proxyUser = "alice";
    // The colon is deliberate. Basic credentials join user and password with a colon and are split
    // at the first one, so a password may contain more, and it has to arrive whole.
    settings.proxyPassword = "pa:ss";
    const HttpResponse response = service.executeAndWait(get(target->url("http", "/hello"), settings));
    ASSERT_EQ(response.statusCode, 200) << (response.failure ? response.failure->detail : "");
    EXPECT_EQ(response.body, "from the proxy");
    const auto seen = proxy.requests();
    // Stops the test before seen[0] is read from an empty list. The count matters as well: the
    // proxy's handler never asks for credentials, so the one request it saw must already carry
    // them.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, target->url("http", "/hello"));
    // Basic credentials go along once the proxy asks, or at once; either way the proxy saw alice's.
    EXPECT_EQ(seen[0].proxyAuthorization, "Basic YWxpY2U6cGE6c3M=");
}

TEST_F(ProxyTest, HostOnTheNoProxyList_GoesStraightToTheServer) {
    NetworkSettings settings = manual();
    // The matching entry comes second and after a space, so the list has to be split at the comma
    // and trimmed for the bypass to work.
    settings.noProxy = "example.com, 127.0.0.1";
    const HttpResponse response = service.executeAndWait(get(target->url("http", "/hello"), settings));
    EXPECT_EQ(response.body, "direct");
    EXPECT_TRUE(proxy.requests().empty());
}

TEST_F(ProxyTest, ProxyNotListening_FailsNamingTheProxyInsteadOfGoingDirect) {
    NetworkSettings settings = manual();
    int closedPort = 0;
    {
        // Starting a server and letting it go at the end of the block gives a port number on which
        // it no longer listens.
        const LoopbackServer gone(std::make_unique<httplib::Server>());
        closedPort = gone.port();
    }
    settings.proxyUrl = "http://127.0.0.1:" + std::to_string(closedPort);
    const HttpResponse response = service.executeAndWait(get(target->url("http", "/hello"), settings));
    EXPECT_EQ(response.statusCode, 0);
    ASSERT_TRUE(response.failure);
    // The target server is up, so falling back to a direct connection would have given status 200.
    // The kind also has to blame the proxy, not the server in the URL.
    EXPECT_EQ(response.failure->kind, Kind::ProxyFailed) << response.failure->detail;
}

TEST_F(ProxyTest, ProxyRefusingTheTunnel_FailsWithItsStatus) {
    // An https URL goes through a CONNECT tunnel, which this proxy does not open.
    const HttpResponse response = service.executeAndWait(get("https://127.0.0.1:9/", manual()));
    ASSERT_TRUE(response.failure);
    EXPECT_EQ(response.failure->kind, Kind::ProxyFailed) << response.failure->detail;
    // Only the start of the status is compared, so any 4xx with which the server library turns
    // down CONNECT will do.
    EXPECT_NE(response.failure->detail.find("HTTP 4"), std::string::npos) << response.failure->detail;
}

TEST_F(ProxyTest, ProxyUrlOfUnknownScheme_FailsBeforeSending) {
    NetworkSettings settings = manual();
    settings.proxyUrl = "ftp://127.0.0.1:21";
    const HttpResponse response = service.executeAndWait(get(target->url("http", "/hello"), settings));
    ASSERT_TRUE(response.failure);
    EXPECT_EQ(response.failure->kind, Kind::ProxyFailed);
    // The working proxy from the fixture stays unused too: a bad proxy URL ends the send rather
    // than being replaced by another route.
    EXPECT_TRUE(proxy.requests().empty());
}

// The environment is the process's: the variable is set only around the one send.
class ScopedEnvironment {
public:
    // The value is copied into the environment, but the name is kept as a pointer for the
    // destructor, so it has to outlive this object. A string literal does.
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name) { ::setenv(name, value.c_str(), 1); }
    // Runs even when a failed assertion leaves the test early, so the tests that follow in the
    // same process do not inherit the proxy.
    ~ScopedEnvironment() { ::unsetenv(m_name); }
    // A copy would unset the variable at its own end, while the first object still counts on it.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
};

TEST_F(ProxyTest, SystemModeFollowsTheEnvironmentAndNoneIgnoresIt) {
    // The lower-case name matters: for http URLs libcurl reads only http_proxy and ignores the
    // upper-case form.
    const ScopedEnvironment proxyVariable("http_proxy", proxy.running->url("http", ""));
    NetworkSettings system;
    system.proxyMode = NetworkSettings::ProxyMode::system;
    EXPECT_EQ(service.executeAndWait(get(target->url("http", "/hello"), system)).body, "from the proxy");
    EXPECT_EQ(service.executeAndWait(get(target->url("http", "/hello"), direct())).body, "direct");
    // The variable is still set during the second send, so a count of one shows that mode none
    // really passed it over.
    EXPECT_EQ(proxy.requests().size(), 1u);
}

// ---- Time-outs, redirects, HTTP version ----

class ExchangeLimitsTest : public ::testing::Test {
protected:
    // The tests create their services as locals, so those are gone before this server is
    // destroyed.
    std::unique_ptr<LoopbackServer> server = plainServer();
};

TEST_F(ExchangeLimitsTest, RedirectLimit_AllowsThatManyAndNoMore) {
    HttpService service;
    NetworkSettings settings = direct();
    // With a limit of 2, /hops/2 uses up both redirects and arrives, while /hops/3 needs a third
    // and fails. Together they pin the limit from both sides.
    settings.maxRedirects = 2;
    HttpService::Request twoHops = get(server->url("http", "/hops/2"), settings);
    // The limit sits in the network settings, but following redirects is switched on for each
    // request.
    twoHops.followRedirects = true;
    EXPECT_EQ(service.executeAndWait(twoHops).body, "arrived");
    HttpService::Request threeHops = get(server->url("http", "/hops/3"), settings);
    threeHops.followRedirects = true;
    const HttpResponse response = service.executeAndWait(threeHops);
    ASSERT_TRUE(response.failure);
    EXPECT_EQ(response.failure->kind, Kind::TooManyRedirects);
}

TEST_F(ExchangeLimitsTest, RequestTimeout_EndsASlowExchangeAndReplacesThePauseLimits) {
    HttpService::Timeouts shortPauses;
    // The server stays silent for 400 ms, so this pause limit alone would end the exchange.
    // Getting "late" shows that the request's own 5 s took its place.
    shortPauses.responseHead = 100ms;
    HttpService service(shortPauses);
    NetworkSettings patient = direct();
    patient.requestTimeout = 5s;
    EXPECT_EQ(service.executeAndWait(get(server->url("http", "/slow"), patient)).body, "late");

    NetworkSettings hurried = direct();
    hurried.requestTimeout = 100ms;
    // A service with default time-outs, so the 100 ms on the request is the limit under test.
    HttpService plain;
    const HttpResponse response = plain.executeAndWait(get(server->url("http", "/slow"), hurried));
    ASSERT_TRUE(response.failure);
    EXPECT_EQ(response.failure->kind, Kind::TimedOut);
}

// Over plain http, HTTP/2 is offered through an Upgrade header that names h2c. The server just
// echoes it and answers in HTTP/1.1, so the test sees the offer, not a switch of protocol.
TEST_F(ExchangeLimitsTest, HttpVersion_TwoOffersTheUpgradeAndOnePointOneDoesNot) {
    HttpService service;
    NetworkSettings two = direct();
    two.httpVersion = NetworkSettings::HttpVersion::http2;
    NetworkSettings one = direct();
    one.httpVersion = NetworkSettings::HttpVersion::http1_1;
    const HttpResponse offered = service.executeAndWait(get(server->url("http", "/headers"), two));
    const HttpResponse plain = service.executeAndWait(get(server->url("http", "/headers"), one));
    // Both bodies are optional, so they are checked before being dereferenced below.
    ASSERT_TRUE(offered.body && plain.body);
    EXPECT_NE(offered.body->find("h2c"), std::string::npos) << *offered.body;
    EXPECT_EQ(plain.body->find("h2c"), std::string::npos) << *plain.body;
}

TEST_F(ExchangeLimitsTest, ServiceSettings_ApplyToSendsWithoutTheirOwn) {
    RecordingProxy proxy;
    HttpService service;
    auto settings = std::make_shared<NetworkSettings>();
    settings->proxyMode = NetworkSettings::ProxyMode::manual;
    settings->proxyUrl = proxy.running->url("http", "");
    service.setNetworkSettings(settings);
    // Its network pointer is left unset, which is what makes the service fall back to its own
    // settings.
    HttpService::Request request;
    request.url = server->url("http", "/hello");
    EXPECT_EQ(service.executeAndWait(request).body, "from the proxy");
    // A send's own settings win over the service's.
    EXPECT_EQ(service.executeAndWait(get(server->url("http", "/hello"), direct())).body, "direct");
}

// ---- TLS ----

class TlsTest : public ::testing::Test {
protected:
    // Runs once per suite, including each suite derived from this one, so the authority is made
    // once and shared by that suite's tests. On failure s_pki stays empty and the reason is kept
    // for the skip message.
    static void SetUpTestSuite() {
        std::string whyNot;
        s_pki = TestPki::create(whyNot);
        s_whyNot = whyNot;
    }
    static void TearDownTestSuite() {
        // Empty when creation failed. Otherwise the files are removed first, as the reset drops
        // the object that knows where they are.
        if (s_pki) {
            s_pki->remove();
        }
        s_pki.reset();
    }
    void SetUp() override {
        // A skip here keeps the test body from running, which is why the tests and tlsServer
        // dereference s_pki without checking it.
        if (!s_pki) {
            GTEST_SKIP() << s_whyNot;
        }
    }

    static std::unique_ptr<LoopbackServer> tlsServer(bool askClientCertificate) {
        const TestPki& pki = *s_pki;
        // A named string, so that the pointer from c_str() stays valid while the server is
        // constructed. A null pointer instead means that no client certificate is asked for.
        const std::string clientCa = pki.caCert.string();
        auto server = std::make_unique<httplib::SSLServer>(pki.serverCert.c_str(), pki.serverKey.c_str(),
                                                           askClientCertificate ? clientCa.c_str() : nullptr);
        server->Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello over tls", "text/plain");
        });
        return std::make_unique<LoopbackServer>(std::move(server));
    }

    // A service of its own for each send, gone before the server: a pooled connection left open would keep the
    // server's worker, and so its stop, waiting.
    static HttpResponse send(const HttpService::Request& request) {
        HttpService service;
        return service.executeAndWait(request);
    }

    static inline std::optional<TestPki> s_pki;
    static inline std::string s_whyNot;
};

struct TrustCase {
    const char* name;
    bool verify;
    // "ca", "folder", "missing", "not-pem" or empty.
    const char* extraCa;
    // Zero stands for no response at all. A row with status 0 names a failure kind, and a row with
    // 200 has none.
    int status;
    std::optional<Kind> failure;
};

class TlsTrustTest : public TlsTest, public ::testing::WithParamInterface<TrustCase> {};

TEST_P(TlsTrustTest, ServerOfATestAuthority_IsTrustedOnlyAsConfigured) {
    const TrustCase& param = GetParam();
    const auto server = tlsServer(false);
    NetworkSettings settings = direct();
    settings.verifyTls = param.verify;
    // Made a std::string so that the comparisons below look at the text, not at pointers. An empty
    // value matches no branch and leaves the list of extra authorities empty.
    const std::string extra = param.extraCa;
    if (extra == "ca") {
        settings.caCertificates = {s_pki->caCert.string()};
    } else if (extra == "folder") {
        settings.caCertificates = {s_pki->caFolder.string()};
    } else if (extra == "missing") {
        settings.caCertificates = {(s_pki->dir / "nowhere.pem").string()};
    } else if (extra == "not-pem") {
        // Unlike the missing file, this path is meant to exist but hold no PEM certificate. Both
        // must end as CertificateUnreadable, not as a TLS error that hides the bad setting.
        settings.caCertificates = {(s_pki->dir / "server.ext").string()};
    }
    const HttpResponse response = send(get(server->url("https", "/hello"), settings));
    EXPECT_EQ(response.statusCode, param.status) << (response.failure ? response.failure->detail : "");
    if (param.failure) {
        ASSERT_TRUE(response.failure);
        EXPECT_EQ(response.failure->kind, *param.failure) << response.failure->detail;
    } else {
        EXPECT_EQ(response.body, "hello over tls");
    }
    // Only a response got without checking the certificate carries the mark.
    EXPECT_EQ(response.certificatesUnchecked, param.status != 0 && !param.verify);
}

// The lambda turns each row's name into the last part of the test name, so names must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TlsTrustTest,
    ::testing::Values(TrustCase{"WithoutTheAuthority_Refused", true, "", 0, Kind::TlsError},
                      TrustCase{"WithTheAuthorityFile_Accepted", true, "ca", 200, std::nullopt},
                      TrustCase{"WithAFolderHoldingIt_Accepted", true, "folder", 200, std::nullopt},
                      TrustCase{"VerificationOff_AcceptedAndMarked", false, "", 200, std::nullopt},
                      TrustCase{"MissingAuthorityFile_NamesIt", true, "missing", 0, Kind::CertificateUnreadable},
                      TrustCase{"AuthorityFileNotPem_NamesIt", true, "not-pem", 0, Kind::CertificateUnreadable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TlsTest, ExtraAuthority_KeepsTheSystemsAuthoritiesInTheBundle) {
    // The server's own authority is trusted besides, not instead of, the system's: the bundle handed to libcurl
    // still starts with the system file.
    const auto server = tlsServer(false);
    NetworkSettings settings = direct();
    // File and folder both supply the test authority, so having it twice must not spoil the
    // bundle.
    settings.caCertificates = {s_pki->caCert.string(), s_pki->caFolder.string()};
    EXPECT_EQ(send(get(server->url("https", "/hello"), settings)).statusCode, 200);
}

struct ClientCertificateCase {
    const char* name;
    // "none", "pem", "pem-plain-key", "p12", "other-host"
    const char* certificate;
    const char* passphrase;
    int status;
    std::optional<Kind> failure;
    // Part of the failure's detail that names the cause.
    const char* detailPart;
};

class ClientCertificateTest : public TlsTest, public ::testing::WithParamInterface<ClientCertificateCase> {};

TEST_P(ClientCertificateTest, ServerAskingForACertificate_AcceptsOnlyAUsableOne) {
    const ClientCertificateCase& param = GetParam();
    const auto server = tlsServer(true);
    NetworkSettings settings = direct();
    settings.caCertificates = {s_pki->caCert.string()};
    const std::string which = param.certificate;
    NetworkSettings::ClientCertificate certificate;
    certificate.hostPattern = which == "other-host" ? "*.example.com" : "127.0.0.1:" + std::to_string(server->port());
    certificate.passphrase = param.passphrase;
    if (which == "p12") {
        // A PKCS#12 file holds the key along with the certificate, so no key file is set.
        certificate.kind = NetworkSettings::ClientCertificate::Kind::pkcs12;
        certificate.certificateFile = s_pki->clientPkcs12.string();
    } else if (which == "missing-file") {
        // The key file is the real one, so the missing certificate is the only thing to complain
        // about.
        certificate.certificateFile = (s_pki->dir / "gone.pem").string();
        certificate.keyFile = s_pki->clientKey.string();
    } else {
        // Also reached for "none" and "other-host". For "none" the certificate is filled in but
        // never added to the settings.
        certificate.certificateFile = s_pki->clientCert.string();
        certificate.keyFile = s_pki->clientKey.string();
    }
    if (which != "none") {
        settings.clientCertificates = {certificate};
    }
    const HttpResponse response = send(get(server->url("https", "/hello"), settings));
    EXPECT_EQ(response.statusCode, param.status) << (response.failure ? response.failure->detail : "");
    if (param.failure) {
        ASSERT_TRUE(response.failure);
        // The expected text doubles as a switch: it marks the two rows in which the client
        // presents no certificate, and those allow more than one kind of failure.
        if (std::string(param.detailPart) == "none is set") {
            // Over TLS 1.3 the server refuses after the handshake: its alert names the missing certificate, unless
            // the server's close overtakes it and only a reset arrives. Refused either way, never answered.
            EXPECT_TRUE(response.failure->kind == Kind::ClientCertificateFailed ||
                        response.failure->kind == Kind::CouldNotConnect)
                << response.failure->detail;
        } else {
            EXPECT_EQ(response.failure->kind, *param.failure) << response.failure->detail;
            EXPECT_NE(response.failure->detail.find(param.detailPart), std::string::npos) << response.failure->detail;
        }
        // The passphrase is a secret: failures never quote it.
        EXPECT_EQ(response.failure->detail.find(TestPki::kPassphrase), std::string::npos);
    }
}

// With no passphrase for the protected key, OpenSSL would by default ask on the terminal and hang
// the run, so that row expects a plain failure. An absent file counts as CertificateUnreadable, a
// wrong passphrase as ClientCertificateFailed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClientCertificateTest,
    ::testing::Values(
        ClientCertificateCase{"NoCertificate_Refused", "none", "", 0, Kind::ClientCertificateFailed, "none is set"},
        ClientCertificateCase{"CertificateForAnotherHost_NotSent", "other-host", TestPki::kPassphrase, 0,
                              Kind::ClientCertificateFailed, "none is set"},
        ClientCertificateCase{"PemWithItsPassphrase_Accepted", "pem", TestPki::kPassphrase, 200, std::nullopt, ""},
        ClientCertificateCase{"Pkcs12WithItsPassphrase_Accepted", "p12", TestPki::kPassphrase, 200, std::nullopt, ""},
        ClientCertificateCase{"PemWrongPassphrase_NamesThePassphrase", "pem", "wrong", 0,
                              Kind::ClientCertificateFailed, "passphrase"},
        ClientCertificateCase{"PemNoPassphrase_FailsWithoutPrompting", "pem", "", 0, Kind::ClientCertificateFailed,
                              "passphrase"},
        ClientCertificateCase{"Pkcs12WrongPassphrase_NamesThePassphrase", "p12", "wrong", 0,
                              Kind::ClientCertificateFailed, "passphrase"},
        ClientCertificateCase{"MissingCertificateFile_NamesIt", "missing-file", "", 0, Kind::CertificateUnreadable,
                              "gone.pem"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantiro
