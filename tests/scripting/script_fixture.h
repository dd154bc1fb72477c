#pragma once

#include "execution/script_host.h"
#include "scripting/script_runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vantiro::test_support {

/// One runtime for a whole suite (starting one loads chai), and one script run at a time against a request, an
/// optional canned response and variable scopes the test can look at afterwards.
class ScriptFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_runtime = std::make_unique<ScriptRuntime>(); }
    static void TearDownTestSuite() { s_runtime.reset(); }

    ScriptFixture() {
        request.method = "GET";
        request.url = "https://api.example.test/items?page=1";
        request.headers = {{"Accept", "application/json"}, {"X-Trace", "t1"}};
        request.body = R"({"name":"widget"})";
        request.bodyType = "json";
        response.statusCode = 201;
        response.headers = {{"content-type", "application/json"}, {"x-rate", "99"}};
        response.body = R"({"id":7,"items":[1,2,3],"token":"abc"})";
        response.durationMs = 42;
    }

    std::optional<ScriptError> run(const std::string& code, ScriptPhase phase = ScriptPhase::test) {
        ScriptRunContext context{phase, "Create item", request, phase == ScriptPhase::preRequest ? nullptr : &response,
                                 scopes, report};
        return s_runtime->run(ScriptSource{"request Create item", code}, context);
    }
    // The text of the only console line, for scripts that print one value.
    std::string printed(const std::string& expression) {
        report = {};
        if (auto error = run("console.log(" + expression + ");")) {
            return "error: " + error->message;
        }
        return report.console.size() == 1 ? report.console[0].text : "lines: " + std::to_string(report.console.size());
    }

    static inline std::unique_ptr<ScriptRuntime> s_runtime;
    HttpService::Request request;
    HttpResponse response;
    RuntimeVariables runtime;
    VariableScopes scopes{runtime, "Staging", {{"host", "staging.example.test"}, {"token", "env"}}, {{"page", "1"}}};
    ScriptReport report;
};

} // namespace vantiro::test_support
