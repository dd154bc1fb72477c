#pragma once

#include "services/http_response.h"
#include "domain/entities/network_settings.h"

#include <curl/curl.h>

#include <optional>
#include <string>

namespace vantiro {

// Puts a send's network settings on its libcurl handle (proxy, certificate checks and authorities, client
// certificate, time-outs, redirect limit, HTTP version) and reads libcurl's failures back in their terms, so a
// refusing proxy or a wrong passphrase is named as such.
class CurlNetworkOptions final {
public:
    // What the failure reading needs to know about how the send went out.
    struct Applied {
        // The proxy the first request goes through, if any.
        std::optional<std::string> proxy;
        bool clientCertificate = false;
        bool verifyTls = true;
        // False when a whole-request time-out replaces the service's pause limits.
        bool pauseLimits = true;
    };

    struct Target {
        std::string scheme;
        std::string host;
        int port = 0;
    };

    // Sets the options; false (with the reason in `why`) when the settings cannot be honoured, e.g. a certificate
    // file that cannot be read: the send then fails instead of going out without it.
    static bool apply(CURL* easy, const NetworkSettings& settings, bool verifyTls, const Target& target,
                      Applied& applied, HttpFailure& why);

    // The failure in terms of the network settings (proxy, client certificate), or nothing when it is not about them.
    [[nodiscard]] static std::optional<HttpFailure> failureOf(CURL* easy, CURLcode code, const std::string& curlMessage,
                                                              const Applied& applied);

    // Scheme, host and port of a URL libcurl accepted; nothing when it does not parse.
    [[nodiscard]] static std::optional<Target> targetOf(const std::string& url);
};

} // namespace vantiro
