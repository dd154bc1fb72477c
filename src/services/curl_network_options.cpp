/*
 * Translates network settings into libcurl options before a send, and libcurl's errors back into
 * messages about those settings after it. targetOf() splits the URL; its host and port select the
 * client certificate, and its scheme and host tell which proxy applies. apply() stops at the first
 * setting it cannot use, leaving the handle partly set, so a false result means the handle must
 * not be sent. What it did set is recorded in Applied, which failureOf() later reads to decide
 * whether the proxy or the client certificate is to blame.
 */
#include "services/curl_network_options.h"

#include "core/utils/ascii_text.h"
#include "core/utils/utf8_text.h"
#include "services/ca_bundle.h"

#include <fstream>
#include <memory>

namespace vantiro {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlStringDeleter {
    void operator()(char* text) const { curl_free(text); }
};

// Nothing when the URL lacks the part or libcurl reports an error. The text is copied, so the
// result does not depend on `url` staying alive.
std::optional<std::string> urlPart(CURLU* url, CURLUPart part, unsigned int flags = 0) {
    char* raw = nullptr;
    if (curl_url_get(url, part, &raw, flags) != CURLUE_OK || raw == nullptr) {
        return std::nullopt;
    }
    // Takes ownership before the copy, so libcurl's string is freed even if making the std::string
    // throws.
    std::unique_ptr<char, CurlStringDeleter> owned(raw);
    return std::string(raw);
}

// Tries to open the file without reading it. This lets apply() name the bad file up front, where
// libcurl would report it only once the connection is being set up.
bool readable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

// A path may hold any bytes, so it is repaired to valid UTF-8 before it enters the message.
HttpFailure clientFileUnreadable(const std::string& what, const std::string& path) {
    return HttpFailure{HttpFailure::Kind::CertificateUnreadable,
                       "the client " + what + " file \"" + Utf8Text::sanitize(path) + "\" cannot be read"};
}

// Only `text` is lowered, so `part` must be given in lower case.
bool contains(const std::string& text, std::string_view part) {
    return asciiLower(text).find(part) != std::string::npos;
}

// A null `bundle` leaves libcurl's default authorities in place; a given one replaces them for
// both the server and the proxy. Host check value 2 demands that the certificate names the host,
// and 0 turns the check off.
void setTrust(CURL* easy, bool verifyTls, const std::string* bundle) {
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, verifyTls ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, verifyTls ? 2L : 0L);
    // An https:// proxy is checked like the server: trackers of other clients are full of proxies that ignored
    // exactly these settings.
    curl_easy_setopt(easy, CURLOPT_PROXY_SSL_VERIFYPEER, verifyTls ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_PROXY_SSL_VERIFYHOST, verifyTls ? 2L : 0L);
    if (bundle) {
        // CURL_BLOB_COPY makes libcurl take its own copy, so the bundle need not outlive this
        // call. The cast is there because the blob's field is not const; the text is not modified.
        curl_blob blob{const_cast<char*>(bundle->data()), bundle->size(), CURL_BLOB_COPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
        curl_easy_setopt(easy, CURLOPT_PROXY_CAINFO_BLOB, &blob);
    }
}

} // namespace

std::optional<CurlNetworkOptions::Target> CurlNetworkOptions::targetOf(const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    // With no flags a scheme is required, so "example.com/a" gives nothing.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    Target target;
    target.scheme = asciiLower(urlPart(handle.get(), CURLUPART_SCHEME).value_or(""));
    target.host = urlPart(handle.get(), CURLUPART_HOST).value_or("");
    const auto port = urlPart(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    target.port = port ? std::atoi(port->c_str()) : 0;
    return target;
}

bool CurlNetworkOptions::apply(CURL* easy, const NetworkSettings& settings, bool verifyTls, const Target& target,
                               Applied& applied, HttpFailure& why) {
    if (const auto problem = settings.problem()) {
        // The kind depends on the wording of problem(): the lower-case word "proxy" in it, in
        // manual mode, makes this a proxy failure. Changing that text can change the kind
        // reported.
        why = HttpFailure{settings.proxyMode == NetworkSettings::ProxyMode::manual && problem->find("proxy") !=
                                                                                           std::string::npos
                              ? HttpFailure::Kind::ProxyFailed
                              : HttpFailure::Kind::InvalidRequest,
                          "the network settings cannot be used: " + *problem};
        return false;
    }
    // Either side can turn the checks off, and neither can turn them back on: true with false
    // gives false. HttpService reads the result to mark the response as unchecked.
    applied.verifyTls = verifyTls && settings.verifyTls;

    std::shared_ptr<const std::string> bundle;
    if (!settings.caCertificates.empty()) {
        // `why` is filled by cached() when it returns null.
        bundle = CaBundle::cached(settings.caCertificates, why);
        if (!bundle) {
            return false;
        }
    }
    // Replaces the server checks that HttpService put on the handle from the request alone.
    setTrust(easy, applied.verifyTls, bundle.get());

    if (const NetworkSettings::ClientCertificate* certificate =
            settings.clientCertificateFor(target.host, target.port)) {
        const bool pkcs12 = certificate->kind == NetworkSettings::ClientCertificate::Kind::pkcs12;
        if (!readable(certificate->certificateFile)) {
            why = clientFileUnreadable(pkcs12 ? "PKCS#12" : "certificate", certificate->certificateFile);
            return false;
        }
        curl_easy_setopt(easy, CURLOPT_SSLCERT, certificate->certificateFile.c_str());
        curl_easy_setopt(easy, CURLOPT_SSLCERTTYPE, pkcs12 ? "P12" : "PEM");
        // A PKCS#12 file carries its own key, so keyFile is ignored for it. With PEM and no key
        // file, libcurl looks for the key in the certificate file.
        if (!pkcs12 && !certificate->keyFile.empty()) {
            if (!readable(certificate->keyFile)) {
                why = clientFileUnreadable("key", certificate->keyFile);
                return false;
            }
            curl_easy_setopt(easy, CURLOPT_SSLKEY, certificate->keyFile.c_str());
            curl_easy_setopt(easy, CURLOPT_SSLKEYTYPE, "PEM");
        }
        // Always set, even empty: without a passphrase OpenSSL would ask for one on the terminal and wait forever.
        curl_easy_setopt(easy, CURLOPT_KEYPASSWD, certificate->passphrase.c_str());
        // Set once the certificate is on the handle; failureOf() uses it to tell a refused
        // certificate from a missing one.
        applied.clientCertificate = true;
    }

    switch (settings.proxyMode) {
    case NetworkSettings::ProxyMode::none:
        // The empty string, unlike leaving it unset, also turns off the environment's proxy variables.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        break;
    case NetworkSettings::ProxyMode::system:
        // libcurl reads the environment's proxy variables itself; a list of the settings' own replaces no_proxy.
        if (!settings.noProxy.empty()) {
            curl_easy_setopt(easy, CURLOPT_NOPROXY, settings.noProxy.c_str());
        }
        break;
    case NetworkSettings::ProxyMode::manual:
        curl_easy_setopt(easy, CURLOPT_PROXY, settings.proxyUrl.c_str());
        // Set even when empty, so a no_proxy of the environment does not apply to a proxy chosen by hand.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, settings.noProxy.c_str());
        if (!settings.proxyUser.empty()) {
            // User and password are set separately, so a colon in the user name is not taken as
            // the separator. A password without a user is not sent.
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, settings.proxyUser.c_str());
            // Basic, as curl's --proxy-user sends it: offered at once, with no round trip to learn the scheme.
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, settings.proxyPassword.c_str());
        }
        break;
    }
    // Worked out for the first URL only, in all three modes, so failureOf() can blame the proxy
    // for a refused connection.
    applied.proxy = settings.proxyFor(target.scheme, target.host);

    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()));
    // 0 means no limit on the whole request, and the service's pause limits stay in force. With
    // 30000, libcurl ends the request after 30 seconds and the service sets no deadlines of its
    // own.
    if (settings.requestTimeout.count() > 0) {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.requestTimeout.count()));
        applied.pauseLimits = false;
    }
    switch (settings.httpVersion) {
    case NetworkSettings::HttpVersion::automatic:
        break;
    case NetworkSettings::HttpVersion::http1_1:
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        break;
    case NetworkSettings::HttpVersion::http2:
        // Asks for HTTP/2 but still accepts HTTP/1.1 from a server that lacks it.
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2_0));
        break;
    }
    return true;
}

// Runs from the most specific evidence to the least, and the first match wins. The handle must not
// have been reset yet, as the proxy's answers are read from it.
std::optional<HttpFailure> CurlNetworkOptions::failureOf(CURL* easy, CURLcode code, const std::string& curlMessage,
                                                         const Applied& applied) {
    using Kind = HttpFailure::Kind;
    long connectCode = 0;
    // The code stays 0 when no tunnel was requested and is 200 when one opened, so neither counts
    // as a refusal. A 403 is reported with its number, while 407 gets advice about credentials.
    if (curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &connectCode) == CURLE_OK && connectCode >= 300) {
        return HttpFailure{Kind::ProxyFailed,
                           connectCode == 407
                               ? "the proxy asks for credentials (HTTP 407); set its user and password"
                               : "the proxy refused to open a tunnel to the server (HTTP " +
                                     std::to_string(connectCode) + ")"};
    }
    long proxyError = CURLPX_OK;
    if (curl_easy_getinfo(easy, CURLINFO_PROXY_ERROR, &proxyError) == CURLE_OK && proxyError != CURLPX_OK) {
        return HttpFailure{Kind::ProxyFailed, "the SOCKS proxy failed: " + curlMessage};
    }
    // HttpService's own reading of this code is a host that was not found, which would point the
    // user at the server's name.
    if (code == CURLE_COULDNT_RESOLVE_PROXY) {
        return HttpFailure{Kind::ProxyFailed, "the proxy's host name did not resolve: " + curlMessage};
    }
    if (code == CURLE_PROXY) {
        return HttpFailure{Kind::ProxyFailed, curlMessage};
    }
    // Through an HTTP proxy the server's own refusal comes back as the proxy's answer, so a refused connection is
    // the proxy's.
    if (applied.proxy && code == CURLE_COULDNT_CONNECT) {
        return HttpFailure{Kind::ProxyFailed,
                           "could not connect to the proxy " + Utf8Text::sanitize(*applied.proxy) + ": " + curlMessage};
    }
    // This code concerns the certificate on this side, before the server has judged it.
    if (code == CURLE_SSL_CERTPROBLEM) {
        return HttpFailure{Kind::ClientCertificateFailed,
                           applied.clientCertificate
                               ? "the client certificate or its key could not be loaded; a wrong or missing passphrase "
                                 "is the usual cause: " +
                                     curlMessage
                               : curlMessage};
    }
    // The server's alert that it wants a certificate arrives as a failed read (TLS 1.3) or handshake (TLS 1.2).
    if (contains(curlMessage, "certificate required") ||
        (code == CURLE_SSL_CONNECT_ERROR && contains(curlMessage, "alert bad certificate")) ||
        (!applied.clientCertificate && contains(curlMessage, "alert handshake failure") &&
         contains(curlMessage, "certificate"))) {
        // A bare handshake failure has many causes, so it counts only when no certificate was set
        // and the message mentions one. The wording then depends on whether one was offered.
        return HttpFailure{Kind::ClientCertificateFailed,
                           applied.clientCertificate
                               ? "the server did not accept the client certificate: " + curlMessage
                               : "the server asks for a client certificate and none is set for this host: " +
                                     curlMessage};
    }
    // The caller keeps the failure it derived from the result code.
    return std::nullopt;
}

} // namespace vantiro
