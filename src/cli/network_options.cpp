/*
 * Declares the network options of a command and merges their values into a NetworkSettings.
 * addNetworkOptions() binds the fields of NetworkOptions before parsing;
 * networkSettingsFromOptions() runs afterwards on a copy of the starting settings. An option that
 * was not given leaves its setting alone, while certificates are added to the ones already there.
 * Bad values and contradictory combinations throw std::invalid_argument, so the caller gets either
 * complete settings or none.
 */
#include "cli/network_options.h"

#include "core/utils/ascii_text.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <stdexcept>

namespace vantiro::cli {
namespace {

// Rejects NaN, infinity, negatives and anything above 31,536,000 seconds (365 days) before
// converting, since llround() has no defined result for values it cannot represent. Fractions
// work: 0.25 gives 250 ms, while 0.0004 rounds to 0 ms.
std::chrono::milliseconds seconds(double value, const char* option) {
    if (!std::isfinite(value) || value < 0 || value > 31'536'000) {
        throw std::invalid_argument(std::string(option) + " takes a number of seconds, 0 or more");
    }
    return std::chrono::milliseconds(static_cast<long long>(std::llround(value * 1000)));
}

// curl's --cert FILE[:PASSWORD]: the first colon not escaped with a backslash separates the passphrase.
std::pair<std::string, std::optional<std::string>> splitCertificate(const std::string& text) {
    // For a\:b.pem:pw:x the file is a:b.pem and the passphrase pw:x, because later colons belong
    // to the passphrase. A backslash before another character stays as it is. A trailing colon
    // gives an empty passphrase, not nullopt.
    std::string file;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == ':') {
            file.push_back(':');
            ++i;
        } else if (text[i] == ':') {
            return {file, text.substr(i + 1)};
        } else {
            file.push_back(text[i]);
        }
    }
    return {file, std::nullopt};
}

} // namespace

// CLI11 keeps references to the fields of options, so that object must outlive the parsing of the
// command.
void addNetworkOptions(CLI::App& command, NetworkOptions& options, bool withInsecure) {
    command.add_option("-x,--proxy", options.proxy,
                       "Send through this proxy: [http|https|socks5|socks5h]://HOST:PORT (\"\" for none, even when "
                       "http_proxy and the like are set)");
    command.add_option("-U,--proxy-user", options.proxyUser, "USER:PASSWORD for the proxy");
    command.add_option("--noproxy", options.noProxy,
                       "Comma-separated hosts reached without the proxy (a name covers its subdomains; * for all)");
    if (withInsecure) {
        command.add_flag("-k,--insecure", options.insecure, "Do not check TLS certificates and host names");
    }
    // An option bound to a vector would otherwise also swallow the arguments after its value, so a
    // URL following --cacert ca.pem would be taken for another file. Repeating the option still
    // adds more.
    command.add_option("--cacert", options.caCertificates,
                       "A PEM file of certificate authorities trusted besides the system's (repeatable)")
        ->allow_extra_args(false);
    command.add_option("--capath", options.caFolders,
                       "A folder whose PEM files are certificate authorities trusted besides the system's (repeatable)")
        ->allow_extra_args(false);
    command.add_option("-E,--cert", options.certificate,
                       "The client certificate FILE[:PASSPHRASE] (PEM, or PKCS#12 with --cert-type P12)");
    command.add_option("--key", options.key, "The client certificate's private key, when not in the --cert file");
    command.add_option("--cert-type", options.certificateType, "PEM (the default) or P12");
    command.add_option("--pass", options.passphrase, "The passphrase of the private key or PKCS#12 file");
    command.add_option("--connect-timeout", options.connectTimeoutSeconds,
                       "Seconds to wait for a connection (default 30)");
    command.add_option("-m,--max-time", options.maxTimeSeconds,
                       "Seconds the whole exchange may take, redirects included (default: no limit)");
    command.add_option("--max-redirs", options.maxRedirects, "Redirects followed at most with -L (default 10)");
    command.add_flag("--http1.1", options.http1_1, "Use HTTP/1.1");
    command.add_flag("--http2", options.http2, "Use HTTP/2 (over TLS, or as an upgrade over plain HTTP)");
}

NetworkSettings networkSettingsFromOptions(const NetworkOptions& options, NetworkSettings settings) {
    if (options.proxy) {
        // Given but empty differs from not given: an empty value turns the proxy off, an absent
        // option keeps the mode already in settings.
        if (options.proxy->empty()) {
            settings.proxyMode = NetworkSettings::ProxyMode::none;
        } else {
            settings.proxyMode = NetworkSettings::ProxyMode::manual;
            settings.proxyUrl = *options.proxy;
        }
    }
    if (options.proxyUser) {
        // Splits at the first colon, so user:pa:ss gives the user "user" and the password "pa:ss".
        const size_t colon = options.proxyUser->find(':');
        if (colon == std::string::npos) {
            throw std::invalid_argument("--proxy-user must look like USER:PASSWORD (there is no password prompt)");
        }
        settings.proxyUser = options.proxyUser->substr(0, colon);
        settings.proxyPassword = options.proxyUser->substr(colon + 1);
    }
    if (options.noProxy) {
        settings.noProxy = *options.noProxy;
    }
    if (options.insecure) {
        settings.verifyTls = false;
    }
    settings.caCertificates.insert(settings.caCertificates.end(), options.caCertificates.begin(),
                                   options.caCertificates.end());
    // Folders go into the same list as single files, after them.
    settings.caCertificates.insert(settings.caCertificates.end(), options.caFolders.begin(), options.caFolders.end());

    if (!options.certificate && (options.key || options.certificateType || options.passphrase)) {
        throw std::invalid_argument("--key, --cert-type and --pass go with --cert");
    }
    if (options.certificate) {
        auto [file, passphrase] = splitCertificate(*options.certificate);
        if (file.empty()) {
            throw std::invalid_argument("--cert names no file");
        }
        NetworkSettings::ClientCertificate certificate;
        // Like curl, the command line's certificate goes to whichever server asks for one.
        certificate.hostPattern = "*";
        certificate.certificateFile = std::move(file);
        certificate.keyFile = options.key.value_or("");
        // --pass wins over a passphrase in --cert: c.pem:a with --pass b uses b.
        certificate.passphrase = options.passphrase ? *options.passphrase : passphrase.value_or("");
        const std::string type = asciiLower(options.certificateType.value_or("PEM"));
        if (type == "p12" || type == "pkcs12") {
            certificate.kind = NetworkSettings::ClientCertificate::Kind::pkcs12;
            if (options.key) {
                throw std::invalid_argument("a P12 certificate holds its key; --key goes with PEM certificates");
            }
        } else if (type != "pem") {
            // Dereferencing certificateType is valid here: when it is unset, type is "pem" and
            // this branch is not reached.
            throw std::invalid_argument("--cert-type must be PEM or P12, got '" + *options.certificateType + "'");
        }
        // The command line's certificate comes before the stored ones, so it wins where both match.
        settings.clientCertificates.insert(settings.clientCertificates.begin(), std::move(certificate));
    }

    if (options.connectTimeoutSeconds) {
        settings.connectTimeout = seconds(*options.connectTimeoutSeconds, "--connect-timeout");
    }
    if (options.maxTimeSeconds) {
        settings.requestTimeout = seconds(*options.maxTimeSeconds, "--max-time");
    }
    if (options.maxRedirects) {
        // 0 is accepted; just negative counts are refused.
        if (*options.maxRedirects < 0) {
            throw std::invalid_argument("--max-redirs cannot be negative");
        }
        settings.maxRedirects = *options.maxRedirects;
    }
    if (options.http1_1 && options.http2) {
        throw std::invalid_argument("use only one of --http1.1 and --http2");
    }
    if (options.http1_1) {
        settings.httpVersion = NetworkSettings::HttpVersion::http1_1;
    } else if (options.http2) {
        settings.httpVersion = NetworkSettings::HttpVersion::http2;
    }
    // Checked last, on the merged result, so it also covers combinations of the starting settings
    // with the options.
    if (const auto problem = settings.problem()) {
        throw std::invalid_argument(*problem);
    }
    return settings;
}

} // namespace vantiro::cli
