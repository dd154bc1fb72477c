#include "scripting/script_runtime.h"

#include "scripting/script_engine.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <exception>

namespace vantiro {

ScriptRuntime::ScriptRuntime(Threading threading, std::chrono::milliseconds timeLimit) {
    if (threading == Threading::ownThread) {
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(QStringLiteral("scripts"));
        m_anchor = std::make_unique<QObject>();
        m_anchor->moveToThread(m_thread.get());
        m_thread->start();
    }
    std::exception_ptr failure;
    onEngineThread([&] {
        try {
            m_engine = std::make_unique<ScriptEngine>(timeLimit);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure) {
        if (m_thread) {
            m_thread->quit();
            m_thread->wait();
        }
        std::rethrow_exception(failure);
    }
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
    onEngineThread([&] { error = m_engine->check(source); });
    return error;
}

std::optional<ScriptError> ScriptRuntime::run(const ScriptSource& source, ScriptRunContext& context) {
    std::optional<ScriptError> error;
    onEngineThread([&] { error = m_engine->run(source, context); });
    return error;
}

void ScriptRuntime::setTimeLimit(std::chrono::milliseconds limit) {
    if (m_engine) {
        m_engine->setTimeLimit(limit);
    }
}

} // namespace vantiro
