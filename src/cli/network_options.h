#pragma once

#include "domain/entities/network_settings.h"

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace vantiro::cli {

// curl's network options, shared by `send` and `run`: --proxy, --proxy-user, --noproxy, -k/--insecure, --cacert,
// --capath, --cert, --key, --cert-type, --pass, --connect-timeout, -m/--max-time, --max-redirs, --http1.1, --http2.
struct NetworkOptions {
    std::optional<std::string> proxy;
    std::optional<std::string> proxyUser;
    std::optional<std::string> noProxy;
    bool insecure = false;
    std::vector<std::string> caCertificates;
    std::vector<std::string> caFolders;
    std::optional<std::string> certificate;
    std::optional<std::string> key;
    std::optional<std::string> certificateType;
    std::optional<std::string> passphrase;
    std::optional<double> connectTimeoutSeconds;
    std::optional<double> maxTimeSeconds;
    std::optional<int> maxRedirects;
    bool http1_1 = false;
    bool http2 = false;
};

// `withInsecure` false leaves -k/--insecure to a command that already has it.
void addNetworkOptions(CLI::App& command, NetworkOptions& options, bool withInsecure = true);

// The settings `base` becomes with the options given on top; std::invalid_argument with the message to print for
// values that cannot be used (a certificate type curl does not know, a negative time-out, both HTTP versions).
NetworkSettings networkSettingsFromOptions(const NetworkOptions& options, NetworkSettings base = {});

} // namespace vantiro::cli
