#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace vantiro {

// Receives the browser's redirect at the end of an OAuth 2.0 authorization on 127.0.0.1 at a
// free port (the native-app practice of RFC 8252). It accepts the first redirect carrying the
// expected `state`, answers every other request with a refusal, and shows the browser a page
// saying what happened.
class LoopbackRedirectListener final {
public:
    struct Outcome {
        std::optional<std::string> code;
        // The authorization server's error (error and error_description), or why nothing came.
        std::string error;
    };

    explicit LoopbackRedirectListener(std::string expectedState);
    ~LoopbackRedirectListener();
    LoopbackRedirectListener(const LoopbackRedirectListener&) = delete;
    LoopbackRedirectListener& operator=(const LoopbackRedirectListener&) = delete;
    LoopbackRedirectListener(LoopbackRedirectListener&&) = delete;
    LoopbackRedirectListener& operator=(LoopbackRedirectListener&&) = delete;

    // Starts listening; false when no port could be opened.
    bool start();
    // "http://127.0.0.1:PORT/callback".
    std::string redirectUri() const;

    // Waits for the redirect, the time-out or cancel(), whichever comes first.
    Outcome wait(std::chrono::milliseconds timeout);
    // Ends a wait from another thread.
    void cancel();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace vantiro
