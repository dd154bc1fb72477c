/*
 * Runs one thread that sleeps until the armed deadline and then calls the expiry callback, at most
 * once per arm. Arm, disarm and the thread share the deadline and flags under one mutex, and
 * disarm reports whether the callback ran.
 */
#include "scripting/script_watchdog.h"

namespace vantiro {

ScriptWatchdog::ScriptWatchdog(std::function<void()> onExpiry)
    : m_onExpiry(std::move(onExpiry)), m_thread([this] { watch(); }) {}

ScriptWatchdog::~ScriptWatchdog() {
    {
        // Set under the lock, so the thread cannot miss it between testing the flag and starting
        // to wait, which would leave the join hanging.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ScriptWatchdog::arm(TimePoint deadline) {
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        m_deadline = deadline;
        m_armed = true;
        m_expired = false;
        wake = deadline < m_wakeAt;
    }
    if (wake) {
        m_changed.notify_all();
    }
}

bool ScriptWatchdog::disarm() {
    const std::lock_guard lock(m_mutex);
    m_armed = false;
    return m_expired;
}

void ScriptWatchdog::watch() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const bool watching = m_armed && !m_expired;
        if (watching && std::chrono::steady_clock::now() >= m_deadline) {
            m_expired = true;
            // Called with the lock held, so a disarm cannot slip between the decision and the interruption.
            m_onExpiry();
            continue;
        }
        // Published before the wait releases the lock, so arm compares its deadline with the real
        // wake time.
        m_wakeAt = watching ? m_deadline : TimePoint::max();
        if (watching) {
            m_changed.wait_until(lock, m_wakeAt);
        } else {
            m_changed.wait(lock);
        }
    }
}

} // namespace vantiro
