#pragma once

#include "execution/script_host.h"
#include "execution/send_pipeline.h"
#include "providers/http_execution.h"
#include "providers/provider.h"
#include "providers/value_holder.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace vantiro {

class ProviderScope;
class ScriptRuntime;

/// Sends requests through the send pipeline with their scripts: the collection's, the enclosing folders' and the
/// request's own (as the editor holds them, saved or not). The one script runtime of the app starts with the first
/// send and runs scripts on a thread of its own; the pipeline runs on a worker, so neither a slow server nor a
/// looping script holds up the interface. Keeps what the scripts reported for each response it produced; the state
/// counts the reports, so watchers see new ones.
class ScriptSends final : public ValueHolder<int> {
public:
    /// The request's own scripts as edited.
    struct OwnScripts {
        std::string preRequest;
        std::string postResponse;
        std::string tests;
    };

    explicit ScriptSends(ProviderScope& scope);
    ~ScriptSends() override;

    /// Starts the send through `execution` (which shows it loading); stores the scripts' environment and collection
    /// writes and keeps their report before `onComplete` runs. Throws StateError without an application context.
    /// `authStep` adds the request's authentication after its pre-request scripts (empty: none).
    void send(HttpExecution& execution, const QString& workspaceId, const QString& requestId,
              HttpService::Request request, OwnScripts own, HttpExecution::Completion onComplete,
              SendPipeline::AuthStep authStep = {});

    /// What the scripts of the send that produced `response` reported; null for responses it did not produce.
    [[nodiscard]] const ScriptReport* reportFor(const HttpResponse* response) const;

private:
    std::shared_ptr<ScriptHost> runtime();

    ProviderScope& m_scope;
    // Shared with the sends in flight, which may outlive this holder.
    std::shared_ptr<ScriptRuntime> m_runtime;
    std::map<const HttpResponse*, std::pair<std::weak_ptr<const HttpResponse>, ScriptReport>> m_reports;
};

extern const Provider<ScriptSends> scriptSendsProvider;

} // namespace vantiro
