/*
 * Runs the HTTP execution holder against a real server on the loopback address, which answers from
 * its own thread. A call to execute() puts the state into loading and returns; the response
 * arrives later through the event loop, so tests pump events until it is there. The tests also
 * cover what happens when the holder is disposed first or when no application context exists.
 */
#include "domain/errors/state_error.h"
#include "holder_test_support.h"
#include "providers/http_execution.h"

#include <QTest>

#include <httplib.h>

#include <chrono>
#include <thread>

namespace vantiro {
namespace {

using test_support::settle;

class HttpExecutionTest : public test_support::HolderTest {
protected:
    void SetUp() override {
        HolderTest::SetUp();
        m_server.Get("/items", [](const httplib::Request&, httplib::Response& response) {
            response.status = 201;
            response.set_content("[1,2]", "application/json");
        });
        // Binding happens on the test thread, before the listener starts, so the free port chosen
        // by the system is known when request() builds its address.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_port, 0);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Without this wait a test could send its request, or TearDown could call stop(), before
        // the server is listening.
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void TearDown() override {
        // The order matters: stop() ends the listening loop, and only then can join() return.
        // Destroying a thread that is still joinable would terminate the process.
        m_server.stop();
        m_thread.join();
        HolderTest::TearDown();
    }

    HttpService::Request request(const char* path) const {
        HttpService::Request r;
        r.method = "get";
        r.url = "http://127.0.0.1:" + std::to_string(m_port) + path;
        r.bodyType = "none";
        return r;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

TEST_F(HttpExecutionTest, Execute_ShowsLoadingThenTheResponseThenCallsBack) {
    auto execution = scope.watch(httpExecutionProvider);
    ASSERT_TRUE(execution->state().hasData());
    EXPECT_EQ(*execution->state().shownValue(), nullptr);

    int completions = 0;
    SharedHttpResponse delivered;
    execution->execute(request("/items"), [&](const SharedHttpResponse& response) {
        ++completions;
        delivered = response;
        EXPECT_EQ(response->statusCode, 201);
        EXPECT_TRUE(execution->state().hasData()) << "the state holds the response before the callback";
    });
    // No event has been processed since execute(), so the state must still be loading however fast
    // the server answers.
    EXPECT_TRUE(execution->state().showsLoading());

    // Processes events until the callback has run, for at most 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }, 10000));
    const auto& response = *execution->state().shownValue();
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->body, "[1,2]");
    EXPECT_EQ(response.get(), delivered.get()) << "the state and the callback share one response";

    // The callback is optional. The server has no handler for this path and answers 404, which
    // counts as data and not as an error.
    execution->execute(request("/missing"));
    EXPECT_TRUE(execution->state().showsLoading());
    // While loading, value() still gives the earlier 201 response.
    EXPECT_EQ((*execution->state().value())->statusCode, 201) << "the previous response stays readable";
    ASSERT_TRUE(QTest::qWaitFor([&] { return execution->state().hasData(); }, 10000));
    EXPECT_EQ((*execution->state().shownValue())->statusCode, 404);
}

TEST_F(HttpExecutionTest, DisposedBeforeTheResponse_DropsItWithoutCallingBack) {
    auto execution = scope.watch(httpExecutionProvider);
    bool called = false;
    execution->execute(request("/items"), [&](const SharedHttpResponse&) { called = true; });
    // Drops the only subscription, which disposes the holder while its request is under way.
    execution.reset();
    // Gives the late response time to arrive, so that a wrong callback would show up in the flag.
    QTest::qWait(300);
    settle();
    EXPECT_FALSE(called);
    EXPECT_TRUE(scope.watch(httpExecutionProvider)->state().hasData()) << "rebuilt empty";
}

TEST_F(HttpExecutionTest, NoContext_ThrowsTheStateErrorAndKeepsTheState) {
    auto execution = scope.watch(httpExecutionProvider);
    AppContext::resetForTesting();
    // The error leaves execute() before the state changes, so the holder does not get stuck in
    // loading.
    EXPECT_THROW(execution->execute(request("/items")), StateError);
    EXPECT_TRUE(execution->state().hasData());
}

} // namespace
} // namespace vantiro
