#pragma once

#include "runner/collection_runner.h"

#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QObject;
class QThread;

namespace vantiro {

/// What a run tells the screen that started it, on the screen's thread.
struct RunEvents {
    std::function<void(int index, int count)> iterationStarted;
    std::function<void(const RequestResult& result, const SharedHttpResponse& response)> requestFinished;
    /// Once, last; also when the run could not start (its summary then says why, as a failed stop).
    std::function<void(const RunSummary& summary)> finished;
};

/// One collection run on a thread of its own, with an HTTP service and a script engine of its own, so nothing it
/// holds belongs to a screen or to the application's context: a screen may go while its run still ends. Events
/// reach the receiver through its event queue, and stop once it detaches. The threads of every run are waited for
/// before the application object goes.
class RunSession final : public std::enable_shared_from_this<RunSession> {
public:
    /// Starts the run at once. `receiver` (a UI object) must call detach() before it is destroyed.
    [[nodiscard]] static std::shared_ptr<RunSession> start(RunPlan plan, RunOptions options, QObject* receiver,
                                                           RunEvents events);
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;
    RunSession(RunSession&&) = delete;
    RunSession& operator=(RunSession&&) = delete;

    /// The run ends once the request in flight is done.
    void stop();
    /// The run ends now: the request in flight is cancelled.
    void cancel();
    /// No event reaches the receiver after this returns.
    void detach();
    [[nodiscard]] bool isRunning() const { return m_running.load(); }

    /// Waits until the thread of every run has ended (the application's end, and tests).
    static void waitForAll();
    /// Runs whose thread has not ended yet.
    [[nodiscard]] static int liveCount();

private:
    class Observer;

    RunSession(RunPlan plan, RunOptions options, QObject* receiver, RunEvents events);
    void run();
    void post(std::function<void(const RunEvents&)> event);

    RunPlan m_plan;
    RunOptions m_options;
    // The workspace's network settings when the run started (those of the app's HTTP service).
    std::shared_ptr<const NetworkSettings> m_network;
    const RunEvents m_events;
    std::atomic<bool> m_running{true};

    // Guards the receiver and the runner: a screen detaches or stops from its thread while the run reads them.
    std::mutex m_mutex;
    QObject* m_receiver = nullptr;
    CollectionRunner* m_runner = nullptr;
    bool m_stopAsked = false;
    bool m_cancelAsked = false;
};

} // namespace vantiro
