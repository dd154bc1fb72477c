#pragma once

#include "providers/async_value.h"
#include "providers/provider.h"
#include "providers/value_holder.h"
#include "services/http_service.h"

#include <functional>
#include <optional>

namespace vantiro {

/// The application context's HttpService; throws StateError "AppContext not initialized. Call
/// AppContext.initialize() first." before start-up has built it.
[[nodiscard]] HttpService& httpServiceProvider();

/// Runs sends for the request editor and lets the response viewer follow them: no response (null) at first, loading
/// (the previous response still readable) while a send runs, then the response. The service never fails, so
/// the state never becomes an error; failed exchanges are responses with status 0. The response is shared, never
/// copied, with whoever keeps it.
class HttpExecution final : public ValueHolder<AsyncValue<SharedHttpResponse>> {
public:
    using Completion = std::function<void(const SharedHttpResponse&)>;

    HttpExecution();

    /// Starts the send and returns at once. When the response arrives (on the UI thread) it becomes the state,
    /// then `onComplete` runs. Sends are neither queued nor cancelled: the last to complete wins. A holder
    /// disposed before the response arrives drops it. Throws StateError, leaving the state as it was, when the
    /// application context does not exist.
    void execute(HttpService::Request request, Completion onComplete = {});
    /// Like execute, for a send that does more than one exchange (scripts around it): `job` runs on a worker thread
    /// and its response becomes the state.
    void executeJob(std::function<HttpResponse()> job, Completion onComplete = {});

private:
    std::function<void(HttpResponse)> deliverer(Completion onComplete);
};

extern const Provider<HttpExecution> httpExecutionProvider;

} // namespace vantiro
