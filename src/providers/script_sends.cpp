/*
 * Gathers everything a send needs from the repositories (scripts, assertions, variables, cookies,
 * secrets to mask) into a plan and variable scopes, then hands a job to the given execution. The
 * job runs the pipeline and records history; the completion callback stores cookies and variable
 * changes, files the script report under its response and finally calls the caller's own callback.
 * Job and callback share one SendOutcome, which the job fills before the callback reads it.
 * Gathering happens before the job starts, so edits made while it runs do not alter the plan.
 */
#include "providers/script_sends.h"

#include "core/di/app_context.h"
#include "domain/repositories/collection_variable_repository.h"
#include "domain/repositories/environment_repository.h"
#include "domain/repositories/global_variable_repository.h"
#include "domain/repositories/request_repository.h"
#include "domain/repositories/script_repository.h"
#include "execution/assertion_script.h"
#include "execution/send_history.h"
#include "execution/send_pipeline.h"
#include "execution/variable_change_writer.h"
#include "execution/workspace_cookies.h"
#include "core/preferences/preference_keys.h"
#include "core/preferences/preferences.h"
#include "providers/active_environment.h"
#include "providers/active_environment_variables.h"
#include "providers/global_variable_list.h"
#include "providers/history_revision.h"
#include "providers/provider_scope.h"
#include "providers/variable_list.h"
#include "scripting/script_runtime.h"

#include <QDebug>
#include <QPointer>

namespace vantiro {
namespace {

// Prefix for the script names in reports, as in "folder Users". The request case breaks out to the
// final return, which also gives the function a value for any kind outside the enum.
std::string ownerLabel(ScriptOwner::Kind kind) {
    switch (kind) {
    case ScriptOwner::Kind::collection:
        return "collection ";
    case ScriptOwner::Kind::folder:
        return "folder ";
    case ScriptOwner::Kind::request:
        break;
    }
    return "request ";
}

// Skips code made up of nothing but spaces, tabs and line breaks. This matters beyond tidiness:
// send() fetches the script runtime only when one of the lists has an entry, so blank editors do
// not start it.
void addScript(std::vector<ScriptSource>& to, std::string name, const std::string& code) {
    if (code.find_first_not_of(" \t\r\n") != std::string::npos) {
        to.push_back(ScriptSource{std::move(name), code});
    }
}

} // namespace

const Provider<ScriptSends> scriptSendsProvider{
    [](ProviderScope& scope) { return std::make_unique<ScriptSends>(scope); }};

ScriptSends::ScriptSends(ProviderScope& scope) : ValueHolder(0), m_scope(scope) {}

ScriptSends::~ScriptSends() = default;

std::shared_ptr<ScriptHost> ScriptSends::runtime() {
    // Created on first use and then reused by all later sends of this holder.
    if (!m_runtime) {
        m_runtime = std::make_shared<ScriptRuntime>(ScriptRuntime::Threading::ownThread);
    }
    return m_runtime;
}

void ScriptSends::send(HttpExecution& execution, const QString& workspaceId, const QString& requestId,
                       HttpService::Request request, OwnScripts own,
                       HttpExecution::Completion onComplete, SendPipeline::AuthStep authStep) {
    AppContext& context = AppContext::instance();
    const std::string workspace = workspaceId.toStdString();
    const std::string requestKey = requestId.toStdString();
    const auto place = context.collectionVariableRepository().placeOfRequest(requestKey);
    const std::string collectionId = place.collectionId;

    SendPlan plan;
    plan.requestName = place.requestName;
    plan.requestId = requestKey;
    plan.request = std::move(request);
    // The stored chain, with the request's own scripts taken from the editor instead.
    for (const OwnedScript& owned : context.scriptRepository().getRunChain(requestKey)) {
        // The stored copy may be older than what the editor holds, and keeping it would run the
        // request's scripts twice.
        if (owned.owner.kind == ScriptOwner::Kind::request) {
            continue;
        }
        const std::string name = ownerLabel(owned.owner.kind) + owned.ownerName;
        switch (owned.script.type) {
        case ScriptType::preRequest:
            addScript(plan.preRequest, name, owned.script.code);
            break;
        case ScriptType::postResponse:
            addScript(plan.postResponse, name, owned.script.code);
            break;
        case ScriptType::test:
            addScript(plan.tests, name, owned.script.code);
            break;
        }
    }
    // Added after the chain, so the request's own scripts come last among the scripts of their
    // type. For a request named Login the name is "request Login".
    const std::string ownName = "request " + plan.requestName;
    addScript(plan.preRequest, ownName, own.preRequest);
    addScript(plan.postResponse, ownName, own.postResponse);
    addScript(plan.tests, ownName, own.tests);
    // The request's assertions, as stored, run after every test script, as in a collection run.
    const std::vector<RequestVersion> versions = context.requestRepository().getVersionsByRequestId(requestKey);
    // front() needs at least one version; a request without any simply has no assertions to add.
    if (!versions.empty()) {
        if (std::optional<ScriptSource> assertions = AssertionScript::build(versions.front().assertions, ownName)) {
            plan.tests.push_back(std::move(*assertions));
        }
    }

    std::optional<std::string> environmentName;
    // With no active environment the name stays empty, which the scopes receive as "no
    // environment" rather than as an empty name.
    if (const auto active = context.environmentRepository().getActiveByWorkspaceId(workspace)) {
        environmentName = active->name;
    }
    VariableScopes::Values environment;
    for (const auto& [key, value] : context.environmentRepository().getActiveEnvironmentVariables(workspace)) {
        environment[key] = value;
    }
    VariableScopes::Values collection;
    for (const CollectionVariable& variable : context.collectionVariableRepository().getByCollectionId(collectionId)) {
        // Disabled collection variables are left out here, so a placeholder or script in this send
        // does not get their value from the collection scope.
        if (variable.enabled) {
            collection[variable.key] = variable.value;
        }
    }

    VariableScopes::Values globals;
    for (const GlobalVariable& variable : context.globalVariableRepository().getByWorkspaceId(workspace)) {
        globals[variable.key] = variable.value;
    }

    // The workspace's cookies go with the send and what it sets is kept. A jar that cannot be read from the file
    // does not stop the send: it goes without cookies and the console says why.
    std::optional<std::string> cookieFailure;
    const Preferences* preferences = m_scope.service<Preferences>();
    // Cookies are kept unless the preference is explicitly false; a missing preferences service or
    // an unset key both count as true.
    const bool keepCookies =
        preferences == nullptr || preferences->getBool(PreferenceKeys::kKeepCookies).value_or(true);
    try {
        if (keepCookies) {
            plan.request.cookieJar = context.workspaceCookies().jar(workspace);
        }
    } catch (const std::exception& e) {
        cookieFailure = std::string("The stored cookies could not be read: ") + e.what();
    }

    // The record of the send is made on the send's worker and written on the history's own thread.
    const int keep = historyKeepPerRequest(preferences);
    std::vector<std::string> secrets;
    bool secretsKnown = true;
    // With a keep count of 0 or less the secrets are not even read, since nothing will be
    // recorded.
    if (keep > 0) {
        try {
            const auto active = context.environmentRepository().getActiveByWorkspaceId(workspace);
            secrets = send_history::secretValues(
                context.environmentRepository(), context.collectionVariableRepository(),
                context.globalVariableRepository(), workspace,
                active ? std::optional<std::string>(active->id) : std::nullopt, collectionId);
        } catch (const std::exception& e) {
            // Without knowing what to mask, nothing is recorded.
            secretsKnown = false;
            qWarning() << "The history of this send is not kept; its secrets could not be read:" << e.what();
        }
    }
    // The history pointer below is null unless both hold, and the job takes that null as the sign
    // not to record.
    const bool recordHistory = keep > 0 && secretsKnown;
    send_history::Origin origin{requestKey, std::nullopt, workspace, false};

    // Stays null when no script or assertion is to run; the pipeline is then given a null host.
    std::shared_ptr<ScriptHost> host;
    if (!plan.preRequest.empty() || !plan.postResponse.empty() || !plan.tests.empty()) {
        host = runtime();
    }
    // Shared ownership keeps the outcome alive from the job through to the callback, after send()
    // itself has returned.
    auto outcome = std::make_shared<SendOutcome>();
    auto scopes = std::make_shared<VariableScopes>(context.runtimeVariables(), environmentName, std::move(environment),
                                                   std::move(collection), std::move(globals));
    HttpService& http = context.httpService();
    HistoryWriter* history = recordHistory ? &context.historyWriter() : nullptr;
    // Captures no `this`, so the job can run on after the holder is gone; the copied host pointer
    // keeps the runtime alive meanwhile. It is mutable because it moves the plan, the auth step
    // and the secrets out of its captures, which makes it good for one run only.
    auto job = [&http, host, plan = std::move(plan), outcome, scopes, authStep = std::move(authStep), history,
                origin = std::move(origin), secrets = std::move(secrets), keep]() mutable {
        SendPipeline pipeline(http, host.get());
        pipeline.setAuthStep(std::move(authStep));
        *outcome = pipeline.run(std::move(plan), *scopes);
        if (history != nullptr) {
            // A failed recording is only logged, so the response still reaches the callback.
            try {
                send_history::record(*history, origin, *outcome, scopes->resolved(), std::move(secrets), keep);
            } catch (const std::exception& e) {
                qWarning() << "The history of this send is not kept:" << e.what();
            }
        }
        return outcome->response;
    };

    // Becomes null if the holder is destroyed before the send completes. Cookies and variable
    // changes are then still stored; only the report is dropped.
    QPointer<ScriptSends> self(this);
    ProviderScope* scope = &m_scope;
    execution.executeJob(std::move(job), [self, scope, outcome, workspaceId, workspace, collectionId, cookieFailure,
                                          keepCookies,
                                          onComplete = std::move(onComplete)](const SharedHttpResponse& response) {
        // Reported here and not when it happened, because the job assigns the whole outcome and
        // would overwrite an entry added earlier.
        if (cookieFailure) {
            outcome->report.console.push_back(ConsoleEntry{ConsoleEntry::Level::error, *cookieFailure, {}, {}});
        }
        try {
            if (keepCookies) {
                AppContext::instance().workspaceCookies().store(workspace);
            }
        } catch (const std::exception& e) {
            // The jar keeps the cookies for the next sends; only the copy in the file is behind.
            outcome->report.console.push_back(ConsoleEntry{
                ConsoleEntry::Level::error, std::string("The cookies could not be stored: ") + e.what(), {}, {}});
        }
        if (!outcome->changes.empty()) {
            AppContext& context = AppContext::instance();
            // Each write that failed comes back as a message for the console. The invalidations
            // follow the writes so that reloaded holders read the new values.
            for (const std::string& failure :
                 storeVariableChanges(outcome->changes, context.environmentRepository(),
                                      context.collectionVariableRepository(), workspace, collectionId,
                                      &context.globalVariableRepository())) {
                outcome->report.console.push_back(ConsoleEntry{ConsoleEntry::Level::error, failure, {}, {}});
            }
            scope->invalidate(activeEnvironmentVariablesProvider(workspaceId));
            scope->invalidate(activeEnvironmentProvider(workspaceId));
            scope->invalidate(variableListProvider(workspaceId));
            scope->invalidate(globalVariableListProvider(workspaceId));
        }
        // Without a response there is no key to file a report under, so the state does not change
        // either.
        if (self && response) {
            // Responses that went away take their reports with them.
            for (auto it = self->m_reports.begin(); it != self->m_reports.end();) {
                // erase() returns the next iterator, so the loop advances exactly once on either
                // branch.
                it = it->second.first.expired() ? self->m_reports.erase(it) : std::next(it);
            }
            // The map holds the response weakly and so does not prolong its life. The report is
            // moved out, so entries added to the console after this line would be lost.
            self->m_reports[response.get()] = {response, std::move(outcome->report)};
            // Raised only after the report is in the map, so a watcher reacting to the change
            // already finds it.
            self->setState(self->state() + 1);
        }
        // Last, so the caller can rely on reportFor(response.get()) while the holder exists.
        if (onComplete) {
            onComplete(response);
        }
    });
}

// The key is a bare address, which a new response may reuse once the old one is freed; the expiry
// check keeps it from being given the old report. The returned pointer refers into the map and is
// valid only until a later send prunes or replaces the entry.
const ScriptReport* ScriptSends::reportFor(const HttpResponse* response) const {
    const auto found = m_reports.find(response);
    return found == m_reports.end() || found->second.first.expired() ? nullptr : &found->second.second;
}

} // namespace vantiro
