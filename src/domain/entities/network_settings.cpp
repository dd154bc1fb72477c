/*
 * Decides which proxy URL and which client certificate apply to a host, and finds the first
 * mistake in a set of settings. proxyFor takes the proxy from the settings or the environment and
 * asks noProxyCovers whether the host is exempt; clientCertificateFor tries each certificate's
 * pattern with hostMatchesPattern. Both matchers bring names to one form through normalizedHost,
 * so letter case, a trailing dot and IPv6 brackets make no difference. The lookups do not call
 * problem, so a caller who wants the settings checked has to run it first.
 */
#include "domain/entities/network_settings.h"

#include "core/utils/ascii_text.h"

#include <cstdlib>

namespace vantiro {
namespace {

// Strips spaces and tabs only, and returns a view into the caller's text, which must outlive it.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Host names compare without case and without the root's trailing dot; an IPv6 literal keeps its brackets off.
std::string normalizedHost(std::string_view host) {
    // "[::1]" becomes "::1" and "Example.COM." becomes "example.com"; one trailing dot is dropped,
    // not several.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    if (!host.empty() && host.back() == '.') {
        host.remove_suffix(1);
    }
    return asciiLower(host);
}

std::optional<std::string> processEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Copied at once, as the text getenv points to may change when the environment does.
    return std::string(value);
}

// An empty variable counts as unset and the search goes on: with https_proxy empty, HTTPS_PROXY is
// still tried.
std::optional<std::string> firstSet(NetworkSettings::EnvironmentReader read, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (auto value = read(name); value && !value->empty()) {
            return value;
        }
    }
    return std::nullopt;
}

bool knownProxyScheme(std::string_view url) {
    const size_t separator = url.find("://");
    if (separator == std::string_view::npos) {
        return true; // curl reads a bare host[:port] as an HTTP proxy
    }
    const std::string scheme = asciiLower(url.substr(0, separator));
    return scheme == "http" || scheme == "https" || scheme == "socks4" || scheme == "socks4a" || scheme == "socks5" ||
           scheme == "socks5h";
}

} // namespace

bool hostMatchesPattern(std::string_view pattern, std::string_view host, int port) {
    pattern = trimmed(pattern);
    if (pattern.empty()) {
        return false;
    }
    // A port follows the only colon of a name, or the closing bracket of an IPv6 literal ("[::1]:8443"); a bare
    // IPv6 address has no port.
    size_t colon = std::string_view::npos;
    if (pattern.front() == '[') {
        if (const size_t bracket = pattern.find(']'); bracket != std::string_view::npos &&
                                                      bracket + 1 < pattern.size() && pattern[bracket + 1] == ':') {
            colon = bracket + 1;
        }
    } else if (pattern.find(':') == pattern.rfind(':')) {
        // With no colon both searches give npos, so colon stays npos and the pattern matches on
        // any port.
        colon = pattern.find(':');
    }
    if (colon != std::string_view::npos) {
        const std::string_view portText = pattern.substr(colon + 1);
        // The limit of five digits keeps atoi within range. "example.com:8443" matches on port
        // 8443 alone, and "example.com:" matches nothing.
        if (portText.empty() || portText.find_first_not_of("0123456789") != std::string_view::npos ||
            portText.size() > 5 || std::atoi(std::string(portText).c_str()) != port) {
            return false;
        }
        pattern = pattern.substr(0, colon);
    }
    // Tested after the port is cut off, so "*:8443" covers every host on that port.
    if (pattern == "*") {
        return true;
    }
    const std::string wanted = normalizedHost(pattern);
    const std::string actual = normalizedHost(host);
    if (wanted.starts_with("*.")) {
        const std::string_view suffix = std::string_view(wanted).substr(1); // ".example.com"
        // The host must be longer than the suffix: "*.example.com" covers a.example.com and
        // a.b.example.com, but not example.com itself.
        return actual.size() > suffix.size() && actual.ends_with(suffix);
    }
    return wanted == actual;
}

bool noProxyCovers(std::string_view list, std::string_view host) {
    const std::string actual = normalizedHost(host);
    size_t start = 0;
    // With <=, the empty piece after a closing comma still passes through once; start then becomes
    // size + 1 and the loop ends.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string_view::npos) {
            end = list.size();
        }
        std::string entry = normalizedHost(trimmed(list.substr(start, end - start)));
        start = end + 1;
        if (entry.empty()) {
            continue;
        }
        if (entry == "*") {
            return true;
        }
        if (entry.front() == '.') {
            entry.erase(0, 1);
        }
        // The character before the match must be a dot: the entry "example.com" covers
        // "api.example.com", but "notexample.com" has a 't' there and is not covered.
        if (actual == entry || (actual.size() > entry.size() && actual.ends_with(entry) &&
                                actual[actual.size() - entry.size() - 1] == '.')) {
            return true;
        }
    }
    return false;
}

// The first match in list order wins, so a narrow pattern must stand before a wide one such as
// "*". The pointer leads into clientCertificates and may dangle once that list changes.
const NetworkSettings::ClientCertificate* NetworkSettings::clientCertificateFor(std::string_view host,
                                                                                 int port) const {
    for (const ClientCertificate& certificate : clientCertificates) {
        if (hostMatchesPattern(certificate.hostPattern, host, port)) {
            return &certificate;
        }
    }
    return nullptr;
}

std::optional<std::string> NetworkSettings::proxyFor(std::string_view scheme, std::string_view host,
                                                     EnvironmentReader environment) const {
    switch (proxyMode) {
    case ProxyMode::none:
        return std::nullopt;
    case ProxyMode::manual:
        if (proxyUrl.empty() || noProxyCovers(noProxy, host)) {
            return std::nullopt;
        }
        return proxyUrl;
    case ProxyMode::system:
        break;
    }
    EnvironmentReader read = environment != nullptr ? environment : &processEnvironment;
    // A list of the settings' own replaces the environment's, as curl's --noproxy does.
    if (!noProxy.empty()) {
        if (noProxyCovers(noProxy, host)) {
            return std::nullopt;
        }
    } else if (const auto list = firstSet(read, {"no_proxy", "NO_PROXY"}); list && noProxyCovers(*list, host)) {
        return std::nullopt;
    }
    // Like curl: http_proxy only in lower case, as HTTP_PROXY can be set by a CGI request's Proxy header.
    const std::string lowerScheme = asciiLower(scheme);
    // Any scheme but https takes http_proxy; all_proxy is read only when the scheme's own
    // variables gave nothing.
    std::optional<std::string> proxy = lowerScheme == "https" ? firstSet(read, {"https_proxy", "HTTPS_PROXY"})
                                                              : firstSet(read, {"http_proxy"});
    if (!proxy) {
        proxy = firstSet(read, {"all_proxy", "ALL_PROXY"});
    }
    return proxy;
}

std::optional<std::string> NetworkSettings::problem() const {
    // The URL is checked in manual mode alone, so an unusable one kept while another mode is
    // chosen is not reported.
    if (proxyMode == ProxyMode::manual) {
        if (trimmed(proxyUrl).empty()) {
            return "the manual proxy has no URL";
        }
        if (!knownProxyScheme(proxyUrl)) {
            return "the proxy URL \"" + proxyUrl + "\" must start with http://, https://, socks5:// or socks5h://";
        }
    }
    // Zero passes here and for the redirect limit; only values below it are refused.
    if (connectTimeout.count() < 0 || requestTimeout.count() < 0) {
        return "a time-out cannot be negative";
    }
    if (maxRedirects < 0) {
        return "the redirect limit cannot be negative";
    }
    for (const ClientCertificate& certificate : clientCertificates) {
        if (trimmed(certificate.hostPattern).empty()) {
            return "a client certificate has no host pattern";
        }
        if (certificate.certificateFile.empty()) {
            return "the client certificate for \"" + certificate.hostPattern + "\" names no file";
        }
    }
    return std::nullopt;
}

} // namespace vantiro
