#include "features/runner/run_session.h"

#include "core/di/app_context.h"
#include "scripting/script_runtime.h"
#include "services/http_service.h"

#include <QCoreApplication>
#include <QThread>

#include <vector>

namespace vantiro {

namespace {

// Owns the threads of the runs, as a child of the application object: each thread deletes itself once it ends,
// and whatever still runs when the application goes is cancelled and waited for first.
class RunThreads final : public QObject {
public:
    explicit RunThreads(QObject* parent) : QObject(parent) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { cancelAndWait(); });
    }
    ~RunThreads() override { cancelAndWait(); }
    RunThreads(const RunThreads&) = delete;
    RunThreads& operator=(const RunThreads&) = delete;

    static RunThreads& instance() {
        static QPointer<RunThreads> threads;
        if (threads.isNull()) {
            threads = new RunThreads(QCoreApplication::instance());
        }
        return *threads;
    }

    void adopt(QThread* thread, const std::shared_ptr<RunSession>& session) {
        thread->setParent(this);
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        std::erase_if(m_sessions, [](const std::weak_ptr<RunSession>& s) { return s.expired(); });
        m_sessions.push_back(session);
    }

    void wait() {
        for (QThread* thread : findChildren<QThread*>(Qt::FindDirectChildrenOnly)) {
            thread->wait();
        }
        std::erase_if(m_sessions, [](const std::weak_ptr<RunSession>& s) { return s.expired(); });
    }

    int live() const {
        int count = 0;
        for (const QThread* thread : findChildren<QThread*>(Qt::FindDirectChildrenOnly)) {
            count += thread->isFinished() ? 0 : 1;
        }
        return count;
    }

private:
    void cancelAndWait() {
        for (const std::weak_ptr<RunSession>& each : m_sessions) {
            if (const std::shared_ptr<RunSession> session = each.lock()) {
                session->cancel();
            }
        }
        wait();
    }

    std::vector<std::weak_ptr<RunSession>> m_sessions;
};

} // namespace

// Hears the runner on the run's thread and passes each event on to the receiver's queue.
class RunSession::Observer final : public RunObserver {
public:
    explicit Observer(RunSession& session) : m_session(session) {}

    void iterationStarted(int index, int count) override {
        m_session.post([index, count](const RunEvents& events) {
            if (events.iterationStarted) {
                events.iterationStarted(index, count);
            }
        });
    }

    void responseReceived(const RequestResult& /*result*/, const SharedHttpResponse& response) override {
        m_response = response;
    }

    void requestFinished(const RequestResult& result) override {
        m_session.post([result, response = std::move(m_response)](const RunEvents& events) {
            if (events.requestFinished) {
                events.requestFinished(result, response);
            }
        });
        m_response.reset();
    }

private:
    RunSession& m_session;
    SharedHttpResponse m_response;
};

RunSession::RunSession(RunPlan plan, RunOptions options, QObject* receiver, RunEvents events)
    : m_plan(std::move(plan)), m_options(std::move(options)), m_events(std::move(events)), m_receiver(receiver) {}

RunSession::~RunSession() = default;

std::shared_ptr<RunSession> RunSession::start(RunPlan plan, RunOptions options, QObject* receiver,
                                              RunEvents events) {
    std::shared_ptr<RunSession> session(
        new RunSession(std::move(plan), std::move(options), receiver, std::move(events)));
    if (AppContext::isInitialized()) {
        session->m_network = AppContext::instance().httpService().networkSettings();
    }
    // The thread holds the session, so a run outlives the screen that started it until it has ended.
    QThread* thread = QThread::create([session] { session->run(); });
    thread->setObjectName(QStringLiteral("collectionRun"));
    RunThreads::instance().adopt(thread, session);
    thread->start();
    return session;
}

void RunSession::run() {
    RunSummary summary;
    try {
        // A run of its own: its connections are reused from one request to the next, and cancelling it reaches
        // no send of the editors.
        HttpService http;
        // With the workspace's proxy, certificates and limits, as the editor's sends (token requests included).
        http.setNetworkSettings(m_network);
        std::unique_ptr<ScriptRuntime> scripts;
        if (m_plan.hasScripts()) {
            scripts = std::make_unique<ScriptRuntime>(ScriptRuntime::Threading::callingThread);
        }
        CollectionRunner runner(http, scripts.get());
        {
            const std::lock_guard lock(m_mutex);
            m_runner = &runner;
            if (m_cancelAsked) {
                runner.cancel();
            } else if (m_stopAsked) {
                runner.stop();
            }
        }
        Observer observer(*this);
        summary = runner.run(m_plan, m_options, &observer);
        const std::lock_guard lock(m_mutex);
        m_runner = nullptr;
    } catch (const std::exception& error) {
        {
            const std::lock_guard lock(m_mutex);
            m_runner = nullptr;
        }
        summary.collectionName = m_plan.collectionName;
        summary.stoppedBecause = error.what();
        summary.stopFailed = true;
    }
    m_running.store(false);
    post([summary = std::move(summary)](const RunEvents& events) {
        if (events.finished) {
            events.finished(summary);
        }
    });
}

void RunSession::post(std::function<void(const RunEvents&)> event) {
    const std::lock_guard lock(m_mutex);
    if (m_receiver == nullptr) {
        return;
    }
    // Queued to the receiver: an event still waiting when it is destroyed is dropped with it.
    QMetaObject::invokeMethod(
        m_receiver, [self = shared_from_this(), event = std::move(event)] { event(self->m_events); },
        Qt::QueuedConnection);
}

void RunSession::stop() {
    const std::lock_guard lock(m_mutex);
    m_stopAsked = true;
    if (m_runner != nullptr) {
        m_runner->stop();
    }
}

void RunSession::cancel() {
    const std::lock_guard lock(m_mutex);
    m_cancelAsked = true;
    if (m_runner != nullptr) {
        m_runner->cancel();
    }
}

void RunSession::detach() {
    const std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
}

void RunSession::waitForAll() {
    if (QCoreApplication::instance() != nullptr) {
        RunThreads::instance().wait();
    }
}

int RunSession::liveCount() {
    return QCoreApplication::instance() != nullptr ? RunThreads::instance().live() : 0;
}

} // namespace vantiro
