#include "providers/http_execution.h"

#include "core/di/app_context.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace vantiro {

const Provider<HttpExecution> httpExecutionProvider{[](ProviderScope&) { return std::make_unique<HttpExecution>(); }};

HttpService& httpServiceProvider() {
    return AppContext::instance().httpService();
}

HttpExecution::HttpExecution() : ValueHolder(AsyncValue<SharedHttpResponse>::data(nullptr)) {}

void HttpExecution::execute(HttpService::Request request, Completion onComplete) {
    // Looked up before the state changes, so a missing context leaves no send "loading" forever.
    HttpService& service = httpServiceProvider();
    setState(state().toLoading(false));

    service.execute(std::move(request), deliverer(std::move(onComplete)));
}

void HttpExecution::executeJob(std::function<HttpResponse()> job, Completion onComplete) {
    setState(state().toLoading(false));
    auto deliver = deliverer(std::move(onComplete));
    QThreadPool::globalInstance()->start(
        [job = std::move(job), deliver = std::move(deliver)]() mutable { deliver(job()); });
}

// The response arrives on another thread. It is posted to the application object, which outlives every holder, and
// handed over only if this holder still exists when the event is delivered.
std::function<void(HttpResponse)> HttpExecution::deliverer(Completion onComplete) {
    QPointer<HttpExecution> self(this);
    return [self, onComplete = std::move(onComplete)](HttpResponse response) mutable {
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr) {
            return; // the program is ending
        }
        auto shared = std::make_shared<const HttpResponse>(std::move(response));
        QMetaObject::invokeMethod(
            application,
            [self, onComplete = std::move(onComplete), response = std::move(shared)] {
                if (self.isNull() || self->isDisposed()) {
                    return;
                }
                self->setState(AsyncValue<SharedHttpResponse>::data(response));
                if (onComplete) {
                    onComplete(response);
                }
            },
            Qt::QueuedConnection);
    };
}

} // namespace vantiro
