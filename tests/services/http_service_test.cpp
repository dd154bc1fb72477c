/*
 * Tests the HTTP service against real loopback sockets, so that libcurl's behaviour is covered
 * along with the service's own. Most tests build a request with the fixture's helper, send it and
 * wait, then compare the response or the request that the echo route returned as JSON. Three kinds
 * of peer stand behind this: a full server with fixed routes, a listener that never answers, and a
 * one-shot server that replies with given bytes and keeps the request head. A send without a
 * response has status 0, and the failure suites check the reason that comes with it. Later tests
 * cover connection reuse, several threads, destruction with sends in flight and cancellation.
 */
#include "services/http_service.h"

#include "support/param_name.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vantiro {
namespace {

using namespace std::chrono_literals;

// 1,048,576 bytes, the cap used by the failure tests; the server's body routes are sized around
// it.
constexpr size_t kSmallCap = size_t{1} << 20;

// A gzip member whose single fixed-Huffman block is one literal 'a' followed by `matches` copies of
// the longest match (258 bytes at distance 1): about 160 decoded bytes per compressed byte.
std::string gzipOfRepeatedA(size_t matches) {
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    uint32_t bits = 0;
    int count = 0;
    // Bits collect in a 32-bit buffer and leave it as whole bytes. Fewer than 8 bits remain
    // between calls and no call adds more than 8, so the buffer cannot overflow.
    const auto put = [&](uint32_t value, int length) { // least significant bit first
        bits |= value << count;
        count += length;
        while (count >= 8) {
            out.push_back(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    // Reverses the code so that put, which sends the lowest bit first, emits its highest bit
    // first. For 'a' the code is 0x30 + 0x61 = 0x91, binary 10010001, and put receives 10001001,
    // which is 0x89.
    const auto code = [&](uint32_t value, int length) { // Huffman codes go most significant bit first
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) {
            reversed |= ((value >> i) & 1U) << (length - 1 - i);
        }
        put(reversed, length);
    };
    put(1, 1);           // last block
    put(1, 2);           // fixed Huffman codes
    code(0x30 + 'a', 8); // literal 'a'
    for (size_t i = 0; i < matches; ++i) {
        code(0xC0 + 5, 8); // length 258 (symbol 285)
        code(0, 5);        // distance 1
    }
    code(0, 7); // end of block
    // The last byte is padded with zero bits, because the trailer has to start on a byte border.
    if (count > 0) {
        out.push_back(static_cast<char>(bits & 0xFF));
    }
    // One literal plus 258 bytes for each match; 1000 matches give 258,001 bytes. The trailer
    // needs this decoded length and a checksum over the decoded data, not over the compressed
    // bytes.
    const size_t size = 1 + matches * 258;
    // Builds the CRC-32 lookup table, so that the loop below handles one decoded byte per step
    // instead of one bit.
    uint32_t table[256];
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    uint32_t crc = 0xFFFFFFFFU;
    // The decoded data is nothing but 'a', so the checksum is computed without ever building the
    // decoded text.
    for (size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ static_cast<uint32_t>('a')) & 0xFFU] ^ (crc >> 8);
    }
    crc ^= 0xFFFFFFFFU;
    // The gzip trailer holds the checksum first, then the length, each as four bytes with the
    // lowest byte first. A decoder that checks the trailer rejects the body if either is wrong.
    for (const uint32_t word : {crc, static_cast<uint32_t>(size)}) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
        }
    }
    return out;
}

// Compares names exactly, so callers pass them in lower case, the form in which the service
// delivers response names. The marker tells a missing header from one with an empty value.
std::string headerValue(const HeaderList& headers, const std::string& name) {
    for (const auto& [key, value] : headers) {
        if (key == name) {
            return value;
        }
    }
    return "<absent>";
}

// A loopback server on a random port that answers the paths the tests use, and counts requests.
class TestServer {
public:
    // The routes and the logger are all in place before the listening thread starts, so no request
    // can meet a half-configured server.
    TestServer() {
        m_server.Get("/json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{ \"b\":1,  \"a\" : [ ] }", "application/json");
        });
        m_server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html><body>Not here</body></html>", "text/html");
        });
        m_server.Get("/found", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/json");
        });
        // Each answer redirects to a number one lower until 0 ends the chain, so /chain/N takes
        // exactly N redirects and N + 1 requests.
        m_server.Get(R"(/chain/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int left = std::stoi(req.matches[1]);
            if (left == 0) {
                res.set_content("end", "text/plain");
                return;
            }
            res.status = 302;
            res.set_header("Location", "/chain/" + std::to_string(left - 1));
        });
        m_server.Get("/cookies", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "a=1");
            res.set_header("Set-Cookie", "b=2");
            res.set_content("", "text/plain");
        });
        m_server.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            // The length is given because the text contains a NUL, at which a plain C string would
            // end. It also holds a valid two-byte character and the lone byte FF, which is not
            // valid UTF-8, under a charset that claims something else.
            res.set_content(std::string("ok \xC3\xA9 \xFF end\0!", 13), "text/plain; charset=latin1");
        });
        m_server.Get("/gzip", [](const httplib::Request&, httplib::Response& res) {
            static const unsigned char kGzip[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03,
                                                  0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x57, 0x48, 0xaf, 0xca, 0x2c,
                                                  0x00, 0x00, 0x19, 0x6a, 0xd2, 0xdf, 0x0a, 0x00, 0x00, 0x00};
            res.set_header("Content-Encoding", "gzip");
            res.set_content(std::string(reinterpret_cast<const char*>(kGzip), sizeof kGzip), "text/plain");
        });
        // Bodies around the 1 MiB cap of the failure tests.
        m_server.Get("/at-cap", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(kSmallCap, 'x'), "application/octet-stream");
        });
        m_server.Get("/over-cap", [](const httplib::Request&, httplib::Response& res) {
            // One byte past the cap. set_content announces the length in a header, unlike the
            // chunked route below, where the size shows only as the data arrives.
            res.set_content(std::string(kSmallCap + 1, 'x'), "application/octet-stream");
        });
        m_server.Get("/over-cap-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                // The offset counts the bytes written so far. Pieces of 64 KiB go out until it
                // exceeds 2 MiB, so the 33rd piece is the last, well beyond the cap.
                if (offset > 2 * kSmallCap) {
                    sink.done();
                    return true;
                }
                const std::string piece(64 * 1024, 'x');
                return sink.write(piece.data(), piece.size());
            });
        });
        // 26 KB that inflate to 4 MiB, four times the cap; under the cap such a body decodes fine (/gzip-small).
        m_server.Get("/gzip-bomb", [](const httplib::Request&, httplib::Response& res) {
            // Built once, on the first request, because it is the costly one. 4,194,304 / 258
            // rounds down to 16,256 matches, which decode to 4,194,049 bytes.
            static const std::string bomb = gzipOfRepeatedA((size_t{4} << 20) / 258);
            res.set_header("Content-Encoding", "gzip");
            res.set_content(bomb, "application/octet-stream");
        });
        m_server.Get("/gzip-small", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(gzipOfRepeatedA(1000), "application/octet-stream");
        });
        // Characters cut across pieces of the body, then a real fault: the pauses make the client
        // receive the pieces one by one.
        m_server.Get("/split-utf8", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                // The pieces start at offsets 0, 4, 8, 12 and 17. The first four each end inside a
                // character; the next piece completes it, except that the final x cannot complete
                // E2 82, which makes this the one real fault.
                static const std::vector<std::string> pieces{"caf\xC3", "\xA9 \xE2\x82", "\xAC \xF0\x9F",
                                                             "\x98\x80 \xE2\x82", "x"};
                // The provider is called again for every piece and keeps no state, so it finds the
                // piece whose start equals the bytes already sent. At offset 18 none fits and the
                // body ends.
                size_t at = 0;
                for (const auto& piece : pieces) {
                    if (at == offset) {
                        std::this_thread::sleep_for(20ms);
                        return sink.write(piece.data(), piece.size());
                    }
                    at += piece.size();
                }
                sink.done();
                return true;
            });
        });
        m_server.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                // Five bytes arrive at once and then nothing for 1500 ms, longer than the 400 ms
                // body pause of the short timeouts. The head has been received by then, so it is
                // the pause that ends the send.
                if (offset == 0) {
                    sink.write("first", 5);
                    return true;
                }
                std::this_thread::sleep_for(1500ms);
                sink.done();
                return true;
            });
        });
        // Returns the request as JSON, so that a test can check what really travelled. Header
        // names keep the spelling they arrived with.
        const auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            nlohmann::ordered_json headers = nlohmann::ordered_json::object();
            for (const auto& [name, value] : req.headers) {
                // cpp-httplib adds these entries itself to describe the connection; they were
                // never sent by the client.
                if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT") {
                    headers[name] = value;
                }
            }
            nlohmann::ordered_json out{
                {"method", req.method}, {"path", req.path}, {"headers", headers}, {"body", req.body}};
            // Not a compressible type: the server would otherwise spend seconds on brotli for big echoes.
            res.set_content(out.dump(), "application/octet-stream");
        };
        // The second pattern lets a test put its own text in the path and find it again in the
        // echo.
        for (const char* path : {"/echo", R"(/echo/.*)"}) {
            m_server.Get(path, echo);
            m_server.Post(path, echo);
            m_server.Put(path, echo);
            m_server.Patch(path, echo);
            m_server.Delete(path, echo);
            m_server.Options(path, echo);
        }
        // One thread per connection of the many-sends test; the default pool would queue them.
        m_server.new_task_queue = [] { return new httplib::ThreadPool(64); };
        m_server.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            // The logger runs on the pool's threads, so the count is atomic and the set of ports
            // is guarded by a mutex.
            ++m_requests;
            const std::lock_guard lock(m_portsMutex);
            m_clientPorts.insert(req.remote_port);
        });
        // Binding comes first, so the port is known before the thread exists. The wait keeps tests
        // from sending, and the destructor from stopping, before the server is running.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(1ms);
        }
    }

    // The thread uses this object, so it has to end before the members are destroyed; a thread
    // that is still joinable would also terminate the process.
    ~TestServer() {
        m_server.stop();
        m_thread.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int requests() const { return m_requests; }
    // How many client connections the requests so far came over.
    size_t connections() {
        const std::lock_guard lock(m_portsMutex);
        // The set keeps each client port once: five requests over one kept-alive connection come
        // from one port and count as 1.
        return m_clientPorts.size();
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<int> m_requests{0};
    std::mutex m_portsMutex;
    std::set<int> m_clientPorts;
};

// A socket that completes the TCP handshake (through the listen backlog) but never answers.
class SilentListener {
public:
    // The address starts zeroed, so the port is 0 and the system picks a free one; getsockname
    // reads back which. Nothing ever calls accept, so a client connects, sends its request and
    // waits.
    SilentListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(m_fd); }
    // The object owns the descriptor; a copy would close it a second time.
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Accepts one connection, keeps the request head exactly as it arrived and answers with `reply`
// (by default 200 with no body), byte for byte.
class CapturingServer {
public:
    // The socket is listening and its port is known before the constructor returns, so a test can
    // send at once. The thread starts last, since it uses both the socket and the reply.
    explicit CapturingServer(std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
        : m_reply(std::move(reply)) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            const int client = ::accept(m_fd, nullptr, nullptr);
            // accept also returns when the destructor shuts the socket down, in a test where no
            // client came; the thread then ends without a head.
            if (client < 0) {
                return;
            }
            std::string head;
            char buffer[4096];
            // The head may come in several pieces, so reading goes on until the blank line that
            // ends it. When the client closes early or an error occurs, what has arrived so far is
            // kept.
            while (head.find("\r\n\r\n") == std::string::npos) {
                const auto n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    break;
                }
                head.append(buffer, static_cast<size_t>(n));
            }
            ::send(client, m_reply.data(), m_reply.size(), 0);
            ::close(client);
            // The head is handed over only after the reply has been sent and the connection
            // closed; a caller of head() waits until then.
            m_head.set_value(head);
        });
    }
    // The shutdown wakes a thread still waiting in accept; without it the join could wait forever.
    ~CapturingServer() {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    CapturingServer(const CapturingServer&) = delete;
    CapturingServer& operator=(const CapturingServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/p"; }
    // Waits for the captured head. It can be called once per server, because a promise gives out
    // its future only once.
    std::string head() { return m_head.get_future().get(); }

private:
    std::string m_reply;
    int m_fd = -1;
    int m_port = 0;
    std::promise<std::string> m_head;
    std::thread m_thread;
};

// Limits short enough to keep the timeout tests quick. They have to stay in step with the routes:
// the 400 ms body pause is far above the 20 ms between split pieces and far below the 1500 ms of
// the stalled body.
HttpService::Timeouts shortTimeouts() {
    HttpService::Timeouts timeouts;
    timeouts.connect = 2000ms;
    timeouts.send = 400ms;
    timeouts.responseHead = 1000ms;
    timeouts.bodyPause = 400ms;
    return timeouts;
}

// Gives each test its own server and service, so request and connection counts start at zero.
class HttpServiceTest : public ::testing::Test {
protected:
    HttpResponse send(HttpService::Request request) { return m_service.executeAndWait(std::move(request)); }

    // The path is joined to the server's address unchanged, so it may hold {{name}} placeholders
    // that the service resolves later.
    HttpService::Request get(const std::string& path) {
        HttpService::Request request;
        request.method = "GET";
        request.url = m_server.url(path);
        request.bodyType = "none";
        return request;
    }

    static nlohmann::json echoOf(const HttpResponse& response) {
        EXPECT_EQ(response.statusCode, 200);
        return nlohmann::json::parse(response.body.value_or("{\"headers\":{}}"));
    }

    // The value a header arrived with at the echo endpoint, its name compared without case; "<absent>" when it did
    // not arrive.
    static std::string echoed(const nlohmann::json& echo, const std::string& name) {
        for (const auto& [key, value] : echo["headers"].items()) {
            if (strcasecmp(key.c_str(), name.c_str()) == 0) {
                return value.get<std::string>();
            }
        }
        return "<absent>";
    }

    // Status 0 marks a send that ended without a response. Nothing received before the failure may
    // show: no headers, and an absent body rather than an empty one.
    static void expectFailure(const HttpResponse& response) {
        EXPECT_EQ(response.statusCode, 0);
        EXPECT_TRUE(response.headers.empty());
        EXPECT_FALSE(response.body.has_value());
        EXPECT_GE(response.durationMs, 0);
    }

    // Members are destroyed in reverse order, so the service closes its kept-alive connections
    // before the server stops.
    TestServer m_server;
    HttpService m_service{shortTimeouts()};
};

// The odd spacing in the JSON shows that the text is passed on as received and not parsed and
// written again.
TEST_F(HttpServiceTest, JsonResponse_IsDeliveredAsExactTextWithHeaders) {
    const HttpResponse response = send(get("/json"));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "{ \"b\":1,  \"a\" : [ ] }");
    EXPECT_EQ(headerValue(response.headers, "content-type"), "application/json");
}

TEST_F(HttpServiceTest, NotFoundWithHtml_IsAnOrdinaryResponse) {
    const HttpResponse response = send(get("/missing"));
    EXPECT_EQ(response.statusCode, 404);
    EXPECT_EQ(response.body, "<html><body>Not here</body></html>");
    EXPECT_EQ(headerValue(response.headers, "content-type"), "text/html");
}

TEST_F(HttpServiceTest, RepeatedResponseHeaders_AreJoinedInReceivedOrder) {
    EXPECT_EQ(headerValue(send(get("/cookies")).headers, "set-cookie"), "a=1, b=2");
}

// The lone FF becomes the three-byte replacement character, so 13 bytes turn into 15. The valid
// character before it and the NUL after it stay, although the header names another charset.
TEST_F(HttpServiceTest, BodyBytes_AreDecodedAsUtf8WithReplacementWhateverTheCharset) {
    EXPECT_EQ(send(get("/bytes")).body, std::string("ok \xC3\xA9 \xEF\xBF\xBD end\0!", 15));
}

// Decoding has to carry an unfinished character over to the next piece. Decoding each piece alone
// would replace all the split characters, while here only the broken E2 82 before the x may be
// replaced, by a single character.
TEST_F(HttpServiceTest, CharactersCutAcrossPieces_AreKeptAndOnlyRealFaultsReplaced) {
    EXPECT_EQ(send(get("/split-utf8")).body, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBDx");
}

TEST_F(HttpServiceTest, CompressedBody_IsDecoded) {
    EXPECT_EQ(send(get("/gzip")).body, "hello gzip");
}

// A status of 0 means that the send must fail; the body is not compared then.
struct RedirectCase {
    const char* name;
    std::string path;
    bool follow;
    int status;
    std::string body;
};

class RedirectTest : public HttpServiceTest, public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(RedirectTest, FollowsOnlyWhenAskedAndUpToTen) {
    auto request = get(GetParam().path);
    request.followRedirects = GetParam().follow;
    const HttpResponse response = send(request);
    EXPECT_EQ(response.statusCode, GetParam().status);
    if (GetParam().status == 0) {
        expectFailure(response);
    } else {
        EXPECT_EQ(response.body, GetParam().body);
    }
}

// The limit is checked on both sides: /chain/10 needs ten redirects and still arrives, /chain/11
// needs one more and fails.
INSTANTIATE_TEST_SUITE_P(Cases, RedirectTest,
                         ::testing::Values(RedirectCase{"NotFollowed", "/found", false, 302, ""},
                                           RedirectCase{"Followed", "/found", true, 200, "{ \"b\":1,  \"a\" : [ ] }"},
                                           RedirectCase{"TenFollowed", "/chain/10", true, 200, "end"},
                                           RedirectCase{"ElevenFail", "/chain/11", true, 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpServiceTest, RedirectNotFollowed_KeepsLocationHeader) {
    EXPECT_EQ(headerValue(send(get("/found")).headers, "location"), "/json");
}

struct MethodCase {
    std::string given;
    std::string sent;
};

// Methods outside the known set, such as FETCH, are sent as GET; known ones are accepted in any
// mix of case.
class MethodTest : public HttpServiceTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(MethodTest, MethodIsUpperCasedAndUnknownBecomesGet) {
    auto request = get("/echo");
    request.method = GetParam().given;
    EXPECT_EQ(echoOf(send(request)).value("method", ""), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(Cases, MethodTest,
                         ::testing::Values(MethodCase{"get", "GET"}, MethodCase{"pAtCh", "PATCH"},
                                           MethodCase{"delete", "DELETE"}, MethodCase{"options", "OPTIONS"},
                                           MethodCase{"FETCH", "GET"}, MethodCase{"", "GET"}),
                         [](const ::testing::TestParamInfo<MethodCase>& info) {
                             return test_support::paramName(info.param.given);
                         });

TEST_F(HttpServiceTest, HeadRequest_ReturnsHeadersWithEmptyBody) {
    auto request = get("/json");
    request.method = "head";
    const HttpResponse response = send(request);
    EXPECT_EQ(response.statusCode, 200);
    // An empty body that is present, not an absent one: absence is kept for failed sends.
    EXPECT_EQ(response.body, "");
}

// The body is optional because a missing body and an empty one are separate inputs, even though
// both send nothing. An expected type of "<absent>" means that no Content-Type header may arrive.
struct BodyCase {
    const char* name;
    std::string bodyType;
    std::optional<std::string> body;
    HeaderList headers;
    std::string expectedBody;
    std::string expectedContentType;
};

class BodyTest : public HttpServiceTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(BodyTest, SendsBodyOnlyForJsonAndAddsContentTypeOnlyWhenMissing) {
    auto request = get("/echo");
    request.method = "POST";
    request.bodyType = GetParam().bodyType;
    request.body = GetParam().body;
    request.headers = GetParam().headers;
    // Resolved in the body as well as in the URL and headers: {"id":{{id}}} arrives as {"id":7}.
    request.variables = {{"id", "7"}};
    const auto echo = echoOf(send(request));
    EXPECT_EQ(echo.value("body", "<absent>"), GetParam().expectedBody);
    EXPECT_EQ(echoed(echo, "content-type"), GetParam().expectedContentType);
    // The name goes out as the user typed it, or as "Content-Type" when the body's kind names the type.
    const std::string typed = GetParam().headers.empty() ? "Content-Type" : GetParam().headers.front().first;
    if (GetParam().expectedContentType != "<absent>") {
        EXPECT_TRUE(echo["headers"].contains(typed)) << echo["headers"].dump();
    }
}

// The body type is compared exactly, so "JSON" in capitals counts as another type and sends
// nothing. A Content-Type from the user wins in any case, so the default is added only when no
// such name is there.
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyTest,
    ::testing::Values(BodyCase{"JsonWithoutHeaders", "json", "{\"id\":{{id}}}", {}, "{\"id\":7}", "application/json"},
                      BodyCase{"UserContentTypeKept", "json", "x", {{"content-type", "text/plain"}}, "x", "text/plain"},
                      BodyCase{"UserContentTypeAnyCase", "json", "x", {{"CONTENT-Type", "text/csv"}}, "x", "text/csv"},
                      BodyCase{"NoneWithBodySendsNothing", "none", "{\"a\":1}", {}, "", "<absent>"},
                      BodyCase{"OtherTypeSendsNothing", "JSON", "{\"a\":1}", {}, "", "<absent>"},
                      BodyCase{"JsonWithoutBodySendsNothing", "json", std::nullopt, {}, "", "<absent>"},
                      // newman sends an empty raw body as none, without a type.
                      BodyCase{"EmptyJsonBodySendsNothing", "json", "", {}, "", "<absent>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpServiceTest, LargeBody_ArrivesByteForByte) {
    // About 3 MB with a three-byte character in each entry, so that a wrong length or a changed
    // encoding shows up.
    std::string body;
    for (int i = 0; body.size() < 3'000'000; ++i) {
        body += "{\"n\":" + std::to_string(i) + ",\"s\":\"\xE2\x82\xAC\"},";
    }
    auto request = get("/echo");
    request.method = "PUT";
    request.bodyType = "json";
    request.body = body;
    const auto echo = echoOf(send(request));
    const std::string received = echo.value("body", "");
    EXPECT_EQ(received.size(), body.size());
    // Compared as a plain condition, because EXPECT_EQ would print both bodies of 3 MB on failure.
    EXPECT_TRUE(received == body) << "the body differs";
}

// Names go out as typed (newman sends "x-lower", "X-MiXeD-Case" and "ACCEPT-language" as written); a later duplicate
// of a name in any case replaces the first, name and value, as newman sends "x-dup: 2" for "X-Dup: 1", "x-dup: 2".
TEST_F(HttpServiceTest, Headers_AreResolvedSentAsTypedAndLaterDuplicatesWin) {
    auto request = get("/echo/{{seg}}");
    // An entry with an empty name is skipped, and a variable without a value leaves its
    // placeholder in the text as written.
    request.headers = {{"X-{{h}}", "{{v}}"}, {"X-Dup", "first"}, {"Accept", "a/b"},           {"x-dup", "second"},
                       {"", "ignored"},     {"X-Missing", "{{nope}}"}, {"x-lower", "1"}, {"X-MiXeD-Case", "2"},
                       {"ACCEPT-language", "en"}};
    request.variables = {{"h", "Token"}, {"v", "secret"}, {"seg", "users"}};
    const auto echo = echoOf(send(request));
    EXPECT_EQ(echo.value("path", ""), "/echo/users");
    EXPECT_EQ(echoed(echo, "x-token"), "secret") << echo.dump();
    EXPECT_EQ(echoed(echo, "x-dup"), "second");
    EXPECT_EQ(echoed(echo, "accept"), "a/b");
    EXPECT_EQ(echoed(echo, "x-missing"), "{{nope}}");
    // JSON keys are compared with case, unlike in echoed, so this checks the exact spelling that
    // was sent.
    const nlohmann::json& names = echo["headers"];
    for (const char* typed : {"X-Token", "x-dup", "Accept", "X-Missing", "x-lower", "X-MiXeD-Case", "ACCEPT-language"}) {
        EXPECT_TRUE(names.contains(typed)) << typed << " in " << names.dump();
    }
    EXPECT_FALSE(names.contains("X-Dup"));
}

// An empty url keeps the normal echo address, so that only the headers can be the cause of the
// failure.
struct UnsafeCase {
    const char* name;
    std::string url;
    HeaderList headers;
};

class UnsafeRequestTest : public HttpServiceTest, public ::testing::WithParamInterface<UnsafeCase> {};

TEST_P(UnsafeRequestTest, FailsWithoutSendingAnything) {
    auto request = get("/echo");
    if (!GetParam().url.empty()) {
        request.url = GetParam().url;
    }
    request.headers = GetParam().headers;
    // The line breaks sit in the variables, so they appear only after resolution and the check has
    // to look at the resolved text. In a header, x\r\nInjected: 1 would otherwise end the line and
    // start a new one.
    request.variables = {{"crlf", "x\r\nInjected: 1"}, {"lf", "a\nb"}, {"cr", "a\rb"}, {"path", "/echo"}};
    expectFailure(send(request));
    // A status of 0 alone could also come from a request that was sent and then failed; the count
    // shows that none reached the server.
    EXPECT_EQ(m_server.requests(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsafeRequestTest,
                         ::testing::Values(UnsafeCase{"HeaderValueFromVariable", "", {{"X-A", "{{crlf}}"}}},
                                           UnsafeCase{"HeaderNameFromVariable", "", {{"X-{{lf}}", "v"}}},
                                           UnsafeCase{"LiteralCarriageReturnInValue", "", {{"X-A", "a\rb"}}},
                                           UnsafeCase{"NulInValue", "", {{"X-A", std::string("a\0b", 3)}}},
                                           UnsafeCase{"HeaderNameNotAToken", "", {{"Bad Name", "v"}}},
                                           UnsafeCase{"HeaderNameWithColon", "", {{"X-A: y", "v"}}},
                                           UnsafeCase{"UrlFromVariable", "http://127.0.0.1:1{{cr}}/", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

class InvalidUrlTest : public HttpServiceTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(InvalidUrlTest, EndsAsFailure) {
    auto request = get("/");
    request.url = GetParam();
    expectFailure(send(request));
}

// Covers addresses without a scheme, a placeholder with no variable to fill it, a scheme other
// than HTTP, and a host under .invalid, a domain reserved so that it never resolves.
INSTANTIATE_TEST_SUITE_P(Cases, InvalidUrlTest,
                         ::testing::Values("", "not a url", "127.0.0.1/echo", "{{host}}/echo", "file:///etc/hostname",
                                           "http://host.invalid/"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return test_support::paramName(info.param);
                         });

TEST_F(HttpServiceTest, RefusedPort_EndsAsFailure) {
    int port = 0;
    {
        SilentListener listener; // take a free port, then close it
        port = std::stoi(listener.url().substr(17));
    }
    auto request = get("/");
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/";
    expectFailure(send(request));
}

TEST_F(HttpServiceTest, ServerThatNeverAnswers_TimesOut) {
    // The handshake succeeds, so the connect limit does not apply; the wait for an answer has to
    // end the send.
    const SilentListener listener;
    auto request = get("/");
    request.url = listener.url();
    expectFailure(send(request));
}

TEST_F(HttpServiceTest, PauseInBodyLongerThanLimit_TimesOut) {
    expectFailure(send(get("/stall")));
}

// Even sends follow the redirect to /json and odd ones keep the 302. Overlapping them shows that
// the setting of one send does not leak into another.
TEST_F(HttpServiceTest, ManySendsInFlight_EachKeepsItsOwnRedirectPolicy) {
    constexpr int kSends = 60;
    std::mutex mutex;
    std::vector<std::optional<HttpResponse>> results(kSends);
    std::promise<void> allDone;
    int done = 0;
    for (int i = 0; i < kSends; ++i) {
        auto request = get("/found");
        request.followRedirects = i % 2 == 0;
        // The callback holds references to locals of this test, so the test may not return before
        // all of them have run. The mutex guards the results and the counter, and the callback
        // that brings the counter to 60 releases the wait below.
        m_service.execute(request, [&, i](HttpResponse response) {
            const std::lock_guard lock(mutex);
            results[i] = std::move(response);
            if (++done == kSends) {
                allDone.set_value();
            }
        });
    }
    allDone.get_future().wait();
    for (int i = 0; i < kSends; ++i) {
        ASSERT_TRUE(results[i].has_value());
        EXPECT_EQ(results[i]->statusCode, i % 2 == 0 ? 200 : 302) << i;
    }
}

TEST_F(HttpServiceTest, CompressedBodyUnderTheCap_IsDecodedWhole) {
    // One literal and 1000 matches of 258 bytes make 258,001 characters.
    EXPECT_EQ(send(get("/gzip-small")).body, std::string(1 + 1000 * 258, 'a'));
}

TEST_F(HttpServiceTest, Success_CarriesNoFailure) {
    // A 404 is a full response like any other, so only a send that got none carries a failure.
    EXPECT_FALSE(send(get("/json")).failure.has_value());
    EXPECT_FALSE(send(get("/missing")).failure.has_value());
}

// Every way a send can end without a response says why, with the kind the screens translate and
// libcurl's (or our own) detail.
struct FailureCase {
    const char* name;
    // A target that starts with "url:" is used as the whole address after those four characters;
    // other targets are paths on the test server.
    std::string target; // a path on the test server, or "refused" / "silent"
    bool followRedirects;
    HttpFailure::Kind kind;
};

class FailureReasonTest : public HttpServiceTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    // A second service with the 1 MiB cap, so that the bodies in these tests can stay small. The
    // TEST_F tests below share this fixture but must not call GetParam, which has a value only in
    // TEST_P.
    HttpService m_cappedService{shortTimeouts(), kSmallCap};
};

TEST_P(FailureReasonTest, StatusZeroSaysWhy) {
    const SilentListener silent;
    // For the special targets the address built here is meaningless and is replaced below.
    auto request = get(GetParam().target);
    request.followRedirects = GetParam().followRedirects;
    if (GetParam().target == "refused") {
        int port = 0;
        {
            SilentListener closed; // take a free port, then close it
            port = std::stoi(closed.url().substr(17));
        }
        request.url = "http://127.0.0.1:" + std::to_string(port) + "/";
    } else if (GetParam().target == "silent") {
        request.url = silent.url();
    } else if (GetParam().target.starts_with("url:")) {
        request.url = GetParam().target.substr(4);
    }
    const HttpResponse response = m_cappedService.executeAndWait(request);
    expectFailure(response);
    ASSERT_TRUE(response.failure.has_value());
    // The detail is printed when the kind differs, since it says what really went wrong.
    EXPECT_EQ(response.failure->kind, GetParam().kind) << response.failure->detail;
    EXPECT_FALSE(response.failure->detail.empty());
}

// The cap is met in three ways: by a body with a known length, by a chunked one, and by a small
// compressed one that grows past it, so decoded bytes count too. Both the missing answer and the
// pause in the body are timeouts.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureReasonTest,
    ::testing::Values(FailureCase{"RefusedPort", "refused", false, HttpFailure::Kind::CouldNotConnect},
                      FailureCase{"SilentServer", "silent", false, HttpFailure::Kind::TimedOut},
                      FailureCase{"PauseInBody", "/stall", false, HttpFailure::Kind::TimedOut},
                      FailureCase{"ElevenRedirects", "/chain/11", true, HttpFailure::Kind::TooManyRedirects},
                      FailureCase{"BodyOverCap", "/over-cap", false, HttpFailure::Kind::BodyTooLarge},
                      FailureCase{"ChunkedBodyOverCap", "/over-cap-chunked", false, HttpFailure::Kind::BodyTooLarge},
                      FailureCase{"GzipBomb", "/gzip-bomb", false, HttpFailure::Kind::BodyTooLarge},
                      FailureCase{"NoScheme", "url:127.0.0.1/echo", false, HttpFailure::Kind::InvalidRequest},
                      FailureCase{"FileScheme", "url:file:///etc/hostname", false, HttpFailure::Kind::InvalidRequest},
                      FailureCase{"LineBreakInUrl", "url:http://127.0.0.1:1/\r\nX: y", false,
                                  HttpFailure::Kind::InvalidRequest}),
    [](const auto& info) { return std::string(info.param.name); });

// The cap is inclusive: 1,048,576 bytes still arrive, and the case with one byte more fails.
TEST_F(FailureReasonTest, BodyExactlyAtCap_IsReceived) {
    const HttpResponse response = m_cappedService.executeAndWait(get("/at-cap"));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body.value_or("").size(), kSmallCap);
}

TEST_F(FailureReasonTest, BodyOverCap_NamesTheCapInTheDetail) {
    const HttpResponse response = m_cappedService.executeAndWait(get("/over-cap"));
    ASSERT_TRUE(response.failure.has_value());
    EXPECT_NE(response.failure->detail.find("1 MiB"), std::string::npos) << response.failure->detail;
}

TEST(HttpServiceDefaults, BodyCapIs256MiB) {
    // 256 shifted left by 20 bits is 268,435,456 bytes.
    EXPECT_EQ(HttpService::kDefaultMaxBodyBytes, size_t{256} << 20);
}

// Response heads written byte for byte, for what cpp-httplib will not send.
struct RawHeadCase {
    const char* name;
    // Zero or more full header lines, each with its own \r\n, since they are placed between the
    // status line and the fixed headers unchanged.
    std::string headLines;
    std::string header;
    std::string expected;
};

class RawResponseHeadTest : public ::testing::TestWithParam<RawHeadCase> {};

TEST_P(RawResponseHeadTest, HeadersAreValidUtf8Text) {
    CapturingServer server("HTTP/1.1 200 OK\r\n" + GetParam().headLines +
                           "Content-Length: 2\r\nConnection: close\r\n\r\nok");
    HttpService service(shortTimeouts());
    HttpService::Request request;
    request.method = "GET";
    request.url = server.url();
    const HttpResponse response = service.executeAndWait(request);
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(headerValue(response.headers, GetParam().header), GetParam().expected);
    EXPECT_EQ(response.body, "ok");
}

// Bytes that are not valid UTF-8 are replaced one by one, in names as well as in values. A folded
// line is joined to the value before it by a single space, whatever blanks surround it. In the
// repeated case the fold belongs to the second line only, so a and "b c" give "a, b c".
INSTANTIATE_TEST_SUITE_P(
    Cases, RawResponseHeadTest,
    ::testing::Values(RawHeadCase{"Latin1Value", "X-Name: caf\xE9\r\n", "x-name", "caf\xEF\xBF\xBD"},
                      RawHeadCase{"Latin1Disposition",
                                  "Content-Disposition: attachment; filename=\"r\xE9sum\xE9.pdf\"\r\n",
                                  "content-disposition", "attachment; filename=\"r\xEF\xBF\xBDsum\xEF\xBF\xBD.pdf\""},
                      RawHeadCase{"Latin1Name", "X-Caf\xE9: 1\r\n", "x-caf\xEF\xBF\xBD", "1"},
                      RawHeadCase{"ValidUtf8Kept", "X-Name: caf\xC3\xA9\r\n", "x-name", "caf\xC3\xA9"},
                      RawHeadCase{"FoldedValue", "X-Folded: first\r\n second\r\n", "x-folded", "first second"},
                      RawHeadCase{"FoldedWithTabs", "X-Folded: first\r\n\t \tsecond  \r\n\tthird\r\n", "x-folded",
                                  "first second third"},
                      RawHeadCase{"FoldedIntoRepeated", "X-R: a\r\nX-R: b\r\n c\r\n", "x-r", "a, b c"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpServiceWire, SpaceInQuery_GoesOutAsPercentTwenty) {
    CapturingServer server;
    HttpService service(shortTimeouts());
    HttpService::Request request;
    request.method = "GET";
    // The server's own address ends in /p, so the path becomes /p/a b. Spaces are encoded both in
    // the typed text and in the value that comes from the variable.
    request.url = server.url() + "/a b?q=a b&r={{v}}";
    request.variables = {{"v", "x y"}};
    EXPECT_EQ(service.executeAndWait(request).statusCode, 200);
    const std::string head = server.head();
    EXPECT_TRUE(head.starts_with("GET /p/a%20b?q=a%20b&r=x%20y HTTP/1.1\r\n")) << head;
}

TEST_F(HttpServiceTest, SequentialWaitingSends_ShareOneKeptAliveConnection) {
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(send(get("/json")).statusCode, 200);
    }
    EXPECT_EQ(m_server.requests(), 5);
    // One distinct client port for five requests shows that the connection was reused, not opened
    // anew.
    EXPECT_EQ(m_server.connections(), 1U);
}

// Waiting callers on several threads at once: one sends on its own thread, the others through the
// network thread; each gets its own response.
TEST_F(HttpServiceTest, WaitingSendsFromManyThreads_EachGetTheirOwnResponse) {
    constexpr int kThreads = 6;
    constexpr int kSendsEach = 15;
    // Counted in an atomic and checked after the joins, so the threads share nothing else that
    // they write to.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kSendsEach; ++i) {
                // Thread and round make the path unique, for example /echo/2-7, so a response
                // handed to the wrong caller is noticed.
                const std::string path = "/echo/" + std::to_string(t) + "-" + std::to_string(i);
                const HttpResponse response = m_service.executeAndWait(get(path));
                if (response.statusCode != 200 ||
                    nlohmann::json::parse(response.body.value_or("{}")).value("path", "") != path) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(m_server.requests(), kThreads * kSendsEach);
}

TEST(HttpServiceWire, RequestHead_HasTypedNamesEmptyValuesAndZeroLengthForBodilessPost) {
    CapturingServer server;
    HttpService service(shortTimeouts());
    HttpService::Request request;
    // Given in lower case and with a body type of none, so the head must show POST and no trace of
    // the body except a length of zero.
    request.method = "post";
    request.url = server.url();
    request.headers = {{"X-Case", "v"}, {"X-Empty", ""}};
    request.bodyType = "none";
    request.body = "ignored";
    EXPECT_EQ(service.executeAndWait(request).statusCode, 200);
    const std::string head = server.head();
    EXPECT_TRUE(head.starts_with("POST /p HTTP/1.1\r\n")) << head;
    EXPECT_NE(head.find("\r\nX-Case: v\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nX-Empty:"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nContent-Length: 0\r\n"), std::string::npos) << head;
    // Looks for the lower-case form too, so that a name sent in changed case or sent twice is
    // found.
    EXPECT_EQ(head.find("x-case"), std::string::npos) << head;
    EXPECT_EQ(head.find("Content-Type"), std::string::npos) << head;
    EXPECT_EQ(head.find("Expect"), std::string::npos) << head;
}

TEST(HttpServiceLifetime, DestroyedWithSendsInFlight_CompletesEachWithStatusZero) {
    const SilentListener listener;
    // Declared outside the block, because the service's destructor still runs callbacks that write
    // to them.
    std::atomic<int> failures{0};
    std::atomic<int> calls{0};
    {
        HttpService::Timeouts timeouts;
        HttpService service(timeouts); // 30 s limits: only the destructor can end these sends
        for (int i = 0; i < 5; ++i) {
            HttpService::Request request;
            request.method = "GET";
            request.url = listener.url();
            service.execute(request, [&](HttpResponse response) {
                ++calls;
                if (response.statusCode == 0 && !response.body) {
                    ++failures;
                }
            });
        }
        std::this_thread::sleep_for(100ms); // let some of them connect
    }
    // Read after the service is gone, so each callback must have run by the time its destructor
    // returns, and exactly once.
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(failures, 5);
}

TEST(HttpServiceLifetime, ThrowingCallback_DoesNotStopLaterSends) {
    TestServer server;
    HttpService service(shortTimeouts());
    HttpService::Request request;
    request.method = "GET";
    request.url = server.url("/json");
    std::promise<void> thrown;
    service.execute(request, [&](HttpResponse) {
        // Set before the throw, otherwise the wait below would never end.
        thrown.set_value();
        throw std::runtime_error("caller bug");
    });
    thrown.get_future().wait();
    EXPECT_EQ(service.executeAndWait(request).statusCode, 200);
}

} // namespace
} // namespace vantiro

namespace vantiro {
namespace {

// With 30 s limits only the cancellation can end these sends; the test's own timeout catches a cancel that is lost.
TEST(HttpServiceCancel, CancelledSends_EndAsCancelledWhetherConnectedOrNotYetStarted) {
    const SilentListener listener;
    HttpService service{HttpService::Timeouts{}};
    std::promise<HttpResponse> connected;
    std::promise<HttpResponse> notStarted;
    HttpService::Request request;
    request.method = "GET";
    request.url = listener.url();
    request.cancelFlag = std::make_shared<std::atomic<bool>>(false);
    // The flag identifies the send to cancel, so the caller and the request share one object.
    const auto flag = request.cancelFlag;
    service.execute(request, [&connected](HttpResponse response) { connected.set_value(std::move(response)); });
    std::this_thread::sleep_for(100ms); // let it connect and wait for the head
    service.cancel(flag);

    // A copy with a flag of its own, since the flag of the first send is already cancelled.
    HttpService::Request early = request;
    early.cancelFlag = std::make_shared<std::atomic<bool>>(false);
    // Cancelled before it is handed over: the service has to see this when the send starts, as no
    // later call will tell it.
    service.cancel(early.cancelFlag);
    service.execute(early, [&notStarted](HttpResponse response) { notStarted.set_value(std::move(response)); });

    // Waits for both outcomes in turn. They must look the same, whether the send was already
    // connected or never began.
    for (std::promise<HttpResponse>* promise : {&connected, &notStarted}) {
        const HttpResponse response = promise->get_future().get();
        EXPECT_EQ(response.statusCode, 0);
        ASSERT_TRUE(response.failure.has_value());
        EXPECT_EQ(response.failure->kind, HttpFailure::Kind::Cancelled);
        EXPECT_EQ(response.failure->detail, "the send was cancelled");
    }
}

TEST(HttpServiceCancel, CancellingACompletedSend_ChangesNothingForTheNext) {
    TestServer server;
    HttpService service(shortTimeouts());
    HttpService::Request request;
    request.method = "GET";
    request.url = server.url("/json");
    request.cancelFlag = std::make_shared<std::atomic<bool>>(false);
    EXPECT_EQ(service.executeAndWait(request).statusCode, 200);
    service.cancel(request.cancelFlag);
    // The cancelled flag stays set, so the next send needs a new one; the kept connection and
    // handle must not remember the old cancel.
    request.cancelFlag = std::make_shared<std::atomic<bool>>(false);
    EXPECT_EQ(service.executeAndWait(request).statusCode, 200);
}

} // namespace
} // namespace vantiro

namespace vantiro {
namespace {

// What saving and the size in the status bar rely on: the bytes as sent, the wire size, and the URL that answered.
// Replies written byte for byte, so no server-side compression changes what travels.
TEST_F(HttpServiceTest, ResponseKeepsReceivedBytesSizeAndUrl) {
    // The length is explicit because of the NUL inside. The FF byte makes the decoded text differ
    // from what came in, which is why the raw bytes have to be kept beside it.
    const std::string bytes("ok \xC3\xA9 \xFF end\0!", 13);
    CapturingServer plain("HTTP/1.1 200 OK\r\nContent-Length: 13\r\nConnection: close\r\n\r\n" + bytes);
    auto request = get("/");
    request.url = plain.url();
    const HttpResponse malformed = send(request);
    EXPECT_EQ(malformed.rawBody, bytes);
    EXPECT_EQ(malformed.receivedBytes, 13);
    EXPECT_EQ(malformed.effectiveUrl, plain.url());

    static const unsigned char kGzip[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03,
                                          0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x57, 0x48, 0xaf, 0xca, 0x2c,
                                          0x00, 0x00, 0x19, 0x6a, 0xd2, 0xdf, 0x0a, 0x00, 0x00, 0x00};
    // The declared length has to equal the size of the array, 30 bytes, because the server sends
    // this head exactly as written.
    CapturingServer gzip("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 30\r\nConnection: close\r\n\r\n" +
                         std::string(reinterpret_cast<const char*>(kGzip), sizeof kGzip));
    request.url = gzip.url();
    const HttpResponse compressed = send(request);
    EXPECT_EQ(compressed.body, "hello gzip");
    EXPECT_FALSE(compressed.rawBody.has_value()); // valid text is held once
    EXPECT_EQ(compressed.receivedBytes, 30);      // the gzip bytes, not the 10 decoded ones

    // After a redirect the URL is that of the address that finally answered, not the one
    // requested.
    auto redirected = get("/found");
    redirected.followRedirects = true;
    EXPECT_EQ(send(redirected).effectiveUrl, m_server.url("/json"));
}

} // namespace
} // namespace vantiro
