#pragma once

#include "execution/script_host.h"
#include "execution/variable_scopes.h"
#include "runner/run_plan.h"
#include "runner/run_result.h"
#include "services/cookie_jar.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantiro {

class HttpService;
class HistoryWriter;

// Where a run's sends are recorded in their requests' history.
struct RunHistory {
    HistoryWriter* writer = nullptr;
    std::string workspaceId;
    // Values masked in the records: the secret variables the run sees.
    std::vector<std::string> secrets;
    int keepPerRequest = 0;
};

// Hears a run as it goes, on the thread that runs it.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void iterationStarted(int /*index*/, int /*count*/) {}
    virtual void requestStarted(const RunItem& /*item*/, int /*iteration*/) {}
    virtual void requestFinished(const RequestResult& /*result*/) {}
    // The whole response of the request just finished, body included (the run's results keep only its head), handed
    // over just before requestFinished for an observer that shows it.
    virtual void responseReceived(const RequestResult& /*result*/, const SharedHttpResponse& /*response*/) {}

protected:
    RunObserver() = default;
    RunObserver(const RunObserver&) = default;
    RunObserver& operator=(const RunObserver&) = default;
};

struct RunOptions {
    // Runs of the whole plan; 0 means one per data row, or one without data.
    int iterations = 0;
    // One set of variables per iteration; with more iterations than rows the rows are used again in turn.
    std::vector<VariableScopes::Values> data;
    // Stops after the first request that fails or has a failing test.
    bool bail = false;
    std::chrono::milliseconds delay{0};
    bool verifyTls = true;
    // The environment the run reads and writes (in memory); without a name an unnamed, empty one.
    std::optional<std::string> environmentName;
    VariableScopes::Values environment;
    // The workspace's global variables, below the collection's (in memory, like the environment).
    VariableScopes::Values globals;
    // Runtime values at the start, over every other scope (scripts may still change them).
    VariableScopes::Values variables;
    // The cookies the run's requests carry and keep; without one the run starts a jar of its own, empty, as other
    // runners do (a login's session cookie goes with the requests after it, and no further).
    std::shared_ptr<CookieJar> cookieJar;
    // Records each send of a stored request in its history, marked as the runner's; none records nothing.
    std::optional<RunHistory> history;
    // The jump guard: an iteration that sends more requests than this was sent round in a loop by setNextRequest.
    int maxRequestsPerIteration = 1000;
};

// Runs a collection's requests through the send pipeline: each iteration goes through the plan in order, or where
// a script's setNextRequest sends it (no name ends the iteration). Requests share the HTTP service's connections;
// scripts share one engine, each request with variable scopes of its own. Environment, collection and global values that
// scripts write carry over to the next requests of the run and are not stored.
class CollectionRunner final {
public:
    // Without a script host, scripts are not run.
    CollectionRunner(HttpService& http, ScriptHost* scripts);

    RunSummary run(const RunPlan& plan, const RunOptions& options, RunObserver* observer = nullptr);
    // From any thread: the run ends once the request in flight is done.
    void stop() { m_stop.store(true); }
    // From any thread: the run ends now; the request in flight is cancelled (its result says so).
    void cancel();

private:
    HttpService& m_http;
    ScriptHost* m_scripts;
    std::atomic<bool> m_stop{false};
    // Carried by every request of the run, so cancel() reaches the one in flight.
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
};

} // namespace vantiro
