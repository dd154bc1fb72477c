/*
 * Checks how NetworkSettings decides, for a given host, which proxy and which client certificate a
 * send uses, and how it reports settings that cannot work. Host patterns and no-proxy lists are
 * tested first as free functions, since their rules differ. Proxy choice is then tested per mode,
 * with the environment replaced by a map that fakeEnvironment reads. Each test that needs the
 * environment must fill that map before it calls proxyFor. The last tests cover problem() and the
 * order in which certificate patterns are tried.
 */
#include "domain/entities/network_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vantiro {
namespace {

// The name field becomes part of the GoogleTest name, so it must be unique in its table and hold
// only letters, digits or underscores.
struct PatternCase {
    const char* name;
    const char* pattern;
    const char* host;
    int port;
    bool matches;
};

class HostPatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(HostPatternTest, MatchesAsDocumented) {
    const PatternCase& param = GetParam();
    EXPECT_EQ(hostMatchesPattern(param.pattern, param.host, param.port), param.matches);
}

// A wildcard needs the dot in front of the domain: "*.example.com" accepts "a.b.example.com", two
// labels deep, but not "badexample.com", which merely ends in the same letters, nor the bare
// domain. A pattern without a port accepts the host on the tested port 443, while one with a port
// needs that same number. A port that is not a number makes the pattern match nothing rather than
// be ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostPatternTest,
    ::testing::Values(PatternCase{"ExactHost", "api.example.com", "api.example.com", 443, true},
                      PatternCase{"CaseAndTrailingDotIgnored", "API.Example.com", "api.example.com.", 443, true},
                      PatternCase{"OtherHost", "api.example.com", "www.example.com", 443, false},
                      PatternCase{"WildcardCoversSubdomains", "*.example.com", "a.b.example.com", 443, true},
                      PatternCase{"WildcardNotTheDomainItself", "*.example.com", "example.com", 443, false},
                      PatternCase{"WildcardNotASuffixOfAnotherName", "*.example.com", "badexample.com", 443, false},
                      PatternCase{"PortMustMatch", "api.example.com:8443", "api.example.com", 443, false},
                      PatternCase{"PortMatches", "api.example.com:8443", "api.example.com", 8443, true},
                      PatternCase{"StarCoversEveryHost", "*", "anything.test", 80, true},
                      PatternCase{"Ipv6Literal", "[::1]:8443", "[::1]", 8443, true},
                      PatternCase{"Ipv6WithoutPort", "::1", "::1", 443, true},
                      PatternCase{"EmptyPatternNothing", "", "example.com", 443, false},
                      PatternCase{"PortNotANumber", "example.com:https", "example.com", 443, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoProxyCase {
    const char* name;
    const char* list;
    const char* host;
    bool covered;
};

class NoProxyTest : public ::testing::TestWithParam<NoProxyCase> {};

TEST_P(NoProxyTest, CoversLikeCurl) {
    EXPECT_EQ(noProxyCovers(GetParam().list, GetParam().host), GetParam().covered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoProxyTest,
    ::testing::Values(NoProxyCase{"Star", "*", "example.com", true},
                      NoProxyCase{"NameCoversSubdomains", "example.com", "api.example.com", true},
                      NoProxyCase{"LeadingDotSame", ".example.com", "api.example.com", true},
                      NoProxyCase{"NameItself", "example.com", "example.com", true},
                      NoProxyCase{"NotASuffixOfAnotherName", "example.com", "badexample.com", false},
                      NoProxyCase{"SpacesAndEmptyEntries", " localhost , ,10.0.0.1", "10.0.0.1", true},
                      NoProxyCase{"EmptyList", "", "example.com", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A fake environment for the system mode: the values of one case.
std::map<std::string, std::string> g_environment;

// A plain function cannot capture a test's data, so it reads the shared map instead. A missing
// variable gives nullopt, which stays distinct from a variable set to an empty string.
std::optional<std::string> fakeEnvironment(const char* name) {
    const auto it = g_environment.find(name);
    return it == g_environment.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// An empty proxy field means that proxyFor must return no proxy at all.
struct ProxyChoiceCase {
    const char* name;
    NetworkSettings::ProxyMode mode;
    std::map<std::string, std::string> environment;
    const char* scheme;
    const char* host;
    std::optional<std::string> proxy;
};

using Mode = NetworkSettings::ProxyMode;

class ProxyChoiceTest : public ::testing::TestWithParam<ProxyChoiceCase> {};

TEST_P(ProxyChoiceTest, PicksTheProxyTheSendGoesThrough) {
    const ProxyChoiceCase& param = GetParam();
    // Assigning replaces the whole map, so variables of an earlier case cannot affect this one.
    g_environment = param.environment;
    NetworkSettings settings;
    settings.proxyMode = param.mode;
    // Set in every mode on purpose: the none and system cases then also prove that a leftover
    // manual URL is not used.
    settings.proxyUrl = "http://manual:3128";
    // Left empty outside manual mode, because a list in the settings replaces the environment's
    // no_proxy and would defeat the SystemNoProxy case.
    settings.noProxy = param.mode == Mode::manual ? "internal.test" : "";
    EXPECT_EQ(settings.proxyFor(param.scheme, param.host, &fakeEnvironment), param.proxy);
}

// For system mode the table fixes the lookup rules: an https send takes HTTPS_PROXY over
// http_proxy, and ALL_PROXY serves when no variable for the scheme is set. HTTP_PROXY in capitals
// is ignored although HTTPS_PROXY in capitals counts, which is also how curl behaves.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyChoiceTest,
    ::testing::Values(
        ProxyChoiceCase{"NoneIgnoresTheEnvironment", Mode::none, {{"http_proxy", "http://env:1"}}, "http", "a.test",
                        std::nullopt},
        ProxyChoiceCase{"ManualUsesItsUrl", Mode::manual, {}, "https", "a.test", "http://manual:3128"},
        ProxyChoiceCase{"ManualHonoursItsNoProxyList", Mode::manual, {}, "https", "api.internal.test", std::nullopt},
        ProxyChoiceCase{"SystemHttp", Mode::system, {{"http_proxy", "http://env:1"}}, "http", "a.test",
                        "http://env:1"},
        ProxyChoiceCase{"SystemHttpsOwnVariable", Mode::system,
                        {{"http_proxy", "http://env:1"}, {"HTTPS_PROXY", "http://secure:2"}}, "https", "a.test",
                        "http://secure:2"},
        ProxyChoiceCase{"SystemUpperCaseHttpProxyIgnoredLikeCurl", Mode::system, {{"HTTP_PROXY", "http://env:1"}},
                        "http", "a.test", std::nullopt},
        ProxyChoiceCase{"SystemAllProxyFallback", Mode::system, {{"ALL_PROXY", "socks5://all:3"}}, "https",
                        "a.test", "socks5://all:3"},
        ProxyChoiceCase{"SystemNoProxy", Mode::system, {{"http_proxy", "http://env:1"}, {"no_proxy", "a.test"}},
                        "http", "a.test", std::nullopt},
        ProxyChoiceCase{"SystemNothingSet", Mode::system, {}, "https", "a.test", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The mode is not set here, so the test also relies on system being the default. The two lists are
// not merged: "a.test" gets the proxy although no_proxy names it, and only "b.test" goes without.
TEST(NetworkSettingsTest, SystemProxyWithAListOfItsOwn_ReplacesTheEnvironmentsNoProxy) {
    g_environment = {{"http_proxy", "http://env:1"}, {"no_proxy", "a.test"}};
    NetworkSettings settings;
    settings.noProxy = "b.test";
    EXPECT_EQ(settings.proxyFor("http", "a.test", &fakeEnvironment), "http://env:1");
    EXPECT_EQ(settings.proxyFor("http", "b.test", &fakeEnvironment), std::nullopt);
}

TEST(NetworkSettingsTest, Problems_NameWhatCannotBeUsed) {
    NetworkSettings settings;
    // Default settings must be usable as they are; nullopt means no problem was found.
    EXPECT_EQ(settings.problem(), std::nullopt);

    NetworkSettings noUrl;
    noUrl.proxyMode = NetworkSettings::ProxyMode::manual;
    // value_or turns a missing problem into an empty text, so the search fails the check instead
    // of throwing.
    EXPECT_NE(noUrl.problem().value_or("").find("no URL"), std::string::npos);

    // Copying keeps the manual mode, so only the URL differs from the failing case above.
    NetworkSettings socks = noUrl;
    socks.proxyUrl = "socks5h://127.0.0.1:1080";
    EXPECT_EQ(socks.problem(), std::nullopt);
    socks.proxyUrl = "proxy.example.com:3128"; // curl's bare form is an HTTP proxy
    EXPECT_EQ(socks.problem(), std::nullopt);

    NetworkSettings negative;
    negative.maxRedirects = -1;
    EXPECT_TRUE(negative.problem());

    NetworkSettings certificate;
    // The entry has a pattern but an empty certificate file. The message must quote the pattern,
    // so that a user with several entries can tell which one is incomplete.
    certificate.clientCertificates.push_back({"*.example.com", NetworkSettings::ClientCertificate::Kind::pem, "", "",
                                              ""});
    EXPECT_NE(certificate.problem().value_or("").find("*.example.com"), std::string::npos);
}

TEST(NetworkSettingsTest, ClientCertificate_FirstMatchingPatternWins) {
    NetworkSettings settings;
    // Order decides here: "api.example.com" matches both entries and gets a.pem because that one
    // stands first. With the entries swapped, the wildcard would win and b.p12 would be returned
    // for both hosts.
    settings.clientCertificates = {{"api.example.com", NetworkSettings::ClientCertificate::Kind::pem, "a.pem", "", ""},
                                   {"*.example.com", NetworkSettings::ClientCertificate::Kind::pkcs12, "b.p12", "", ""}};
    // ASSERT stops the test on a null result, before the next line dereferences it.
    ASSERT_NE(settings.clientCertificateFor("api.example.com", 443), nullptr);
    EXPECT_EQ(settings.clientCertificateFor("api.example.com", 443)->certificateFile, "a.pem");
    EXPECT_EQ(settings.clientCertificateFor("www.example.com", 443)->certificateFile, "b.p12");
    EXPECT_EQ(settings.clientCertificateFor("example.org", 443), nullptr);
}

} // namespace
} // namespace vantiro
