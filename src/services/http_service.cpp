#include "services/http_service.h"

#include "core/utils/ascii_text.h"
#include "core/utils/utf8_text.h"
#include "services/cookie_jar.h"
#include "services/curl_network_options.h"
#include "services/request_body.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vantiro {

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kMaxRedirects = 10;
constexpr long kMaxConnectionsPerHost = 6;
constexpr std::array<std::string_view, 9> kMethods{"GET",  "POST",    "PUT",     "PATCH", "DELETE",
                                                   "HEAD", "OPTIONS", "CONNECT", "TRACE"};

// Drops the cookie file names a handle was given ("" turns the cookie engine on): neither a reset nor this
// libcurl's cleanup frees a list that no transfer has read, and a shared jar's cookies stay in the jar.
void forgetCookieFiles(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, nullptr);
}

struct EasyDeleter {
    void operator()(CURL* easy) const {
        forgetCookieFiles(easy);
        curl_easy_cleanup(easy);
    }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlStringDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

int64_t millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::string_view trimAscii(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A line break would let outside text (an environment value, an imported header) add header lines
// or a second request to what goes on the wire; NUL would silently cut the text short.
bool breaksWireFormat(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Header names are tokens; anything else would change how the server splits the line.
bool isToken(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
               std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
}

std::string parseMethod(std::string_view method) {
    const std::string upper = asciiUpper(method);
    for (const auto candidate : kMethods) {
        if (upper == candidate) {
            return upper;
        }
    }
    return "GET";
}

HttpFailure failureOf(HttpFailure::Kind kind, std::string detail) {
    return HttpFailure{kind, std::move(detail)};
}

// The URL as curl must send it: a scheme is required (none is guessed), spaces and non-ASCII
// characters are percent-encoded and dot segments removed. nullopt (with the reason in `why`)
// when it does not parse.
std::optional<std::string> normalizeUrl(const std::string& url, HttpFailure& why) {
    // curl would encode a space in the query as '+', which only form decoders read as a space;
    // %20 means a space to every server, in every part of the URL.
    std::string spaced;
    spaced.reserve(url.size());
    for (const char c : url) {
        if (c == ' ') {
            spaced.append("%20");
        } else {
            spaced.push_back(c);
        }
    }
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    if (!handle) {
        why = failureOf(HttpFailure::Kind::Other, "out of memory while parsing the URL");
        return std::nullopt;
    }
    if (const CURLUcode code = curl_url_set(handle.get(), CURLUPART_URL, spaced.c_str(), CURLU_URLENCODE);
        code != CURLUE_OK) {
        why = failureOf(HttpFailure::Kind::InvalidRequest,
                        std::string("the URL could not be parsed: ") + curl_url_strerror(code));
        return std::nullopt;
    }
    char* raw = nullptr;
    if (const CURLUcode code = curl_url_get(handle.get(), CURLUPART_URL, &raw, 0);
        code != CURLUE_OK || raw == nullptr) {
        why = failureOf(HttpFailure::Kind::InvalidRequest,
                        std::string("the URL could not be parsed: ") + curl_url_strerror(code));
        return std::nullopt;
    }
    std::unique_ptr<char, CurlStringDeleter> owned(raw);
    return std::string(raw);
}

// What a libcurl result code means to the user; the detail is libcurl's own message.
HttpFailure failureFromCurl(CURLcode code, const char* errorBuffer) {
    using Kind = HttpFailure::Kind;
    Kind kind = Kind::Other;
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        kind = Kind::InvalidRequest;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        kind = Kind::HostNotFound;
        break;
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        kind = Kind::CouldNotConnect;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        kind = Kind::TimedOut;
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        kind = Kind::TlsError;
        break;
    case CURLE_TOO_MANY_REDIRECTS:
        kind = Kind::TooManyRedirects;
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        kind = Kind::Cancelled;
        break;
    default:
        break;
    }
    // libcurl's message may quote the host name as it was typed, in any bytes.
    std::string detail = errorBuffer != nullptr && errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
    return failureOf(kind, Utf8Text::sanitize(std::move(detail)));
}

std::string describeBytes(size_t bytes) {
    constexpr size_t kMiB = size_t{1} << 20;
    if (bytes >= kMiB && bytes % kMiB == 0) {
        return std::to_string(bytes / kMiB) + " MiB";
    }
    return std::to_string(bytes) + " bytes";
}

// Response headers in received order, repeated names merged.
class ResponseHeaders {
public:
    void clear() {
        m_list.clear();
        m_index.clear();
        m_last = std::string::npos;
    }

    // Header bytes are outside text like the body: names and values are repaired to valid UTF-8
    // here, so nothing downstream (the viewer, JSON output) ever sees malformed text.
    void addLine(std::string_view line) {
        // Obsolete folding: a line that starts with white space continues the previous header's
        // value. Tested before trimming, which would hide exactly that white space.
        const bool continuation = !line.empty() && (line.front() == ' ' || line.front() == '\t');
        line = trimAscii(line);
        if (line.empty()) {
            return;
        }
        if (continuation) {
            if (m_last != std::string::npos) {
                std::string& value = m_list[m_last].second;
                if (!value.empty()) {
                    value.push_back(' ');
                }
                value.append(Utf8Text::sanitize(std::string(line)));
            }
            return;
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            return;
        }
        std::string name = Utf8Text::sanitize(asciiLower(trimAscii(line.substr(0, colon))));
        if (name.empty()) {
            return;
        }
        std::string value = Utf8Text::sanitize(std::string(trimAscii(line.substr(colon + 1))));
        const auto [it, inserted] = m_index.try_emplace(name, m_list.size());
        if (inserted) {
            m_list.emplace_back(std::move(name), std::move(value));
        } else {
            m_list[it->second].second.append(", ").append(value);
        }
        m_last = it->second;
    }

    // The value of a header of this (lower-case) name, or null.
    const std::string* find(const std::string& name) const {
        const auto it = m_index.find(name);
        return it == m_index.end() ? nullptr : &m_list[it->second].second;
    }

    HeaderList take() { return std::move(m_list); }

private:
    HeaderList m_list;
    std::unordered_map<std::string, size_t> m_index;
    size_t m_last = std::string::npos;
};

struct Pending {
    HttpService::Request request;
    HttpService::Callback callback;
    Clock::time_point started;
};

enum class Phase { connecting, sending, awaitingHead, receiving };

struct Transfer {
    // Declared before the handle, so it outlives it: libcurl's share may not go while a handle uses it.
    std::shared_ptr<CookieJar> cookieJar;
    EasyHandle easy;
    Slist headerLines;
    std::unique_ptr<RequestBody> requestBody;
    // -1 while only libcurl knows it (a multipart body).
    curl_off_t requestBodySize = 0;
    // What goes on the wire, handed back with the response.
    std::optional<SentRequest> sent;
    HttpService::Callback callback;
    std::shared_ptr<std::atomic<bool>> cancelFlag;
    Clock::time_point started;
    Clock::time_point lastActivity;
    Phase phase = Phase::connecting;
    CurlNetworkOptions::Applied network;
    ResponseHeaders responseHeaders;
    std::string responseBody;
    size_t maxBodyBytes = HttpService::kDefaultMaxBodyBytes;
    // Whether the body buffer was sized from the current response's Content-Length yet.
    bool bodySized = false;
    bool bodyTooLarge = false;
    // The body is checked for valid UTF-8 as it arrives, while each piece is still in the cache;
    // a body found valid up to its end needs no second pass. Once a fault is found the check
    // stops and the whole body is repaired at the end.
    size_t validatedBytes = 0;
    bool bodyMalformed = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

void deliver(HttpService::Callback& callback, HttpResponse response) {
    if (!callback) {
        return;
    }
    try {
        callback(std::move(response));
    } catch (...) {
        // A caller's failure must not take the network thread down with it.
    }
}

void fail(HttpService::Callback& callback, Clock::time_point started, HttpFailure why,
          std::optional<SentRequest> sent = std::nullopt) {
    HttpResponse response;
    response.durationMs = millisecondsSince(started);
    response.failure = std::move(why);
    response.sent = std::move(sent);
    deliver(callback, std::move(response));
}

HttpFailure cancelled() {
    return failureOf(HttpFailure::Kind::Cancelled, "the HTTP service stopped before the exchange ended");
}

HttpFailure cancelledByCaller() {
    return failureOf(HttpFailure::Kind::Cancelled, "the send was cancelled");
}

bool isCancelled(const std::shared_ptr<std::atomic<bool>>& flag) {
    return flag && flag->load();
}

// Makes room for the whole body once, from the announced length, instead of growing (and copying)
// it step by step; a body announced larger than the cap fails before any of it is held. With a
// Content-Encoding the announced length is the compressed size: a lower bound, still worth it.
bool sizeBodyFromHead(Transfer& transfer) {
    transfer.bodySized = true;
    curl_off_t announced = -1;
    if (curl_easy_getinfo(transfer.easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK ||
        announced <= 0) {
        return true;
    }
    const std::string* encoding = transfer.responseHeaders.find("content-encoding");
    const bool identity = encoding == nullptr || encoding->empty() || asciiLower(*encoding) == "identity";
    const auto length = static_cast<unsigned long long>(announced);
    if (identity && length > transfer.maxBodyBytes) {
        return false;
    }
    transfer.responseBody.reserve(static_cast<size_t>(std::min<unsigned long long>(length, transfer.maxBodyBytes)));
    return true;
}

size_t onHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t length = size * count;
    const std::string_view line(data, length);
    transfer->lastActivity = Clock::now();
    transfer->phase = Phase::receiving;
    if (line.starts_with("HTTP/")) {
        // A new response begins (after a redirect or an interim 1xx): only the last one counts.
        transfer->responseHeaders.clear();
        transfer->responseBody.clear();
        transfer->bodySized = false;
        transfer->validatedBytes = 0;
        transfer->bodyMalformed = false;
        return length;
    }
    transfer->responseHeaders.addLine(line);
    return length;
}

size_t onBodyData(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t length = size * count;
    transfer->lastActivity = Clock::now();
    transfer->phase = Phase::receiving;
    // curl hands over decoded bytes, so the cap holds for what is kept, however well the body
    // compressed; returning short makes curl stop reading (and inflating) at once.
    if (!transfer->bodySized && !sizeBodyFromHead(*transfer)) {
        transfer->bodyTooLarge = true;
        return 0;
    }
    if (length > transfer->maxBodyBytes - transfer->responseBody.size()) {
        transfer->bodyTooLarge = true;
        return 0;
    }
    transfer->responseBody.append(data, length);
    if (!transfer->bodyMalformed) {
        const std::string_view body(transfer->responseBody);
        transfer->validatedBytes += Utf8Text::validPrefixLength(body.substr(transfer->validatedBytes));
        // Fewer than four bytes left may be a character cut by the piece boundary: the next
        // piece decides. Four or more that do not start a valid character are a fault.
        transfer->bodyMalformed = body.size() - transfer->validatedBytes >= 4;
    }
    return length;
}

// Called once the connection is ready, for every request of a redirect chain.
int onRequestReady(void* user, char*, char*, int, int) {
    auto* transfer = static_cast<Transfer*>(user);
    transfer->lastActivity = Clock::now();
    transfer->phase = transfer->requestBodySize != 0 ? Phase::sending : Phase::awaitingHead;
    return CURL_PREREQFUNC_OK;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->phase == Phase::sending && uploaded > 0) {
        transfer->lastActivity = Clock::now();
        const curl_off_t total = transfer->requestBodySize > 0 ? transfer->requestBodySize : uploadTotal;
        if (total > 0 && uploaded >= total) {
            transfer->phase = Phase::awaitingHead;
        }
    }
    return 0;
}

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One libcurl multi handle with its transfers and its pool of kept-alive connections, driven by
// one thread at a time: the network thread drives one, and executeAndWait drives another on its
// caller's thread.
class TransferLoop {
public:
    using Request = HttpService::Request;

    TransferLoop(HttpService::Timeouts timeouts, size_t maxBodyBytes)
        : m_timeouts(timeouts), m_maxBodyBytes(maxBodyBytes) {}

    ~TransferLoop() {
        if (m_multi != nullptr) {
            for (const auto& [easy, transfer] : m_transfers) {
                curl_multi_remove_handle(m_multi, easy);
            }
        }
        m_transfers.clear();
        if (m_multi != nullptr) {
            curl_multi_cleanup(m_multi);
        }
    }

    TransferLoop(const TransferLoop&) = delete;
    TransferLoop& operator=(const TransferLoop&) = delete;

    CURLM* multi() const { return m_multi; }
    bool poolOpen() const { return m_multi != nullptr; }
    Clock::time_point idleSince() const { return m_idleSince; }

    // Lets curl move every transfer along, then completes those that ended or timed out.
    void step() {
        if (m_multi == nullptr) {
            return;
        }
        int running = 0;
        curl_multi_perform(m_multi, &running);
        collectFinished();
        enforceTimeouts();
        endCancelled();
    }

    // Dropping the multi handle is what closes its pooled connections; a fresh one is made on demand.
    void closeIdlePool() {
        if (m_multi != nullptr && m_transfers.empty() && Clock::now() >= m_idleSince + m_timeouts.idleConnection) {
            curl_multi_cleanup(m_multi);
            m_multi = nullptr;
        }
    }

    // Completes every transfer in flight with status 0; for shutdown.
    void failAll() {
        for (auto& [easy, transfer] : m_transfers) {
            curl_multi_remove_handle(m_multi, easy);
            fail(transfer->callback, transfer->started, cancelled());
        }
        m_transfers.clear();
    }

    // How long the driving thread may sleep: until curl's own next timer, the nearest of our
    // time-outs, or the moment the idle pool is due to close. -1 (no limit) only when nothing is
    // open and `wakeable` says another thread can wake the sleeper.
    int nextWakeInMs(bool wakeable) {
        constexpr long kMaxSleepMs = 1000;
        long wait = m_multi != nullptr || !wakeable ? kMaxSleepMs : -1;
        if (m_multi != nullptr) {
            long curlWait = -1;
            curl_multi_timeout(m_multi, &curlWait);
            if (curlWait >= 0) {
                wait = std::min(wait, curlWait);
            }
        }
        const auto now = Clock::now();
        const auto consider = [&](Clock::time_point deadline) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
            wait = wait < 0 ? std::max<long>(ms, 0) : std::min<long>(wait, std::max<long>(ms, 0));
        };
        for (const auto& [easy, transfer] : m_transfers) {
            if (const auto deadline = deadlineOf(*transfer)) {
                consider(*deadline);
            }
        }
        if (m_multi != nullptr && m_transfers.empty()) {
            consider(m_idleSince + m_timeouts.idleConnection);
        }
        return static_cast<int>(wait);
    }

    std::optional<Clock::time_point> deadlineOf(const Transfer& transfer) const {
        if (!transfer.network.pauseLimits) {
            return std::nullopt; // the whole-request time-out, which libcurl keeps, replaces them
        }
        switch (transfer.phase) {
        case Phase::connecting:
            return std::nullopt; // curl's connect time-out covers this phase
        case Phase::sending:
            return transfer.lastActivity + m_timeouts.send;
        case Phase::awaitingHead:
            return transfer.lastActivity + m_timeouts.responseHead;
        case Phase::receiving:
            return transfer.lastActivity + m_timeouts.bodyPause;
        }
        return std::nullopt;
    }

    void start(Pending pending) {
        if (isCancelled(pending.request.cancelFlag)) {
            fail(pending.callback, pending.started, cancelledByCaller());
            return;
        }
        try {
            HttpFailure why;
            auto transfer = prepare(pending.request, pending.started, why);
            if (!transfer) {
                fail(pending.callback, pending.started, std::move(why));
                return;
            }
            transfer->callback = std::move(pending.callback);
            transfer->cancelFlag = pending.request.cancelFlag;
            if (m_multi == nullptr) {
                m_multi = curl_multi_init();
                if (m_multi == nullptr) {
                    fail(transfer->callback, transfer->started,
                         failureOf(HttpFailure::Kind::Other, "libcurl could not create its connection pool"));
                    return;
                }
                // Like browsers: sends beyond this many to one host wait for a pooled connection
                // instead of flooding the server (and its listen backlog) with simultaneous connects.
                curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
            }
            CURL* easy = transfer->easy.get();
            if (const CURLMcode code = curl_multi_add_handle(m_multi, easy); code != CURLM_OK) {
                fail(transfer->callback, transfer->started,
                     failureOf(HttpFailure::Kind::Other, curl_multi_strerror(code)));
                return;
            }
            m_transfers.emplace(easy, std::move(transfer));
        } catch (const std::exception& e) {
            fail(pending.callback, pending.started, failureOf(HttpFailure::Kind::Other, e.what()));
        } catch (...) {
            fail(pending.callback, pending.started, failureOf(HttpFailure::Kind::Other, "unexpected error"));
        }
    }

    // Resolves placeholders, checks everything that will reach the wire and builds the easy handle;
    // nullptr (with the reason in `why`) means the request cannot be sent as given.
    std::unique_ptr<Transfer> prepare(const Request& request, Clock::time_point started, HttpFailure& why) {
        using Kind = HttpFailure::Kind;
        const auto& variables = request.variables;

        const std::string url = VariableResolver::resolve(request.url, variables);
        if (breaksWireFormat(url)) {
            why = failureOf(Kind::InvalidRequest, "the URL holds a line break or a NUL character");
            return nullptr;
        }
        const auto normalizedUrl = normalizeUrl(url, why);
        if (!normalizedUrl) {
            return nullptr;
        }

        // Names go out as typed (some servers and HTTP/1.1 peers care). A later duplicate replaces the
        // earlier one in its place, name and value, as newman sends it; curl and servers treat names
        // case-insensitively, so names differing only in case collapse the same way.
        HeaderList headers;
        std::unordered_map<std::string, size_t> positions;
        for (const auto& [rawName, rawValue] : request.headers) {
            std::string name = VariableResolver::resolve(rawName, variables);
            std::string value = VariableResolver::resolve(rawValue, variables);
            if (breaksWireFormat(name) || breaksWireFormat(value)) {
                why = failureOf(Kind::InvalidRequest, "the header \"" + Utf8Text::sanitize(name) +
                                                          "\" holds a line break or a NUL character");
                return nullptr;
            }
            if (name.empty()) {
                continue; // an unfilled row of the header table
            }
            if (!isToken(name)) {
                why =
                    failureOf(Kind::InvalidRequest, "\"" + Utf8Text::sanitize(name) + "\" is not a valid header name");
                return nullptr;
            }
            const auto [it, inserted] = positions.try_emplace(asciiLower(name), headers.size());
            if (inserted) {
                headers.emplace_back(std::move(name), std::move(value));
            } else {
                headers[it->second] = {std::move(name), std::move(value)};
            }
        }

        const std::string method = parseMethod(request.method);
        // HEAD never carries a body, so its files are not even opened.
        std::unique_ptr<RequestBody> body;
        if (method != "HEAD") {
            body = RequestBody::build(request.bodyType, request.body, variables, why);
            if (!body) {
                return nullptr;
            }
        }
        const bool sendsBody = body && body->sends();
        if (sendsBody) {
            if (const auto it = positions.find("content-type");
                it != positions.end() && !body->keepsUserContentType(headers[it->second].second)) {
                headers.erase(headers.begin() + static_cast<std::ptrdiff_t>(it->second));
                positions.clear();
                for (size_t i = 0; i < headers.size(); ++i) {
                    positions.emplace(asciiLower(headers[i].first), i);
                }
            }
            if (!positions.contains("content-type") && !body->contentType().empty()) {
                headers.emplace_back("Content-Type", body->contentType());
                positions.emplace("content-type", headers.size() - 1);
            }
        }

        auto transfer = std::make_unique<Transfer>();
        transfer->started = started;
        if (!m_spareHandles.empty()) {
            transfer->easy = std::move(m_spareHandles.back());
            m_spareHandles.pop_back();
        } else {
            transfer->easy.reset(curl_easy_init());
        }
        if (!transfer->easy) {
            why = failureOf(Kind::Other, "libcurl could not create a transfer");
            return nullptr;
        }
        transfer->maxBodyBytes = m_maxBodyBytes;
        CURL* easy = transfer->easy.get();

        curl_slist* lines = nullptr;
        const auto addLine = [&](const std::string& line) {
            curl_slist* grown = curl_slist_append(lines, line.c_str());
            if (grown == nullptr) {
                throw std::bad_alloc();
            }
            lines = grown;
            transfer->headerLines.release();
            transfer->headerLines.reset(lines);
        };
        for (const auto& [name, value] : headers) {
            // "name;" is curl's way to send a header with an empty value.
            addLine(value.empty() ? name + ";" : name + ": " + value);
        }
        // libcurl's AWS signing signs the lines that only remove a header, which are never sent, so
        // the server's signature would differ: a signed request keeps libcurl's defaults.
        const bool signsHeaders = request.curlAuth && request.curlAuth->kind == HttpService::CurlAuth::Kind::awsSigV4;
        if (!positions.contains("expect") && !signsHeaders) {
            addLine("expect:"); // no 100-continue round trip before large bodies
        }

        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
        // Set every time, to a jar or to none: a recycled handle keeps the share of its last send otherwise.
        transfer->cookieJar = request.cookieJar;
        curl_easy_setopt(easy, CURLOPT_SHARE, request.cookieJar ? request.cookieJar->share() : nullptr);
        if (request.cookieJar) {
            curl_easy_setopt(easy, CURLOPT_COOKIEFILE, ""); // the cookie engine, reading no file
        }
        curl_easy_setopt(easy, CURLOPT_URL, normalizedUrl->c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
        // libcurl counts Digest's second round against the redirect limit; FOLLOWLOCATION alone
        // decides whether a Location is followed.
        // Digest's extra round is added to the user's limit, so that many real redirects are still followed.
        const long redirectLimit = request.network ? static_cast<long>(request.network->maxRedirects) : kMaxRedirects;
        const long authRounds = request.curlAuth ? 1L : 0L;
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS,
                         request.followRedirects ? redirectLimit + authRounds
                                                 : (request.curlAuth ? kMaxRedirects : 0L));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_timeouts.connect.count()));
        curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN,
                         std::max<long>(1, static_cast<long>((m_timeouts.idleConnection.count() + 999) / 1000)));
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, request.verifyTls ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, request.verifyTls ? 2L : 0L);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Vantiro/" VANTIRO_VERSION);
        transfer->network.verifyTls = request.verifyTls;
        if (request.network) {
            const auto target = CurlNetworkOptions::targetOf(*normalizedUrl);
            if (!target) {
                why = failureOf(Kind::InvalidRequest, "the URL could not be parsed");
                return nullptr;
            }
            if (!CurlNetworkOptions::apply(easy, *request.network, request.verifyTls, *target, transfer->network,
                                           why)) {
                return nullptr;
            }
        }

        SentRequest& sent = transfer->sent.emplace();
        sent.method = method;
        sent.url = *normalizedUrl;
        sent.headers = headers;
        if (sendsBody) {
            sent.body = body->sentText(SentRequest::kKeptBodyBytes);
            sent.bodyBytes = static_cast<std::int64_t>(body->size());
        }
        if (method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else if (sendsBody) {
            transfer->requestBodySize = body->size();
            body->attach(easy, method);
            transfer->requestBody = std::move(body);
        } else if (method == "POST" || method == "PUT" || method == "PATCH") {
            // No body, but a length of 0 so servers that insist on one still answer.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
            if (method != "POST") {
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
            }
            if (!positions.contains("content-type") && !signsHeaders) {
                addLine("content-type:"); // curl would otherwise announce a form
            }
        } else if (method == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, lines);
        if (request.curlAuth) {
            // libcurl copies these strings; the handle's reset on reuse clears them again.
            const HttpService::CurlAuth& auth = *request.curlAuth;
            curl_easy_setopt(easy, CURLOPT_USERNAME, auth.user.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, auth.password.c_str());
            if (auth.kind == HttpService::CurlAuth::Kind::digest) {
                curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_DIGEST);
            } else {
                curl_easy_setopt(easy, CURLOPT_AWS_SIGV4, auth.awsSigV4.c_str());
            }
        }

        Transfer* raw = transfer.get();
        curl_easy_setopt(easy, CURLOPT_PRIVATE, raw);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeaderLine);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, raw);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBodyData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, raw);
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &onRequestReady);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, raw);
        if (transfer->requestBodySize != 0) {
            curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onProgress);
            curl_easy_setopt(easy, CURLOPT_XFERINFODATA, raw);
            curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        }
        transfer->lastActivity = Clock::now();
        return transfer;
    }

    void collectFinished() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            CURL* easy = message->easy_handle;
            const CURLcode result = message->data.result;
            auto node = m_transfers.extract(easy);
            curl_multi_remove_handle(m_multi, easy);
            if (node.empty()) {
                continue;
            }
            finish(*node.mapped(), result);
            recycle(*node.mapped());
        }
    }

    // Finished handles are reset and kept for the next sends: cheaper than a fresh handle each time.
    void recycle(Transfer& transfer) {
        constexpr size_t kMaxSpareHandles = 16;
        if (transfer.easy && m_spareHandles.size() < kMaxSpareHandles) {
            // A reset keeps the share; the jar may go once this transfer does.
            forgetCookieFiles(transfer.easy.get());
            curl_easy_setopt(transfer.easy.get(), CURLOPT_SHARE, nullptr);
            curl_easy_reset(transfer.easy.get());
            m_spareHandles.push_back(std::move(transfer.easy));
        }
    }

    void finish(Transfer& transfer, CURLcode result) {
        long status = 0;
        curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
        m_idleSince = Clock::now();
        if (transfer.bodyTooLarge) {
            transfer.responseBody = std::string(); // give the memory back before the callback runs
            fail(transfer.callback, transfer.started,
                 failureOf(HttpFailure::Kind::BodyTooLarge, "the response body is larger than " +
                                                                describeBytes(transfer.maxBodyBytes) +
                                                                " (counted after decompression)"),
                 std::move(transfer.sent));
            return;
        }
        if (result != CURLE_OK) {
            // A file that failed mid-send names itself rather than showing as libcurl's "aborted".
            std::optional<HttpFailure> fileFailure = transfer.requestBody ? transfer.requestBody->readFailure() : std::nullopt;
            if (fileFailure) {
                fail(transfer.callback, transfer.started, std::move(*fileFailure), std::move(transfer.sent));
                return;
            }
            HttpFailure failure = failureFromCurl(result, transfer.errorBuffer);
            if (auto networkFailure =
                    CurlNetworkOptions::failureOf(transfer.easy.get(), result, failure.detail, transfer.network)) {
                failure = std::move(*networkFailure);
            }
            fail(transfer.callback, transfer.started, std::move(failure), std::move(transfer.sent));
            return;
        }
        if (status <= 0) {
            fail(transfer.callback, transfer.started,
                 failureOf(HttpFailure::Kind::Other, "the server sent no HTTP status"), std::move(transfer.sent));
            return;
        }
        HttpResponse response;
        response.statusCode = static_cast<int>(status);
        // The wire size of an encoded body is its announced length (libcurl's download counter is not the body
        // alone); anything else arrived as it is held.
        response.receivedBytes = static_cast<std::int64_t>(transfer.responseBody.size());
        if (const std::string* encoding = transfer.responseHeaders.find("content-encoding");
            encoding != nullptr && !encoding->empty() && asciiLower(*encoding) != "identity") {
            curl_off_t announced = -1;
            if (curl_easy_getinfo(transfer.easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
                announced > 0) {
                response.receivedBytes = static_cast<std::int64_t>(announced);
            }
        }
        response.headers = transfer.responseHeaders.take();
        if (transfer.validatedBytes == transfer.responseBody.size()) {
            response.body = std::move(transfer.responseBody);
        } else {
            response.rawBody = transfer.responseBody;
            response.body = Utf8Text::sanitize(std::move(transfer.responseBody));
        }
        char* effectiveUrl = nullptr;
        if (curl_easy_getinfo(transfer.easy.get(), CURLINFO_EFFECTIVE_URL, &effectiveUrl) == CURLE_OK &&
            effectiveUrl != nullptr) {
            response.effectiveUrl = Utf8Text::sanitize(std::string(effectiveUrl));
        }
        response.certificatesUnchecked = !transfer.network.verifyTls;
        response.sent = std::move(transfer.sent);
        response.durationMs = millisecondsSince(transfer.started);
        deliver(transfer.callback, std::move(response));
    }

    void enforceTimeouts() {
        const auto now = Clock::now();
        std::vector<CURL*> expired;
        for (const auto& [easy, transfer] : m_transfers) {
            const auto deadline = deadlineOf(*transfer);
            if (deadline && now >= *deadline) {
                expired.push_back(easy);
            }
        }
        for (CURL* easy : expired) {
            auto node = m_transfers.extract(easy);
            curl_multi_remove_handle(m_multi, easy);
            m_idleSince = now;
            fail(node.mapped()->callback, node.mapped()->started, timeoutFailure(*node.mapped()));
            recycle(*node.mapped());
        }
    }

    // Checked on every step; HttpService::cancel wakes the loop so a cancelled send ends at once.
    void endCancelled() {
        std::vector<CURL*> cancelledTransfers;
        for (const auto& [easy, transfer] : m_transfers) {
            if (isCancelled(transfer->cancelFlag)) {
                cancelledTransfers.push_back(easy);
            }
        }
        for (CURL* easy : cancelledTransfers) {
            auto node = m_transfers.extract(easy);
            curl_multi_remove_handle(m_multi, easy);
            m_idleSince = Clock::now();
            fail(node.mapped()->callback, node.mapped()->started, cancelledByCaller());
            recycle(*node.mapped());
        }
    }

    HttpFailure timeoutFailure(const Transfer& transfer) const {
        const auto ms = [](std::chrono::milliseconds limit) { return std::to_string(limit.count()) + " ms"; };
        std::string detail;
        switch (transfer.phase) {
        case Phase::connecting:
            detail = "no connection within " + ms(m_timeouts.connect);
            break;
        case Phase::sending:
            detail = "sending the request body stalled for " + ms(m_timeouts.send);
            break;
        case Phase::awaitingHead:
            detail = "no response within " + ms(m_timeouts.responseHead) + " of sending the request";
            break;
        case Phase::receiving:
            detail = "the response stalled for " + ms(m_timeouts.bodyPause);
            break;
        }
        return failureOf(HttpFailure::Kind::TimedOut, std::move(detail));
    }

private:
    const HttpService::Timeouts m_timeouts;
    const size_t m_maxBodyBytes;
    CURLM* m_multi = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> m_transfers;
    std::vector<EasyHandle> m_spareHandles;
    Clock::time_point m_idleSince = Clock::now();
};

} // namespace

class HttpService::Engine {
public:
    Engine(Timeouts timeouts, size_t maxBodyBytes)
        : m_network(timeouts, maxBodyBytes), m_local(timeouts, maxBodyBytes),
          m_idleConnection(timeouts.idleConnection) {
        initCurlOnce();
        int fds[2] = {-1, -1};
        if (::pipe(fds) == 0) {
            m_wakeRead = fds[0];
            m_wakeWrite = fds[1];
            for (const int fd : fds) {
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
                ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            }
        }
        m_thread = std::thread([this] { run(); });
        m_threadId = m_thread.get_id();
    }

    ~Engine() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        wake();
        if (m_thread.joinable()) {
            m_thread.join();
        }
        for (const int fd : {m_wakeRead, m_wakeWrite}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void submit(Request request, Callback callback) {
        const auto started = Clock::now();
        const bool onNetworkThread = isNetworkThread();
        {
            const std::lock_guard lock(m_mutex);
            // During shutdown a callback may still start another send; it is queued so the shutdown
            // loop fails it iteratively. From any other thread it fails at once.
            if (!m_stopping || onNetworkThread) {
                m_pending.push_back(Pending{std::move(request), std::move(callback), started});
                callback = nullptr;
            }
        }
        if (callback) {
            fail(callback, started, cancelled());
            return;
        }
        wake();
    }

    bool isNetworkThread() const { return std::this_thread::get_id() == m_threadId; }

    void setNetworkSettings(std::shared_ptr<const NetworkSettings> settings) {
        const std::lock_guard lock(m_settingsMutex);
        m_networkSettings = std::move(settings);
    }

    std::shared_ptr<const NetworkSettings> networkSettings() const {
        const std::lock_guard lock(m_settingsMutex);
        return m_networkSettings;
    }

    // Settings are taken when the send is handed in, so a change in the middle of it does not mix two of them.
    void withSettings(Request& request) const {
        if (!request.network) {
            request.network = networkSettings();
        }
    }

    // Sends on the calling thread, through a pool of its own, when no other thread is doing the
    // same: a waiting caller gains nothing from the network thread, and the two thread hand-offs
    // per send (waking the network thread, then being woken by it) are most of what a kept-alive
    // send to a fast server costs. nullopt, with `request` untouched, when another caller is using it.
    std::optional<HttpResponse> sendOnCallingThread(Request& request) {
        std::unique_lock lock(m_localMutex, std::try_to_lock);
        if (!lock.owns_lock()) {
            return std::nullopt;
        }
        std::optional<HttpResponse> result;
        m_localIdleSinceNs.store(kLocalPoolBusy); // no idle deadline while this send runs
        m_local.closeIdlePool();
        m_local.start(Pending{std::move(request), [&result](HttpResponse response) { result = std::move(response); },
                              Clock::now()});
        while (!result) {
            m_local.step();
            if (result || m_local.multi() == nullptr) {
                break;
            }
            curl_multi_poll(m_local.multi(), nullptr, 0, m_local.nextWakeInMs(false), nullptr);
        }
        // The network thread closes this pool once it has been idle long enough.
        m_localIdleSinceNs.store(m_local.idleSince().time_since_epoch().count());
        const bool open = m_local.poolOpen();
        if (open && !m_localPoolOpen.exchange(true)) {
            wake();
        }
        if (!result) {
            result = HttpResponse{};
            result->failure = failureOf(HttpFailure::Kind::Other, "libcurl could not run the transfer");
        }
        return result;
    }

    void wake() {
        if (m_wakeWrite >= 0) {
            const char byte = 1;
            [[maybe_unused]] const auto written = ::write(m_wakeWrite, &byte, 1);
        }
    }

private:
    void drainWakePipe() {
        char buffer[256];
        while (m_wakeRead >= 0 && ::read(m_wakeRead, buffer, sizeof buffer) > 0) {
        }
    }

    void run() {
        while (true) {
            std::deque<Pending> incoming;
            {
                const std::lock_guard lock(m_mutex);
                if (m_stopping) {
                    break;
                }
                incoming.swap(m_pending);
            }
            for (auto& pending : incoming) {
                m_network.start(std::move(pending));
            }
            m_network.step();
            m_network.closeIdlePool();
            closeIdleLocalPool();
            waitForWork();
        }
        shutdown();
    }

    // The calling threads' pool has nobody to close it when it falls idle but this thread; it is
    // skipped while a caller is using it.
    void closeIdleLocalPool() {
        if (!m_localPoolOpen.load()) {
            return;
        }
        std::unique_lock lock(m_localMutex, std::try_to_lock);
        if (!lock.owns_lock()) {
            return;
        }
        m_local.closeIdlePool();
        if (!m_local.poolOpen()) {
            m_localPoolOpen.store(false);
        }
    }

    // While the calling threads' pool is open this thread looks at it at least once a second, as a
    // caller that finishes a send does not wake it (that would cost every send a wake-up).
    int nextWakeInMs() {
        int wait = m_network.nextWakeInMs(m_wakeRead >= 0);
        if (m_localPoolOpen.load()) {
            constexpr int kLookEveryMs = 1000;
            int dueMs = kLookEveryMs;
            if (const Clock::rep idleSince = m_localIdleSinceNs.load(); idleSince != kLocalPoolBusy) {
                const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     Clock::time_point(Clock::duration(idleSince)) + m_idleConnection - Clock::now())
                                     .count() +
                                 1;
                dueMs = static_cast<int>(std::clamp<long long>(due, 0, kLookEveryMs));
            }
            wait = wait < 0 ? dueMs : std::min(wait, dueMs);
        }
        return wait;
    }

    void waitForWork() {
        const int timeoutMs = nextWakeInMs();
        bool woken = false;
        if (m_network.multi() != nullptr) {
            // curl_multi_wait rather than curl_multi_poll: our own pipe is the wake-up, and curl's
            // extra wake-up socket would only add a descriptor to every poll.
            curl_waitfd extra{};
            extra.fd = m_wakeRead;
            extra.events = CURL_WAIT_POLLIN;
            curl_multi_wait(m_network.multi(), &extra, m_wakeRead >= 0 ? 1 : 0, timeoutMs, nullptr);
            woken = (extra.revents & CURL_WAIT_POLLIN) != 0;
        } else {
            pollfd fd{};
            fd.fd = m_wakeRead;
            fd.events = POLLIN;
            woken = ::poll(&fd, 1, timeoutMs) > 0 && (fd.revents & POLLIN) != 0;
        }
        if (woken) {
            drainWakePipe();
        }
    }

    void shutdown() {
        m_network.failAll();
        while (true) {
            std::deque<Pending> left;
            {
                const std::lock_guard lock(m_mutex);
                left.swap(m_pending);
            }
            if (left.empty()) {
                break;
            }
            for (auto& pending : left) {
                fail(pending.callback, pending.started, cancelled());
            }
        }
    }

    mutable std::mutex m_settingsMutex;
    std::shared_ptr<const NetworkSettings> m_networkSettings;
    std::mutex m_mutex;
    std::deque<Pending> m_pending;
    bool m_stopping = false;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    // Owned by the network thread alone.
    TransferLoop m_network;
    // Driven by executeAndWait's callers, one at a time; closed when idle by the network thread.
    std::mutex m_localMutex;
    TransferLoop m_local;
    std::atomic<bool> m_localPoolOpen{false};
    static constexpr Clock::rep kLocalPoolBusy = std::numeric_limits<Clock::rep>::max();
    std::atomic<Clock::rep> m_localIdleSinceNs{kLocalPoolBusy};
    const std::chrono::milliseconds m_idleConnection;
    std::thread m_thread;
    std::thread::id m_threadId;
};

HttpService::HttpService() : HttpService(Timeouts{}) {}

HttpService::HttpService(Timeouts timeouts, size_t maxBodyBytes)
    : m_engine(std::make_unique<Engine>(timeouts, maxBodyBytes)) {}

HttpService::~HttpService() = default;

void HttpService::setNetworkSettings(std::shared_ptr<const NetworkSettings> settings) {
    m_engine->setNetworkSettings(std::move(settings));
}

std::shared_ptr<const NetworkSettings> HttpService::networkSettings() const {
    return m_engine->networkSettings();
}

void HttpService::execute(Request request, Callback onComplete) {
    m_engine->withSettings(request);
    m_engine->submit(std::move(request), std::move(onComplete));
}

void HttpService::cancel(const std::shared_ptr<std::atomic<bool>>& flag) {
    if (flag) {
        flag->store(true);
        m_engine->wake();
    }
}

HttpResponse HttpService::executeAndWait(Request request) {
    if (m_engine->isNetworkThread()) {
        HttpResponse response;
        response.failure =
            failureOf(HttpFailure::Kind::InvalidRequest,
                      "executeAndWait was called from a completion callback, where it would wait forever");
        return response;
    }
    m_engine->withSettings(request);
    if (auto response = m_engine->sendOnCallingThread(request)) {
        return std::move(*response);
    }
    auto promise = std::make_shared<std::promise<HttpResponse>>();
    auto future = promise->get_future();
    m_engine->submit(std::move(request), [promise](HttpResponse response) { promise->set_value(std::move(response)); });
    return future.get();
}

} // namespace vantiro
