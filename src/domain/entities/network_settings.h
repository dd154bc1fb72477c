#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

// How sends reach the network: proxy, certificate checks, extra certificate authorities, client certificates,
// time-outs, the redirect limit and the HTTP version. Plain values, the same for the desktop app (a workspace's
// settings) and the command line (its curl-style flags). The defaults are what a send did before any of it could
// be set.
struct NetworkSettings {
    enum class ProxyMode {
        none,    // straight to the server, whatever the environment says
        system,  // the environment's http_proxy, https_proxy, all_proxy and no_proxy, as curl reads them
        manual,  // proxyUrl below
    };
    enum class HttpVersion { automatic, http1_1, http2 };

    // A certificate the client shows to servers whose host matches `hostPattern`.
    struct ClientCertificate {
        enum class Kind { pem, pkcs12 };
        // "api.example.com", "*.example.com" (any subdomain, not the domain itself), "*" (every host), each with an
        // optional ":port".
        std::string hostPattern;
        Kind kind = Kind::pem;
        // PEM: the certificate file (which may hold the key too); PKCS#12: the bundle.
        std::string certificateFile;
        // PEM only: the private key, when it is not in the certificate file.
        std::string keyFile;
        // Of the PEM key or the PKCS#12 bundle; empty when it has none. A secret: never logged or printed.
        std::string passphrase;

        bool operator==(const ClientCertificate&) const = default;
    };

    ProxyMode proxyMode = ProxyMode::system;
    // http://, https://, socks5:// or socks5h:// (the proxy resolves host names) with host and port.
    std::string proxyUrl;
    std::string proxyUser;
    // A secret: never logged or printed.
    std::string proxyPassword;
    // Hosts reached without the proxy: comma-separated names (a name covers its subdomains), addresses, or "*".
    // With the system proxy a list here replaces the environment's no_proxy.
    std::string noProxy;

    bool verifyTls = true;
    // PEM files, or folders whose PEM files are all read, trusted on top of the system's authorities.
    std::vector<std::string> caCertificates;
    std::vector<ClientCertificate> clientCertificates;

    std::chrono::milliseconds connectTimeout{30000};
    // The whole exchange, redirects included; zero means no such limit (a stalled exchange still ends after the
    // HTTP service's pause limits). When set, it replaces those pause limits.
    std::chrono::milliseconds requestTimeout{0};
    int maxRedirects = 10;
    HttpVersion httpVersion = HttpVersion::automatic;

    bool operator==(const NetworkSettings&) const = default;

    // The client certificate for a host (and port) of a request: the first whose pattern matches, or none.
    [[nodiscard]] const ClientCertificate* clientCertificateFor(std::string_view host, int port) const;

    // The proxy a send to this URL goes through, as the mode says (the environment for `system`), or nothing
    // when it goes straight to the server. `environment` reads a variable; null reads the process's own.
    using EnvironmentReader = std::optional<std::string> (*)(const char* name);
    [[nodiscard]] std::optional<std::string> proxyFor(std::string_view scheme, std::string_view host,
                                                      EnvironmentReader environment = nullptr) const;

    // The first problem that makes these settings unusable, in English, or nothing: a proxy URL of an unknown
    // scheme, a negative time-out or redirect limit, a client certificate without a file.
    [[nodiscard]] std::optional<std::string> problem() const;
};

// Whether a host (and port) matches a client certificate's pattern; exposed for the settings screen's preview.
[[nodiscard]] bool hostMatchesPattern(std::string_view pattern, std::string_view host, int port);

// Whether curl's no-proxy list (comma-separated, "*" for every host) covers this host.
[[nodiscard]] bool noProxyCovers(std::string_view list, std::string_view host);

} // namespace vantiro
