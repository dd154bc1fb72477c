#pragma once

#include "execution/script_host.h"
#include "execution/variable_scopes.h"
#include "services/http_service.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantiro {

// Everything needed to send one request as a user would: the request as edited (placeholders unresolved) and the
// scripts of its collection, its folders from outer to inner, and itself, in that order for each phase.
struct SendPlan {
    std::string requestName;
    HttpService::Request request;
    std::vector<ScriptSource> preRequest;
    std::vector<ScriptSource> postResponse;
    std::vector<ScriptSource> tests;
    // The stored request's id, shown to scripts; empty for a request that is not stored.
    std::string requestId = {};
};

struct SendOutcome {
    // A pre-request script that failed (or any script that does not compile) leaves a response with status 0 and
    // a failure of kind ScriptError, and nothing was sent.
    HttpResponse response;
    // The request as the pre-request scripts left it, placeholders unresolved.
    HttpService::Request request;
    ScriptReport report;
    std::vector<ScriptError> errors;
    // Environment and collection writes made by the scripts, for the caller to store.
    std::vector<VariableChange> changes;
    // The values the auth step put into the request (credentials, tokens, keys), for a record of the send to mask.
    std::vector<std::string> authSecrets;
    // What the auth step sent as it was (a field left empty, a token it could not get), naming fields, never their
    // values. Each is also a warning line of the console.
    std::vector<std::string> warnings;
};

// The one way a saved request is sent: placeholders resolved from the variable scopes, pre-request scripts, the
// auth step, the send, post-response scripts, then tests. Blocks until all of it is done, so callers with a user
// interface run it on a worker thread.
class SendPipeline final {
public:
    // Applies the request's authentication after the pre-request scripts (which may have set the variables a token
    // needs); the request's variables are already those of the send. Never stops the send: returns the warnings
    // about what it sent as it was. Left empty, requests go out as they are.
    using AuthStep =
        std::function<std::vector<std::string>(HttpService::Request& request, const VariableScopes& variables)>;

    // Without a script host, scripts are not run.
    SendPipeline(HttpService& http, ScriptHost* scripts);

    void setAuthStep(AuthStep step) { m_authStep = std::move(step); }

    [[nodiscard]] SendOutcome run(SendPlan plan, VariableScopes& variables) const;

private:
    HttpService& m_http;
    ScriptHost* m_scripts;
    AuthStep m_authStep;
};

} // namespace vantiro
