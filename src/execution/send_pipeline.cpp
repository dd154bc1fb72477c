#include "execution/send_pipeline.h"

#include <algorithm>

namespace vantiro {
namespace {

HttpResponse scriptFailure(const ScriptError& error) {
    HttpResponse response;
    response.failure = HttpFailure{HttpFailure::Kind::ScriptError, error.text()};
    return response;
}

void recordError(SendOutcome& outcome, ScriptError error) {
    outcome.report.console.push_back(
        ConsoleEntry{ConsoleEntry::Level::error, error.message, error.script, error.line});
    outcome.errors.push_back(std::move(error));
}

// What the auth step added: the values of headers the request did not have, a query parameter's value, and the
// credentials libcurl signs or answers a challenge with.
std::vector<std::string> addedSecrets(const HttpService::Request& before, const HttpService::Request& after) {
    std::vector<std::string> secrets;
    for (const auto& header : after.headers) {
        const std::string& name = header.first;
        const std::string& value = header.second;
        const bool had = std::any_of(before.headers.begin(), before.headers.end(),
                                     [&name](const auto& known) { return known.first == name; });
        if (!had && !value.empty()) {
            secrets.push_back(value);
            // "Bearer abc" and "Basic abc": the scheme is no secret, the rest is also masked on its own.
            if (const auto space = value.find(' '); space != std::string::npos && space + 1 < value.size()) {
                secrets.push_back(value.substr(space + 1));
            }
        }
    }
    if (after.url != before.url) {
        // A key sent in the query is appended as its last parameter.
        const std::string base = before.url.substr(0, before.url.find('#'));
        const std::string added = after.url.substr(0, after.url.find('#'));
        if (added.size() > base.size() && added.compare(0, base.size(), base) == 0) {
            const std::string parameter = added.substr(base.size() + 1);
            if (const auto equals = parameter.find('='); equals != std::string::npos && equals + 1 < parameter.size()) {
                secrets.push_back(parameter.substr(equals + 1));
            }
        }
    }
    if (after.curlAuth && !after.curlAuth->password.empty()) {
        secrets.push_back(after.curlAuth->password);
    }
    return secrets;
}

} // namespace

SendPipeline::SendPipeline(HttpService& http, ScriptHost* scripts) : m_http(http), m_scripts(scripts) {}

SendOutcome SendPipeline::run(SendPlan plan, VariableScopes& variables) const {
    SendOutcome outcome;
    outcome.request = std::move(plan.request);
    const auto finish = [&outcome, &variables]() -> SendOutcome {
        outcome.changes = variables.changes();
        return std::move(outcome);
    };

    if (m_scripts != nullptr) {
        // Nothing is sent when any script of the send would not even compile: the user fixes it first.
        for (const auto* phase : {&plan.preRequest, &plan.postResponse, &plan.tests}) {
            for (const ScriptSource& source : *phase) {
                if (auto error = m_scripts->check(source)) {
                    outcome.response = scriptFailure(*error);
                    recordError(outcome, std::move(*error));
                    return finish();
                }
            }
        }
    }

    const auto runPhase = [&](ScriptPhase phase, const std::vector<ScriptSource>& sources,
                              const HttpResponse* response) -> bool {
        if (m_scripts == nullptr) {
            return true;
        }
        // A script's own requests go as this one goes (proxy, certificates, cookies, time-outs), with the
        // placeholders of the moment resolved; they are no sends of their own, so nothing records or counts them.
        const auto sendForScript = [this, &outcome, &variables](HttpService::Request request) {
            request.verifyTls = outcome.request.verifyTls;
            request.cookieJar = outcome.request.cookieJar;
            request.network = outcome.request.network;
            if (!request.cancelFlag) {
                request.cancelFlag = outcome.request.cancelFlag;
            }
            request.variables = variables.resolved();
            return m_http.executeAndWait(std::move(request));
        };
        for (const ScriptSource& source : sources) {
            ScriptRunContext context{phase, plan.requestName, outcome.request, response, variables, outcome.report,
                                     sendForScript, plan.requestId};
            if (auto error = m_scripts->run(source, context)) {
                if (phase == ScriptPhase::preRequest) {
                    outcome.response = scriptFailure(*error);
                    recordError(outcome, std::move(*error));
                    return false;
                }
                // A failing post-response script or test is reported; the ones after it still run.
                recordError(outcome, std::move(*error));
            }
        }
        return true;
    };

    if (!runPhase(ScriptPhase::preRequest, plan.preRequest, nullptr)) {
        return finish();
    }

    HttpService::Request toSend = outcome.request;
    toSend.variables = variables.resolved();
    if (m_authStep) {
        HttpService::Request unauthorized;
        unauthorized.url = toSend.url;
        unauthorized.headers = toSend.headers;
        outcome.warnings = m_authStep(toSend, variables);
        for (const std::string& warning : outcome.warnings) {
            outcome.report.console.push_back(ConsoleEntry{ConsoleEntry::Level::warn, warning, "Auth", std::nullopt});
        }
        outcome.authSecrets = addedSecrets(unauthorized, toSend);
    }
    outcome.response = m_http.executeAndWait(std::move(toSend));

    if (outcome.response.statusCode == 0) {
        return finish(); // no response for scripts to look at
    }
    runPhase(ScriptPhase::postResponse, plan.postResponse, &outcome.response);
    runPhase(ScriptPhase::test, plan.tests, &outcome.response);
    return finish();
}

} // namespace vantiro
