#include "scripting/script_runtime.h"

#include "scripting/script_engine.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <exception>
#include <stdexcept>

namespace vantiro {

ScriptRuntime::ScriptRuntime(Threading threading, std::chrono::milliseconds timeLimit) {
    if (threading == Threading::callingThread) {
        m_engine = std::make_unique<ScriptEngine>(timeLimit);
        return;
    }
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("scripts"));
    m_anchor = std::make_unique<QObject>();
    m_anchor->moveToThread(m_thread.get());
    m_thread->start();
    // Queued first, so every call made afterwards (blocking queued on the same anchor) runs after it.
    QMetaObject::invokeMethod(
        m_anchor.get(),
        [this, timeLimit] {
            try {
                m_engine = std::make_unique<ScriptEngine>(timeLimit);
            } catch (const std::exception& error) {
                m_startFailure = error.what();
            } catch (...) {
                m_startFailure = "unknown error";
            }
        },
        Qt::QueuedConnection);
}

ScriptRuntime::~ScriptRuntime() {
    // The engine goes on the thread it was made on; the anchor comes back so it is destroyed where it lives.
    onEngineThread([this] {
        m_engine.reset();
        if (m_anchor && m_thread) {
            m_anchor->moveToThread(m_thread->thread());
        }
    });
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
    }
}

template <class Work> void ScriptRuntime::onEngineThread(Work&& work) {
    if (!m_thread || QThread::currentThread() == m_thread.get()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(m_anchor.get(), std::forward<Work>(work), Qt::BlockingQueuedConnection);
}

std::optional<ScriptError> ScriptRuntime::check(const ScriptSource& source) {
    std::optional<ScriptError> error;
    onEngineThread([&] { error = m_engine ? m_engine->check(source) : notStarted(source); });
    return error;
}

std::optional<ScriptError> ScriptRuntime::run(const ScriptSource& source, ScriptRunContext& context) {
    std::optional<ScriptError> error;
    onEngineThread([&] { error = m_engine ? m_engine->run(source, context) : notStarted(source); });
    return error;
}

ScriptError ScriptRuntime::notStarted(const ScriptSource& source) const {
    return ScriptError{source.name, "The script runtime did not start: " + m_startFailure, std::nullopt, std::nullopt};
}

void ScriptRuntime::setTimeLimit(std::chrono::milliseconds limit) {
    if (!m_thread) {
        m_engine->setTimeLimit(limit);
        return;
    }
    // Queued behind the start and any script in flight; the caller does not wait for either.
    QMetaObject::invokeMethod(
        m_anchor.get(),
        [this, limit] {
            if (m_engine) {
                m_engine->setTimeLimit(limit);
            }
        },
        Qt::QueuedConnection);
}

} // namespace vantiro
