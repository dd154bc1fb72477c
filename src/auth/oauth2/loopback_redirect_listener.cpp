/*
 * Runs a small HTTP server on a thread of its own and passes one browser answer to the caller that
 * waits for it. start() registers the handler, binds a port and launches the thread; only then
 * does redirectUri() hold a usable port. The handler stores the outcome under the mutex and wakes
 * wait(), while cancel() wakes it with a flag instead. The destructor stops the server and joins
 * the thread.
 */
#include "auth/oauth2/loopback_redirect_listener.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vantiro {
namespace {

// Used for both the route and redirectUri(), which have to agree or the browser would land on the
// 404 page.
constexpr const char* kPath = "/callback";

std::string page(const std::string& title, const std::string& text) {
    // Only fixed texts go into the page, so nothing from the request is reflected into HTML.
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body style=\"font-family:sans-serif;margin:3em\"><h1>" + title + "</h1><p>" + text +
           "</p></body></html>";
}

} // namespace

// Shared between the owner's threads and the server's. The mutex guards outcome and cancelled;
// listenEnded is atomic because start() polls it without the lock. The port is written before the
// thread starts.
struct LoopbackRedirectListener::State {
    std::string expectedState;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Outcome> outcome;
    bool cancelled = false;
    std::atomic<bool> listenEnded = false;
};

LoopbackRedirectListener::LoopbackRedirectListener(std::string expectedState) : m_state(std::make_unique<State>()) {
    m_state->expectedState = std::move(expectedState);
}

// The thread and the handler hold references to State, so the join has to finish before State is
// destroyed. The thread is not joinable if start() was not called or could not bind.
LoopbackRedirectListener::~LoopbackRedirectListener() {
    m_state->server.stop();
    if (m_state->thread.joinable()) {
        m_state->thread.join();
    }
}

bool LoopbackRedirectListener::start() {
    State& state = *m_state;
    state.server.Get(kPath, [&state](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(state.mutex);
        // A request with a wrong or missing state is refused without ending the wait, even if it
        // carries an error, so a stray request cannot abort the login.
        const bool stateMatches = request.has_param("state") && request.get_param_value("state") == state.expectedState;
        if (state.outcome || state.cancelled || !stateMatches) {
            response.status = 400;
            response.set_content(page("Request refused", "This address does not expect this request. "
                                                         "Return to Vantiro."),
                                 "text/html; charset=utf-8");
            return;
        }
        Outcome outcome;
        // An empty code counts as no code. With error=access_denied and error_description=Denied,
        // the outcome reads "The authorization server answered: access_denied: Denied".
        if (request.has_param("code") && !request.get_param_value("code").empty()) {
            outcome.code = request.get_param_value("code");
            response.set_content(page("Authorization complete", "Vantiro received the authorization. "
                                                                "You can close this window and return to Vantiro."),
                                 "text/html; charset=utf-8");
        } else {
            outcome.error = "The authorization server answered: " +
                            (request.has_param("error") ? request.get_param_value("error") : std::string("no code"));
            if (request.has_param("error_description")) {
                outcome.error += ": " + request.get_param_value("error_description");
            }
            response.set_content(page("Authorization failed", "The authorization did not succeed. "
                                                              "Return to Vantiro to see why."),
                                 "text/html; charset=utf-8");
        }
        state.outcome = std::move(outcome);
        state.changed.notify_all();
    });
    state.server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // The check for 404 leaves the refusal page that the handler sends with status 400
        // untouched.
        if (response.status == 404) {
            response.set_content(page("Not found", "Nothing is here."), "text/html; charset=utf-8");
        }
    });
    // Binding happens here, not on the thread, so the port is known when start() returns.
    state.port = state.server.bind_to_any_port("127.0.0.1");
    if (state.port <= 0) {
        return false;
    }
    state.thread = std::thread([&state] {
        state.server.listen_after_bind();
        state.listenEnded = true;
    });
    // The server ignores a stop that comes before it runs, and would then listen for ever: a listener given up at
    // once (a cancel right after the start) must not outlive its owner. So the start returns once it listens, or
    // once listening has failed.
    while (!state.server.is_running() && !state.listenEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return state.server.is_running();
}

std::string LoopbackRedirectListener::redirectUri() const {
    return "http://127.0.0.1:" + std::to_string(m_state->port) + kPath;
}

LoopbackRedirectListener::Outcome LoopbackRedirectListener::wait(std::chrono::milliseconds timeout) {
    State& state = *m_state;
    std::unique_lock lock(state.mutex);
    // The condition is tested before sleeping, so a redirect or cancel that came before this call
    // is not missed. The result is false only when time ran out with neither.
    const bool done = state.changed.wait_for(lock, timeout, [&state] { return state.outcome || state.cancelled; });
    // Checked before the cancel flag: an answer already received wins over a later cancel().
    if (state.outcome) {
        return *state.outcome;
    }
    // Nothing more is accepted once the wait has ended.
    state.cancelled = true;
    return Outcome{std::nullopt, done ? "The authorization was cancelled"
                                      : "No answer came from the browser in time; the authorization was abandoned"};
}

// The flag stays set, so a wait() begun afterwards returns at once and later redirects are
// refused.
void LoopbackRedirectListener::cancel() {
    std::lock_guard lock(m_state->mutex);
    m_state->cancelled = true;
    m_state->changed.notify_all();
}

} // namespace vantiro
