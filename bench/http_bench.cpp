// Sending: HttpService against the floor of a bare libcurl easy-handle loop, both talking to the
// same in-process keep-alive server; and many sends in flight at once.
#include "services/http_service.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Times GETs against a server inside the same process, so no real network enters the figures. The
// server is created on first use and shared by the three benchmarks, while each benchmark builds
// its own client. Two of them send 2000 GETs one after another for the same 1 KB body, one through
// the service and one through a bare libcurl handle, so the gap between them is what the service
// adds. The third starts 500 sends without waiting in between and then blocks until a counter,
// guarded by a mutex, says every callback has run.
constexpr int kSequentialGets = 2000;
constexpr int kConcurrentSends = 500;

class BenchServer {
public:
    // Routes and limits are set before the listening thread starts, and the constructor returns
    // only once the server reports that it is running, so a caller can send as soon as it has a
    // url().
    BenchServer() : m_body(1024, 'x') {
        m_server.set_tcp_nodelay(true); // no Nagle pause between the head and the body
        // One million requests per connection is 500 iterations of 2000, so the request limit does
        // not force a reconnect into the timed loop.
        m_server.set_keep_alive_max_count(1000000);
        m_server.set_keep_alive_timeout(30);
        m_server.new_task_queue = [] { return new httplib::ThreadPool(16); };
        // octet-stream: not compressed, so both clients move the same 1 KB.
        m_server.Get("/kb", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_body, "application/octet-stream");
        });
        // The number in the path comes back in the body, so /item/42 answers "item 42" and the
        // concurrent benchmark can tell whether a callback got its own response.
        m_server.Get(R"(/item/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("item " + std::string(req.matches[1]), "application/octet-stream");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(1ms);
        }
    }
    ~BenchServer() {
        // stop() makes listen_after_bind() return; without it the join would wait forever.
        m_server.stop();
        m_thread.join();
    }
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    httplib::Server m_server;
    std::string m_body;
    int m_port = 0;
    std::thread m_thread;
};

BenchServer& server() {
    static BenchServer instance;
    return instance;
}

void BM_HttpService_SequentialGets(benchmark::State& state) {
    vantiro::HttpService service;
    vantiro::HttpService::Request request;
    request.method = "GET";
    request.url = server().url("/kb");
    request.bodyType = "none";
    for (auto _ : state) {
        for (int i = 0; i < kSequentialGets; ++i) {
            const auto response = service.executeAndWait(request);
            if (response.statusCode != 200 || response.body->size() != 1024) {
                state.SkipWithError("unexpected response");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kSequentialGets);
}

// libcurl aborts the transfer when the returned count differs from size * count, so the full count
// is reported.
size_t appendTo(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The floor: one reused easy handle (so one kept-alive connection), same request, no threads.
void BM_CurlEasy_SequentialGets(benchmark::State& state) {
    CURL* easy = curl_easy_init();
    const std::string url = server().url("/kb");
    std::string body;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendTo);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    for (auto _ : state) {
        for (int i = 0; i < kSequentialGets; ++i) {
            // The write callback only appends: without this, the second GET would end with 2048
            // bytes and fail the size check.
            body.clear();
            long status = 0;
            if (curl_easy_perform(easy) != CURLE_OK ||
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200 ||
                body.size() != 1024) {
                state.SkipWithError("unexpected response");
                curl_easy_cleanup(easy);
                return;
            }
        }
    }
    curl_easy_cleanup(easy);
    state.SetItemsProcessed(state.iterations() * kSequentialGets);
}

void BM_HttpService_ConcurrentSends(benchmark::State& state) {
    vantiro::HttpService service;
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable allDone;
        int done = 0;
        int wrong = 0;
        for (int i = 0; i < kConcurrentSends; ++i) {
            vantiro::HttpService::Request request;
            request.method = "GET";
            request.url = server().url("/item/" + std::to_string(i));
            request.bodyType = "none";
            // The callback refers to this iteration's mutex, counters and condition variable, so
            // the iteration must not end before the last callback. The index is copied, because
            // the loop has usually moved on by then.
            service.execute(request, [&, i](vantiro::HttpResponse response) {
                const std::lock_guard lock(mutex);
                if (response.statusCode != 200 || response.body != "item " + std::to_string(i)) {
                    ++wrong;
                }
                // Notified with the lock still held, so the waiter cannot return and destroy the
                // condition variable during the call.
                if (++done == kConcurrentSends) {
                    allDone.notify_one();
                }
            });
        }
        std::unique_lock lock(mutex);
        allDone.wait(lock, [&] { return done == kConcurrentSends; });
        if (wrong != 0) {
            state.SkipWithError("some sends completed with a wrong result");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kConcurrentSends);
}

BENCHMARK(BM_CurlEasy_SequentialGets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HttpService_SequentialGets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HttpService_ConcurrentSends)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
