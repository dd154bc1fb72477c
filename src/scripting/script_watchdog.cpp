#include "scripting/script_watchdog.h"

namespace vantiro {

ScriptWatchdog::ScriptWatchdog(std::function<void()> onExpiry)
    : m_onExpiry(std::move(onExpiry)), m_thread([this] { watch(); }) {}

ScriptWatchdog::~ScriptWatchdog() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ScriptWatchdog::arm(std::chrono::steady_clock::time_point deadline) {
    {
        const std::lock_guard lock(m_mutex);
        m_deadline = deadline;
        m_armed = true;
        m_expired = false;
    }
    m_changed.notify_all();
}

bool ScriptWatchdog::disarm() {
    const std::lock_guard lock(m_mutex);
    m_armed = false;
    return m_expired;
}

void ScriptWatchdog::watch() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (!m_armed || m_expired) {
            m_changed.wait(lock);
            continue;
        }
        if (m_changed.wait_until(lock, m_deadline) == std::cv_status::timeout && m_armed &&
            std::chrono::steady_clock::now() >= m_deadline) {
            m_expired = true;
            // Called with the lock held, so a disarm cannot slip between the decision and the interruption.
            m_onExpiry();
        }
    }
}

} // namespace vantiro
