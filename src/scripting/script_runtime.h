#pragma once

#include "execution/script_host.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class QObject;
class QThread;

namespace vantiro {

class ScriptEngine;

// The script host of the app and the command line: one JavaScript engine, started once, that runs every script of
// its owner. Scripts run on the engine's thread — either the thread that created the runtime, or, for the app, a
// thread of the runtime's own, so the pipeline can call it from any worker while the user interface stays free.
class ScriptRuntime final : public ScriptHost {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{10000};

    enum class Threading {
        // Scripts run on the creating thread; only that thread may call the runtime.
        callingThread,
        // Scripts run on a thread of the runtime's own; any thread may call it, calls wait their turn.
        ownThread,
    };

    // Starts the engine and loads the libraries. On the calling thread this throws std::runtime_error when they fail
    // to load. With a thread of its own the start (a few hundred milliseconds: chai and the frozen built-ins) runs
    // there and the constructor returns at once, so a send from the interface never waits on it; the first script
    // waits its turn behind the start, and a start that failed is every script's error.
    explicit ScriptRuntime(Threading threading = Threading::callingThread,
                           std::chrono::milliseconds timeLimit = kDefaultTimeLimit);
    ~ScriptRuntime() override;
    ScriptRuntime(const ScriptRuntime&) = delete;
    ScriptRuntime& operator=(const ScriptRuntime&) = delete;
    ScriptRuntime(ScriptRuntime&&) = delete;
    ScriptRuntime& operator=(ScriptRuntime&&) = delete;

    std::optional<ScriptError> check(const ScriptSource& source) override;
    std::optional<ScriptError> run(const ScriptSource& source, ScriptRunContext& context) override;

    // Each script's longest run; applies from the next script on. Any thread.
    void setTimeLimit(std::chrono::milliseconds limit);

private:
    template <class Work> void onEngineThread(Work&& work);
    [[nodiscard]] ScriptError notStarted(const ScriptSource& source) const;

    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_anchor; // lives on the engine thread; calls are queued to it
    std::unique_ptr<ScriptEngine> m_engine;
    std::string m_startFailure; // why the engine did not start; read and written on the engine thread only
};

} // namespace vantiro
