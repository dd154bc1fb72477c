/*
 * Runs a plan's requests one after another on the calling thread, iteration by iteration, and
 * gathers a result for each into a summary. Each request gets fresh variable scopes built from the
 * run's own copies of the environment, collection and global values; the changes its scripts made
 * are then written back to those copies, so the next request sees them. Runtime variables, cookies
 * and auth tokens are likewise shared by the whole run. Another thread can end the run through the
 * atomic flags, which the loop checks between requests.
 */
#include "runner/collection_runner.h"

#include "auth/oauth2/oauth2_client.h"
#include "core/utils/variable_resolver.h"
#include "execution/runtime_variables.h"
#include "execution/send_history.h"
#include "execution/send_pipeline.h"
#include "runner/run_token_store.h"
#include "services/http_service.h"

#include <thread>

namespace vantiro {
namespace {

using Clock = std::chrono::steady_clock;

// Replays the changes in order, so the last write to a key wins. A change without a value removes
// the key, and any scope other than environment or collection lands in the globals.
void applyChanges(const std::vector<VariableChange>& changes, VariableScopes::Values& environment,
                  VariableScopes::Values& collection, VariableScopes::Values& globals) {
    for (const VariableChange& change : changes) {
        VariableScopes::Values& values = change.scope == VariableScope::environment  ? environment
                                         : change.scope == VariableScope::collection ? collection
                                                                                     : globals;
        if (change.value) {
            values[change.key] = *change.value;
        } else {
            values.erase(change.key);
        }
    }
}

// Moves the tests, console, warnings and script errors out of the outcome, so anything else that
// needs them must run first. The response is only read, which leaves its body for the observer.
RequestResult resultOf(const RunItem& item, std::size_t index, int iteration, SendOutcome& outcome,
                       const VariableScopes::Values& variables) {
    RequestResult result;
    result.iteration = iteration;
    result.item = index;
    result.name = item.name;
    result.folderNames = item.folderNames;
    result.method = outcome.request.method;
    // Resolved with the variables as they stand after the send, so the result shows an address
    // with its placeholders filled in.
    result.url = VariableResolver::resolve(outcome.request.url, variables);
    result.status = outcome.response.statusCode;
    result.responseHeaders = outcome.response.headers;
    result.durationMs = outcome.response.durationMs;
    result.responseBytes = outcome.response.body ? static_cast<int64_t>(outcome.response.body->size()) : 0;
    result.failure = outcome.response.failure;
    result.tests = std::move(outcome.report.tests);
    result.console = std::move(outcome.report.console);
    result.warnings = std::move(outcome.warnings);
    result.scriptErrors = std::move(outcome.errors);
    result.variableChanges = outcome.changes;
    return result;
}

} // namespace

CollectionRunner::CollectionRunner(HttpService& http, ScriptHost* scripts) : m_http(http), m_scripts(scripts) {}

void CollectionRunner::cancel() {
    // Set before the cancel, so that once the request in flight returns, the loop already finds
    // the stop and starts no other.
    m_stop.store(true);
    m_http.cancel(m_cancelled);
}

RunSummary CollectionRunner::run(const RunPlan& plan, const RunOptions& options, RunObserver* observer) {
    const auto started = Clock::now();
    RunSummary summary;
    summary.startedAt = std::chrono::system_clock::now();
    summary.collectionName = plan.collectionName;
    const int rows = static_cast<int>(options.data.size());
    // An explicit count wins. Otherwise three data rows give three iterations, and no rows give
    // one.
    const int iterations = options.iterations > 0 ? options.iterations : std::max(rows, 1);
    summary.iterations = iterations;

    RuntimeVariables runtime;
    for (const auto& [key, value] : options.variables) {
        runtime.set(key, value);
    }
    VariableScopes::Values environment = options.environment;
    // Scripts may write environment values even when the run was given no environment: they then live in an
    // unnamed one for the rest of the run, as other runners keep them.
    const std::optional<std::string> environmentName = options.environmentName.value_or(std::string());
    VariableScopes::Values collection = plan.collectionVariables;
    VariableScopes::Values globals = options.globals;
    // A jar passed in is used directly, so cookies set during the run stay in it afterwards; a new
    // one goes away with the run.
    const std::shared_ptr<CookieJar> cookies = options.cookieJar ? options.cookieJar : std::make_shared<CookieJar>();
    RunTokenStore tokens;
    OAuth2Client oauth(m_http);
    SendPipeline pipeline(m_http, m_scripts);
    // The auth step is installed once for the whole run but needs the auth of the request being
    // sent. It reads it through this pointer, which must therefore be set before each
    // pipeline.run.
    const RunItem* current = nullptr;
    pipeline.setAuthStep([&current, &tokens, &oauth](HttpService::Request& request, const VariableScopes&) {
        return RequestAuthorizer::authorize(request, current->auth, tokens, oauth);
    });

    bool first = true;
    // Waits between requests, across iterations too. The first call only clears the flag, so the
    // run starts without a delay.
    const auto pause = [&] {
        if (first || options.delay.count() <= 0) {
            first = false;
            return;
        }
        const auto until = Clock::now() + options.delay;
        while (!m_stop.load() && Clock::now() < until) {
            // Sleeps at most 20 ms at a time, so a stop cuts a long delay short.
            std::this_thread::sleep_for(std::min<Clock::duration>(until - Clock::now(), std::chrono::milliseconds(20)));
        }
    };

    bool ended = false;
    for (int iteration = 0; iteration < iterations && !ended; ++iteration) {
        if (observer != nullptr) {
            observer->iterationStarted(iteration, iterations);
        }
        VariableScopes::Iteration position{iteration, iterations, {}};
        if (rows > 0) {
            // With three rows and five iterations the rows used are 0, 1, 2, 0, 1.
            position.data = options.data[static_cast<std::size_t>(iteration % rows)];
        }
        int sent = 0;
        std::size_t next = 0;
        while (next < plan.items.size()) {
            if (m_stop.load()) {
                summary.stoppedBecause = "the run was stopped";
                ended = true;
                break;
            }
            // Tested before sending, so with a limit of 1000 the iteration sends 1000 requests and
            // stops when it would send another. The count starts again with each iteration.
            if (sent >= options.maxRequestsPerIteration) {
                summary.stoppedBecause = "setNextRequest kept the run going round: " + std::to_string(sent) +
                                         " requests in iteration " + std::to_string(iteration + 1) +
                                         " without reaching its end (the limit is " +
                                         std::to_string(options.maxRequestsPerIteration) + ")";
                summary.stopFailed = true;
                ended = true;
                break;
            }
            pause();
            const std::size_t index = next;
            const RunItem& item = plan.items[index];
            current = &item;
            if (observer != nullptr) {
                observer->requestStarted(item, iteration);
            }
            // Built anew for each request from the current values; only runtime is one object for
            // the whole run.
            VariableScopes scopes(runtime, environmentName, environment, collection, globals);
            scopes.setIteration(position);
            SendPlan send{item.name, item.request, item.preRequest, item.postResponse, item.tests, item.requestId};
            send.request.verifyTls = options.verifyTls;
            send.request.cancelFlag = m_cancelled;
            send.request.cookieJar = cookies;
            SendOutcome outcome = pipeline.run(std::move(send), scopes);
            ++sent;
            // Recorded before resultOf, which empties parts of the outcome.
            if (options.history && options.history->writer != nullptr) {
                send_history::record(*options.history->writer,
                                     {item.requestId, std::nullopt, options.history->workspaceId, true}, outcome,
                                     scopes.resolved(), options.history->secrets, options.history->keepPerRequest);
            }
            applyChanges(outcome.changes, environment, collection, globals);
            // Two optionals deep: an empty outer one means no jump was asked for, an empty inner
            // one ends the iteration, and a name inside picks the next request.
            const auto jump = outcome.report.nextRequest;
            RequestResult result = resultOf(item, index, iteration, outcome, scopes.resolved());

            next = index + 1;
            bool endIteration = false;
            if (jump) {
                if (!*jump) {
                    endIteration = true;
                } else if (const int target = plan.indexOf(**jump); target >= 0) {
                    // A jump may go backwards as well as forwards; the request limit above keeps a
                    // loop from running on without end.
                    next = static_cast<std::size_t>(target);
                } else {
                    // The request itself was sent, so the error is added to its result before the
                    // observer and the summary receive it.
                    result.runError = "setNextRequest(\"" + **jump + "\"): no request of that name in this run";
                    endIteration = true;
                }
            }
            const bool failed = result.failed();
            if (observer != nullptr) {
                // The response is moved out here, so nothing after this line may read it from the
                // outcome.
                observer->responseReceived(result, std::make_shared<const HttpResponse>(std::move(outcome.response)));
                observer->requestFinished(result);
            }
            summary.results.push_back(std::move(result));
            // The result is already in the summary at this point, so the failure that stopped the
            // run is counted.
            if (failed && options.bail) {
                summary.stoppedBecause = "stopped at the first failure (bail)";
                ended = true;
                break;
            }
            if (endIteration) {
                // Leaves only this iteration; the outer loop goes on with the next one, since
                // ended is still false.
                break;
            }
        }
    }
    summary.durationMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    return summary;
}

} // namespace vantiro
