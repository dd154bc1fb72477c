#pragma once

#include "core/utils/header_list.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vantiro {

// Why a send produced no response. Screens show a sentence for the kind in the user's language
// followed by the detail; everything else only looks at the status code.
struct HttpFailure {
    enum class Kind {
        InvalidRequest,   // the URL or method could not be sent at all
        HostNotFound,     // the host name did not resolve
        CouldNotConnect,  // refused, unreachable, reset before a response
        TimedOut,
        TlsError,         // handshake failed or certificate not trusted
        ProxyFailed,      // the proxy could not be reached, refused the connection or the tunnel
        CertificateUnreadable,    // a certificate authority file or folder could not be read
        ClientCertificateFailed,  // the client certificate or its key could not be used (e.g. a wrong passphrase)
        TooManyRedirects,
        BodyTooLarge,     // the decoded body passed the service's cap
        FileUnreadable,   // a file the request body sends is missing or cannot be read
        Cancelled,        // the service stopped before the exchange ended
        ScriptError,      // a pre-request script failed, so nothing was sent
        Other,
    };

    Kind kind = Kind::Other;
    // Technical detail in English, e.g. libcurl's own message.
    std::string detail;

    bool operator==(const HttpFailure&) const = default;
};

// The request as it went on the wire: placeholders resolved, headers as handed to libcurl (names lower-case), the
// body's bytes. Kept with the response so a history of sends shows what was sent, dynamic values included.
struct SentRequest {
    // Bytes of a body kept here at most; a longer body keeps its beginning and `bodyBytes` tells its size.
    static constexpr std::size_t kKeptBodyBytes = std::size_t{1} << 20;

    std::string method;
    std::string url;
    HeaderList headers;
    // The body's bytes (up to kKeptBodyBytes) for a body of text, a form or GraphQL; for a file or a multipart
    // form a line per part saying what went (a file by its name and size, never its content).
    std::optional<std::string> body;
    // The size of the whole body; -1 when only libcurl knows it (multipart).
    std::int64_t bodyBytes = 0;

    bool operator==(const SentRequest&) const = default;
};

// What one send produced. statusCode 0 (with no headers and no body) is the only sign of failure:
// refused, unresolvable, invalid, timed out, too many redirects, or cancelled.
struct HttpResponse {
    int statusCode = 0;
    // Names lower-case and trimmed, in received order; a repeated header's values joined with ", ".
    HeaderList headers;
    // The body decoded as UTF-8 (malformed bytes become U+FFFD); absent when nothing was received.
    std::optional<std::string> body;
    // Whole milliseconds from the call to execute until the whole response or the failure.
    int64_t durationMs = 0;
    // Set only with status 0: why the exchange failed.
    std::optional<HttpFailure> failure;
    // Body bytes as they came over the wire: the announced length of a body with a Content-Encoding (before it
    // was undone), else the bytes received.
    std::int64_t receivedBytes = 0;
    // The URL that answered, after any redirects followed.
    std::string effectiveUrl;
    // The body exactly as received, kept only when it is not valid UTF-8 (`body` then holds its repaired text),
    // so a saved body has the bytes the server sent.
    std::optional<std::string> rawBody;
    // The send did not check the server's certificate (verification off): the response may not come from who it
    // claims to, and screens mark it.
    bool certificatesUnchecked = false;
    // What was sent, once the request got as far as libcurl; absent when it could not be sent at all.
    std::optional<SentRequest> sent;

    bool operator==(const HttpResponse&) const = default;
};

// A received response is immutable and may be large: the execution state, the tab that keeps it
// and the viewer that shows it share one copy.
using SharedHttpResponse = std::shared_ptr<const HttpResponse>;

} // namespace vantiro
