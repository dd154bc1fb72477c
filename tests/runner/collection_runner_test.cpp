/*
 * Runs collections against an HTTP server on the local machine to check what an observer is told,
 * what the summary keeps and how a cancel ends a run. The server can hold an answer back, which
 * gives the cancel test a request that is surely in flight. The recorder turns the observer's
 * calls into one list of strings, so their order can be compared as a whole.
 */
#include "runner/collection_runner.h"

#include "services/http_service.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vantiro {
namespace {

using namespace std::chrono_literals;

// /fast answers at once; /slow holds its answer until the test lets it go.
class HoldingServer {
public:
    HoldingServer() {
        m_server.Get("/fast", [this](const httplib::Request&, httplib::Response& res) {
            ++m_fast;
            res.set_content("fast body", "text/plain");
        });
        m_server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Counted before the wait, so a test that reads 1 knows the request has reached the
            // server and has no answer yet. The counters are atomic because handlers run on the
            // server's threads.
            ++m_slowInFlight;
            std::unique_lock lock(m_mutex);
            // The predicate covers spurious wakeups and a release that came before the wait; the
            // 30 s limit keeps a failed test from hanging for good.
            m_released.wait_for(lock, 30s, [this] { return m_open; });
            --m_slowInFlight;
            res.set_content("slow body", "text/plain");
        });
        // Binding comes before the thread starts, so the port the system picked is known when
        // items are built.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(1ms);
        }
    }
    ~HoldingServer() {
        {
            // The flag is set under the mutex so that a handler about to wait can't miss it. Held
            // handlers are let go before stop and join, which could otherwise wait for them until
            // the time limit.
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_released.notify_all();
        m_server.stop();
        m_thread.join();
    }
    HoldingServer(const HoldingServer&) = delete;
    HoldingServer& operator=(const HoldingServer&) = delete;

    [[nodiscard]] RunItem item(const std::string& name, const std::string& path) const {
        RunItem item;
        item.requestId = name;
        item.name = name;
        item.request.method = "GET";
        item.request.url = "http://127.0.0.1:" + std::to_string(m_port) + path;
        return item;
    }
    [[nodiscard]] int slowInFlight() const { return m_slowInFlight.load(); }
    [[nodiscard]] int fastAnswered() const { return m_fast.load(); }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_open = false;
    std::atomic<int> m_slowInFlight{0};
    std::atomic<int> m_fast{0};
};

class Recorder final : public RunObserver {
public:
    void responseReceived(const RequestResult& result, const SharedHttpResponse& response) override {
        events.push_back("response " + result.name + ": " + (response && response->body ? *response->body : "-"));
    }
    void requestFinished(const RequestResult& result) override { events.push_back("finished " + result.name); }

    std::vector<std::string> events;
};

TEST(CollectionRunnerTest, Observer_GetsEachWholeResponseJustBeforeItsResult) {
    HoldingServer server;
    RunPlan plan;
    plan.items = {server.item("one", "/fast"), server.item("two", "/fast")};
    HttpService http;
    CollectionRunner runner(http, nullptr);
    Recorder recorder;
    const RunSummary summary = runner.run(plan, RunOptions{}, &recorder);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"response one: fast body", "finished one",
                                                         "response two: fast body", "finished two"}));
    ASSERT_EQ(summary.results.size(), 2U);
    // The run itself keeps the head only, the headers included.
    EXPECT_EQ(summary.results[0].status, 200);
    EXPECT_FALSE(summary.results[0].responseHeaders.empty());
    // "fast body" is 9 bytes long.
    EXPECT_EQ(summary.results[0].responseBytes, 9);
}

// Stop waits for the request in flight; cancel ends it: the request reports the cancellation and nothing after it
// is sent.
TEST(CollectionRunnerTest, Cancel_EndsTheRequestInFlightAndTheRun) {
    HoldingServer server;
    RunPlan plan;
    plan.items = {server.item("held", "/slow"), server.item("after", "/fast")};
    HttpService http;
    CollectionRunner runner(http, nullptr);
    RunSummary summary;
    // run blocks until the run is over, so it needs its own thread for the test to cancel it
    // meanwhile.
    std::thread running([&] { summary = runner.run(plan, RunOptions{}); });
    // Cancelling earlier could end the run before the first request was sent, which is a different
    // case.
    while (server.slowInFlight() == 0) {
        std::this_thread::sleep_for(1ms);
    }
    runner.cancel();
    // The other thread writes summary, so it may be read only after the join.
    running.join();

    ASSERT_EQ(summary.results.size(), 1U);
    // No answer arrived, so there is no HTTP status and the reason is in failure.
    EXPECT_EQ(summary.results[0].status, 0);
    ASSERT_TRUE(summary.results[0].failure.has_value());
    EXPECT_EQ(summary.results[0].failure->kind, HttpFailure::Kind::Cancelled);
    EXPECT_EQ(summary.stoppedBecause, std::optional<std::string>("the run was stopped"));
    EXPECT_FALSE(summary.stopFailed);
    EXPECT_EQ(server.fastAnswered(), 0);
    // The server still holds the request the run gave up on.
    EXPECT_EQ(server.slowInFlight(), 1);
}

} // namespace
} // namespace vantiro
