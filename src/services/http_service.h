#pragma once

#include "core/utils/header_list.h"
#include "core/utils/variable_resolver.h"
#include "services/http_response.h"
#include "domain/entities/network_settings.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantiro {

class CookieJar;

// Sends HTTP requests on one network thread that owns a single libcurl multi handle, so sends never
// block their caller, many can be in flight at once, and connections are reused between them.
// executeAndWait, whose caller waits anyway, sends on the caller's thread instead, through a
// kept-alive pool of its own.
class HttpService final {
public:
    struct Timeouts {
        std::chrono::milliseconds connect{30000};
        // Longest pause while the request body is being sent.
        std::chrono::milliseconds send{30000};
        // Longest wait from the end of the request for the first byte of the response head.
        std::chrono::milliseconds responseHead{30000};
        // Longest pause between two received pieces of the response.
        std::chrono::milliseconds bodyPause{30000};
        // Pooled connections idle this long are closed.
        std::chrono::milliseconds idleConnection{3000};
    };

    // One send, described by plain values exactly as the editor holds them: placeholders are
    // resolved here, at send time.
    // Authentication that libcurl carries out itself, because it needs the server's challenge
    // (Digest) or the final request (AWS Signature v4). Values are sent as given, unresolved.
    struct CurlAuth {
        enum class Kind { digest, awsSigV4 };
        Kind kind = Kind::digest;
        std::string user;
        std::string password;
        // For AWS Signature v4: "aws:amz:REGION:SERVICE", libcurl's provider string.
        std::string awsSigV4;

        bool operator==(const CurlAuth&) const = default;
    };

    struct Request {
        std::string method;
        std::string url;
        HeaderList headers;
        std::optional<std::string> body;
        std::string bodyType;
        bool followRedirects = false;
        VariableResolver::Variables variables;
        std::optional<CurlAuth> curlAuth;
        // False skips checking the server's certificate and host name (a runner's --insecure); such a send never
        // shares a pooled connection with checked ones.
        bool verifyTls = true;
        // Set through cancel() to end the send early: it completes with status 0 and a Cancelled failure.
        std::shared_ptr<std::atomic<bool>> cancelFlag;
        // Cookies this send carries and keeps (null: none are sent and none kept).
        std::shared_ptr<CookieJar> cookieJar;
        // Proxy, certificates, time-outs, redirect limit and HTTP version of this send; null takes the service's
        // (see setNetworkSettings). Its verifyTls and this request's must both be on for certificates to be checked.
        std::shared_ptr<const NetworkSettings> network;
    };

    // Runs on the network thread; it must not block, and should hand the response to its own thread.
    using Callback = std::function<void(HttpResponse)>;

    // The most decoded body bytes one response may hold; a larger body ends the send as a failure
    // (BodyTooLarge) instead of exhausting memory. Counted after decompression, so a small
    // compressed response cannot inflate past it.
    static constexpr size_t kDefaultMaxBodyBytes = size_t{256} << 20;

    HttpService();
    explicit HttpService(Timeouts timeouts, size_t maxBodyBytes = kDefaultMaxBodyBytes);
    // Stops the network thread; every send still pending completes first, with status 0.
    ~HttpService();
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;
    HttpService(HttpService&&) = delete;
    HttpService& operator=(HttpService&&) = delete;

    // Starts a send and returns at once; onComplete receives the response exactly once. Never throws
    // (short of memory running out while queueing).
    void execute(Request request, Callback onComplete);

    // Sends and waits: for the command line and for tests. The send runs on the calling thread (or,
    // while another thread is doing the same, on the network thread). Called from inside a
    // completion callback it would wait on its own thread, so there it returns status 0 at once.
    HttpResponse executeAndWait(Request request);

    // Ends the send that carries this flag, wherever it is: waiting to start, connecting or receiving. A send
    // that has already completed is not affected.
    void cancel(const std::shared_ptr<std::atomic<bool>>& flag);

    // The network settings of sends that carry none of their own (from any thread; sends already started keep
    // theirs). Null, the start, sends as libcurl does by default with this service's time-outs: the environment's
    // proxy, the system's certificate authorities, at most 10 redirects.
    void setNetworkSettings(std::shared_ptr<const NetworkSettings> settings);
    [[nodiscard]] std::shared_ptr<const NetworkSettings> networkSettings() const;

private:
    class Engine;
    std::unique_ptr<Engine> m_engine;
};

} // namespace vantiro
