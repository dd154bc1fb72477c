// The script runtime's costs: starting an engine with chai, the polyfills and the API loaded; then one request with a
// 20-line pre-request script and five tests sent 1,000 times through the send pipeline to a loopback server. Prints
// the start time, the script overhead per request (time inside the script host: median and worst), and resident
// memory after 100 and after 1,000 requests with the peak, to show whether it grows.
#include "execution/send_pipeline.h"
#include "scripting/script_runtime.h"

#include <QCoreApplication>

#include <httplib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace vantiro;

// Returns fractional milliseconds because the target representation is double; 1,500,000 ns
// becomes 1.5, where an integer duration would cut it to 1.
double ms(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Resident size is the second field of statm, so the first is read only to get past it. Both
// fields count pages, hence the scaling: with 4,096-byte pages, 2,560 pages give 10,240 KiB. If
// the file cannot be read, the result stays 0.
long residentKiB() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Times every call into the real host.
class TimedHost final : public ScriptHost {
public:
    // Keeps only a reference, so the wrapped host must outlive this object.
    explicit TimedHost(ScriptHost& host) : m_host(host) {}
    std::optional<ScriptError> check(const ScriptSource& source) override {
        const auto start = Clock::now();
        auto error = m_host.check(source);
        spent += Clock::now() - start;
        return error;
    }
    std::optional<ScriptError> run(const ScriptSource& source, ScriptRunContext& context) override {
        const auto start = Clock::now();
        auto error = m_host.run(source, context);
        spent += Clock::now() - start;
        return error;
    }
    // Running total over check and run together. Nothing in the class resets it, so the caller
    // must zero it wherever a new measurement begins.
    Clock::duration spent{};

private:
    ScriptHost& m_host;
};

// Uses values set up in main: the "token" variable comes from the scopes built there, and the
// X-Request-Id header is what the loopback server echoes as "nonce". The request URL has no "?",
// so the script appends a=a&b=b.
const char* kPreRequest = R"js(var stamp = Date.now();
var nonce = Math.floor(Math.random() * 1e9).toString(16);
bru.setVar("nonce", nonce);
req.setHeader("X-Request-Id", "bench-" + nonce);
req.setHeader("X-Stamp", String(stamp));
var body = req.getBody() || {};
body.sentAt = new Date(stamp).toISOString();
body.tags = ["a", "b", "c"].map(function (t) { return t.toUpperCase(); });
req.setBody(body);
var token = bru.getEnvVar("token");
if (token) {
  req.setHeader("Authorization", "Bearer " + token);
}
var page = parseInt(bru.getVar("page") || "0", 10) + 1;
bru.setVar("page", page);
var query = Object.keys({a: 1, b: 2}).map(function (k) { return k + "=" + k; }).join("&");
if (req.getUrl().indexOf("?") === -1) {
  req.setUrl(req.getUrl() + "?" + query);
}
console.log("sending", req.getMethod(), req.getUrl());
)js";

// Checks the loopback server's reply: status 200, a JSON content type, an id and the echoed nonce.
// The total printed at the end multiplies by a literal 5, so adding or removing a test here means
// changing that too.
const char* kTests = R"js(test("status is 200", function () { expect(res.status).to.equal(200); });
test("is JSON", function () { expect(res.getHeader("content-type")).to.contain("json"); });
test("has an id", function () { expect(res.body).to.have.property("id"); });
test("echoes the nonce", function () { expect(res.body.nonce).to.be.a("string"); });
test("fast enough", function () { expect(res.responseTime).to.be.below(5000); });
)js";

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);

    std::vector<double> starts;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        ScriptRuntime probe;
        // The elapsed time is taken before probe goes out of scope, so tearing the engine down is
        // not counted.
        starts.push_back(ms(Clock::now() - start));
    }
    // With five sorted samples, index 2 is the median, 0 the best and 4 the worst.
    std::sort(starts.begin(), starts.end());
    std::printf("engine start with libraries: median %.1f ms, best %.1f ms, worst %.1f ms\n", starts[2], starts[0],
                starts[4]);

    httplib::Server server;
    server.Post("/items", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("{\"id\":1,\"nonce\":\"" + req.get_header_value("X-Request-Id") + "\"}", "application/json");
    });
    // Binding happens before the listener thread starts, so the chosen port is known when the
    // request URLs are built.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&server] { server.listen_after_bind(); });
    // The first request must not go out before the server is accepting, so wait for the listener
    // thread to get there.
    while (!server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // One runtime serves all requests, which keeps engine start out of the overhead and lets
    // memory growth show. Declaration order matters: the host refers to the runtime and the
    // pipeline points at the host, and they are destroyed in reverse.
    ScriptRuntime runtime;
    TimedHost host(runtime);
    HttpService http;
    SendPipeline pipeline(http, &host);
    RuntimeVariables runtimeValues;
    constexpr int kRequests = 1000;
    std::vector<double> overhead;
    long residentAt100 = 0;
    int failedTests = 0;
    for (int i = 0; i < kRequests; ++i) {
        // Built anew on each pass because run() takes the plan by move.
        SendPlan plan;
        plan.requestName = "Create item";
        plan.request.method = "POST";
        plan.request.url = "http://127.0.0.1:" + std::to_string(port) + "/items";
        plan.request.body = R"({"name":"widget"})";
        plan.request.bodyType = "json";
        plan.preRequest = {ScriptSource{"request Create item", kPreRequest}};
        plan.tests = {ScriptSource{"request Create item", kTests}};
        VariableScopes scopes(runtimeValues, "Bench", {{"token", "t0k3n"}}, {});
        // Zeroed per request, so the value read after run() covers the script calls of this
        // request alone, without the HTTP exchange.
        host.spent = {};
        const SendOutcome outcome = pipeline.run(std::move(plan), scopes);
        overhead.push_back(ms(host.spent));
        failedTests += static_cast<int>(outcome.report.tests.size()) - outcome.report.passedTests();
        // i counts from 0, so 99 marks the end of the hundredth request.
        if (i == 99) {
            residentAt100 = residentKiB();
        }
    }
    const long residentAtEnd = residentKiB();
    // Stopping makes listen_after_bind return; only then can join finish. Destroying a thread that
    // is still joinable would terminate the program.
    server.stop();
    listener.join();

    // Sorts a copy because overhead must stay in request order: its front is reported as the first
    // request.
    std::vector<double> sorted = overhead;
    std::sort(sorted.begin(), sorted.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // With 1,000 samples the median is read at index 500 and p99 at index 990.
    std::printf("script overhead per request over %d requests: median %.3f ms, p99 %.3f ms, worst %.3f ms "
                "(first request %.3f ms)\n",
                kRequests, sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100], sorted.back(), overhead.front());
    std::printf("failed tests: %d of %d\n", failedTests, kRequests * 5);
    std::printf("resident memory: %ld KiB after 100 requests, %ld KiB after %d; peak %ld KiB\n", residentAt100,
                residentAtEnd, kRequests, usage.ru_maxrss);
    return failedTests == 0 ? 0 : 1;
}
