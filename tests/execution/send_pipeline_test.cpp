/*
 * Drives SendPipeline from a SendPlan to its SendOutcome, with an echo server on the far end and a
 * fake script host in place of a script engine. A test registers C++ actions in the host, builds a
 * plan whose scripts carry the actions' names as their code, runs it, and then reads the outcome,
 * the host's logs and the server's request count. Actions have to be registered before the run,
 * because the host looks them up while the scripts execute. The server answers with JSON
 * describing what it received, which is how a test sees headers and placeholders as they were
 * sent.
 */
#include "execution/send_pipeline.h"

#include "support/echo_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>

namespace vantiro {
namespace {

using test_support::EchoServer;

// A script host whose "scripts" are the names of C++ actions: the pipeline's order and error handling are checked
// without a JavaScript engine.
class FakeScriptHost final : public ScriptHost {
public:
    using Action = std::function<std::optional<ScriptError>(ScriptRunContext&)>;

    // Keyed by a script's code, not by its name. Code without an entry, such as the default
    // "noop", counts as a script that succeeds.
    std::map<std::string, Action> actions;
    // Filled before the action is looked up, so a script that fails is listed too.
    std::vector<std::string> ran;
    // Grows in step with ran: phases[i] is the phase in which ran[i] was run.
    std::vector<ScriptPhase> phases;

    // Fails for the exact code "syntax-error" and passes everything else. It leaves ran alone, so
    // a test can tell a script that was merely checked from one that was run.
    std::optional<ScriptError> check(const ScriptSource& source) override {
        if (source.code == "syntax-error") {
            return ScriptError{source.name, "SyntaxError: Unexpected token", 2, 5};
        }
        return std::nullopt;
    }
    std::optional<ScriptError> run(const ScriptSource& source, ScriptRunContext& context) override {
        ran.push_back(source.name);
        phases.push_back(context.phase);
        const auto action = actions.find(source.code);
        return action == actions.end() ? std::nullopt : action->second(context);
    }
};

ScriptSource script(const std::string& name, const std::string& code = "noop") {
    return ScriptSource{name, code};
}

class SendPipelineTest : public ::testing::Test {
protected:
    // The script lists stay empty, so a test fills in just the phases it is about.
    SendPlan plan(const std::string& path) const {
        SendPlan plan;
        plan.requestName = "Echo";
        plan.request.method = "POST";
        plan.request.url = m_server.url(path);
        plan.request.bodyType = "json";
        return plan;
    }
    // Uses a new pipeline without an auth step for each call; tests that need a step, or no host,
    // build their own SendPipeline.
    SendOutcome send(SendPlan plan) {
        SendPipeline pipeline(m_http, &m_host);
        return pipeline.run(std::move(plan), m_scopes);
    }
    // A response without a body is parsed as the text "null" and gives a JSON null, whereas
    // parsing an empty string would throw.
    static nlohmann::json echoed(const SendOutcome& outcome) {
        return nlohmann::json::parse(outcome.response.body.value_or("null"));
    }

    EchoServer m_server;
    HttpService m_http;
    FakeScriptHost m_host;
    RuntimeVariables m_runtime;
    // Has to stay below m_runtime, since members are initialized in the order they are declared
    // and this one is built from it. "host" is in both the environment and the collection and
    // resolves to "env"; "only" is in the collection alone and resolves to "c".
    VariableScopes m_scopes{m_runtime, "Local", {{"host", "env"}, {"token", "env-token"}}, {{"host", "collection"}, {"only", "c"}}};
};

TEST_F(SendPipelineTest, ScriptsRunCollectionThenFoldersThenRequest_InEachPhase) {
    SendPlan p = plan("/echo");
    p.preRequest = {script("collection pre"), script("folder pre"), script("request pre")};
    p.postResponse = {script("collection post"), script("request post")};
    p.tests = {script("folder test"), script("request test")};

    const SendOutcome outcome = send(std::move(p));

    EXPECT_EQ(outcome.response.statusCode, 200);
    // The order goes phase by phase, not level by level: "request post" comes before "folder
    // test", although a folder precedes a request within a phase.
    EXPECT_EQ(m_host.ran, (std::vector<std::string>{"collection pre", "folder pre", "request pre", "collection post",
                                                     "request post", "folder test", "request test"}));
    EXPECT_EQ(m_host.phases.front(), ScriptPhase::preRequest);
    EXPECT_EQ(m_host.phases.back(), ScriptPhase::test);
}

TEST_F(SendPipelineTest, PreRequestError_StopsTheSendWithAScriptFailure) {
    m_host.actions["throw"] = [](ScriptRunContext&) {
        return std::optional<ScriptError>(ScriptError{"request Echo", "ReferenceError: x is not defined", 4, {}});
    };
    SendPlan p = plan("/echo");
    p.preRequest = {script("folder pre", "throw"), script("request pre")};
    p.tests = {script("request test")};

    const SendOutcome outcome = send(std::move(p));

    // No request on the server and a status of 0 show that the send was stopped before the
    // network, rather than failing there.
    EXPECT_EQ(m_server.requests(), 0);
    EXPECT_EQ(outcome.response.statusCode, 0);
    ASSERT_TRUE(outcome.response.failure);
    EXPECT_EQ(outcome.response.failure->kind, HttpFailure::Kind::ScriptError);
    EXPECT_EQ(outcome.response.failure->detail, "request Echo, line 4: ReferenceError: x is not defined");
    // The first error also ends its own phase: "request pre" is skipped just like the test script.
    EXPECT_EQ(m_host.ran, std::vector<std::string>{"folder pre"});
    // The same error is logged once in the console, with its line, besides being the response's
    // failure.
    ASSERT_EQ(outcome.report.console.size(), 1U);
    EXPECT_EQ(outcome.report.console[0].level, ConsoleEntry::Level::error);
    EXPECT_EQ(outcome.report.console[0].line, 4);
}

TEST_F(SendPipelineTest, SyntaxErrorInAnyPhase_SendsNothingAndRunsNothing) {
    SendPlan p = plan("/echo");
    p.preRequest = {script("request pre")};
    // The broken script sits in the last phase, behind a valid pre-request script. That the valid
    // one does not run either shows that scripts of later phases are checked before the first one
    // is run.
    p.tests = {script("request test", "syntax-error")};

    const SendOutcome outcome = send(std::move(p));

    EXPECT_EQ(m_server.requests(), 0);
    EXPECT_TRUE(m_host.ran.empty());
    ASSERT_TRUE(outcome.response.failure);
    EXPECT_EQ(outcome.response.failure->detail, "request test, line 2, column 5: SyntaxError: Unexpected token");
}

TEST_F(SendPipelineTest, PostResponseError_IsReportedAndTheResponseAndLaterScriptsStay) {
    m_host.actions["throw"] = [](ScriptRunContext&) {
        // Carries neither line nor column, so both have to be treated as optional.
        return std::optional<ScriptError>(ScriptError{"request post", "boom", {}, {}});
    };
    SendPlan p = plan("/echo");
    p.postResponse = {script("request post", "throw")};
    p.tests = {script("request test")};

    const SendOutcome outcome = send(std::move(p));

    EXPECT_EQ(outcome.response.statusCode, 200);
    // An error after the response ends nothing: the test script still runs, the status stays 200
    // and the error is listed in outcome.errors.
    EXPECT_EQ(m_host.ran, (std::vector<std::string>{"request post", "request test"}));
    ASSERT_EQ(outcome.errors.size(), 1U);
    EXPECT_EQ(outcome.errors[0].message, "boom");
}

TEST_F(SendPipelineTest, PreRequestChanges_AreSentWithPlaceholdersResolvedAfterThem) {
    m_host.actions["edit"] = [](ScriptRunContext& context) {
        context.request.url += "?who={{host}}&only={{only}}";
        // Added before the script sets "token", yet sent with the new value, because placeholders
        // are filled in after the script has finished. The runtime value then wins over
        // "env-token" from the environment.
        context.request.headers.emplace_back("x-token", "{{token}}");
        context.variables.set(VariableScope::runtime, "token", "runtime-token");
        return std::optional<ScriptError>();
    };
    SendPlan p = plan("/echo");
    p.preRequest = {script("request pre", "edit")};

    const SendOutcome outcome = send(std::move(p));

    const nlohmann::json sent = echoed(outcome);
    // The echoed query has "only" before "who", the reverse of the order in which the script wrote
    // them, and the comparison relies on that order.
    EXPECT_EQ(sent["path"], "/echo?only=c&who=env");
    EXPECT_EQ(sent["headers"]["x-token"], "runtime-token");
    // The outcome keeps the request as the script left it, placeholders included; the resolved
    // values appear in what the server received.
    EXPECT_EQ(outcome.request.url, m_server.url("/echo?who={{host}}&only={{only}}"));
}

TEST_F(SendPipelineTest, FailedSend_RunsNoPostResponseScriptsOrTests) {
    SendPlan p = plan("/echo");
    // Relies on nothing listening on port 1 of this machine, so that the connection is refused and
    // there is no response to run scripts on.
    p.request.url = "http://127.0.0.1:1/refused";
    p.postResponse = {script("request post")};
    p.tests = {script("request test")};

    const SendOutcome outcome = send(std::move(p));

    EXPECT_EQ(outcome.response.statusCode, 0);
    EXPECT_TRUE(m_host.ran.empty());
}

TEST_F(SendPipelineTest, AuthStep_SeesTheRequestAfterPreRequestScripts) {
    m_host.actions["edit"] = [](ScriptRunContext& context) {
        context.variables.set(VariableScope::runtime, "secret", "s3");
        return std::optional<ScriptError>();
    };
    SendPlan p = plan("/echo");
    p.preRequest = {script("request pre", "edit")};
    SendPipeline pipeline(m_http, &m_host);
    pipeline.setAuthStep([](HttpService::Request& request, const VariableScopes& variables) {
        // If the script's variable did not reach the step, the header would read "Bearer none" and
        // the comparison at the end would show it.
        request.headers.emplace_back("authorization", "Bearer " + variables.resolve("secret").value_or("none"));
        // The value must be in the request's own variables as well as in the scopes, so these are
        // filled after the pre-request scripts and before the auth step.
        EXPECT_EQ(request.variables.at("secret"), "s3");
        return std::vector<std::string>();
    });

    const SendOutcome outcome = pipeline.run(std::move(p), m_scopes);

    EXPECT_EQ(echoed(outcome)["headers"]["authorization"], "Bearer s3");
}

// The auth step never stops a send: what it warns of reaches the outcome and the console, after the pre-request
// scripts' lines, and the later scripts still run on the response.
TEST_F(SendPipelineTest, AuthStepWarnings_AreReportedAndTheRequestStillGoesOut) {
    // Writes a console line of its own, which gives the warnings something to be ordered against.
    m_host.actions["log"] = [](ScriptRunContext& context) {
        context.report.console.push_back(ConsoleEntry{ConsoleEntry::Level::log, "before", "request pre", 1});
        return std::optional<ScriptError>();
    };
    SendPlan p = plan("/echo");
    p.preRequest = {script("request pre", "log")};
    p.postResponse = {script("request post")};
    p.tests = {script("request test")};
    SendPipeline pipeline(m_http, &m_host);
    pipeline.setAuthStep([](HttpService::Request&, const VariableScopes&) {
        return std::vector<std::string>{"Bearer token is empty", "Basic auth username is empty"};
    });

    const SendOutcome outcome = pipeline.run(std::move(p), m_scopes);

    EXPECT_EQ(outcome.response.statusCode, 200);
    EXPECT_FALSE(outcome.response.failure.has_value());
    EXPECT_EQ(outcome.warnings, (std::vector<std::string>{"Bearer token is empty", "Basic auth username is empty"}));
    // Each warning is reported twice: as plain text in outcome.warnings, and here as a warn entry
    // with the source "Auth" and no line.
    EXPECT_EQ(outcome.report.console,
              (std::vector<ConsoleEntry>{
                  {ConsoleEntry::Level::log, "before", "request pre", 1},
                  {ConsoleEntry::Level::warn, "Bearer token is empty", "Auth", std::nullopt},
                  {ConsoleEntry::Level::warn, "Basic auth username is empty", "Auth", std::nullopt}}));
    EXPECT_EQ(m_host.ran, (std::vector<std::string>{"request pre", "request post", "request test"}));
}

TEST_F(SendPipelineTest, WithoutAScriptHost_TheRequestIsSentAndScriptsAreIgnored) {
    SendPlan p = plan("/echo");
    // A host would refuse this code in check() and stop the send, so a status of 200 shows that
    // scripts are not even checked without one.
    p.preRequest = {script("request pre", "syntax-error")};
    SendPipeline pipeline(m_http, nullptr);

    const SendOutcome outcome = pipeline.run(std::move(p), m_scopes);

    EXPECT_EQ(outcome.response.statusCode, 200);
}

TEST_F(SendPipelineTest, StoredScopeWrites_AreReturnedAsChangesInOrder) {
    m_host.actions["write"] = [](ScriptRunContext& context) {
        context.variables.set(VariableScope::environment, "token", "new");
        context.variables.set(VariableScope::collection, "page", "2");
        // "host" exists in the fixture's environment, so there is something to remove; the removal
        // is recorded as a change without a value.
        context.variables.unset(VariableScope::environment, "host");
        context.variables.set(VariableScope::runtime, "ignored", "x");
        return std::optional<ScriptError>();
    };
    SendPlan p = plan("/echo");
    p.tests = {script("request test", "write")};

    const SendOutcome outcome = send(std::move(p));

    // Changes keep the order of the calls and are not grouped by scope: environment, collection,
    // environment. The runtime write is the one of the four that is left out.
    EXPECT_EQ(outcome.changes, (std::vector<VariableChange>{{VariableScope::environment, "token", "new"},
                                                            {VariableScope::collection, "page", "2"},
                                                            {VariableScope::environment, "host", std::nullopt}}));
}

} // namespace
} // namespace vantiro
