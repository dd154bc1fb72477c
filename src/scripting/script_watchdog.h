#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vantiro {

// Calls `onExpiry` from its own thread when an armed deadline passes, so a script that never returns can be stopped
// from outside the thread that runs it.
//
// Arming and disarming are called around every script, hundreds of times a second in a collection run, so they only
// wake the watching thread when it would otherwise look too late: while it sleeps towards an earlier deadline (the
// previous script's), a new arm just moves the deadline, and the thread, when it wakes, sleeps on to the new one.
class ScriptWatchdog final {
public:
    explicit ScriptWatchdog(std::function<void()> onExpiry);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;
    ScriptWatchdog(ScriptWatchdog&&) = delete;
    ScriptWatchdog& operator=(ScriptWatchdog&&) = delete;

    void arm(std::chrono::steady_clock::time_point deadline);
    // Returns true when the deadline had passed (and onExpiry ran) before the disarm.
    bool disarm();

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    void watch();

    std::function<void()> m_onExpiry;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    TimePoint m_deadline;
    // When the watching thread looks again by itself; the maximum while it waits for an arm.
    TimePoint m_wakeAt = TimePoint::max();
    bool m_armed = false;
    bool m_expired = false;
    bool m_stopping = false;
    std::thread m_thread; // last, so it starts after everything it reads exists
};

} // namespace vantiro
