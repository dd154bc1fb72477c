#pragma once

#include "execution/variable_scopes.h"
#include "services/http_response.h"
#include "services/http_service.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantiro {

enum class ScriptPhase { preRequest, postResponse, test };

// One script to run, and where it comes from ("request Login", "folder Auth", "collection Shop"): the name
// appears in test results, console lines and errors.
struct ScriptSource {
    std::string name;
    std::string code;

    bool operator==(const ScriptSource&) const = default;
};

// Why a script did not compile or did not finish.
struct ScriptError {
    std::string script;
    std::string message;
    std::optional<int> line;
    std::optional<int> column;

    // "<script>, line 3, column 7: <message>" (as much of the place as is known).
    [[nodiscard]] std::string text() const;
    bool operator==(const ScriptError&) const = default;
};

struct TestResult {
    std::string script;
    std::string name;
    bool passed = false;
    // The assertion's message when it failed.
    std::string message;

    bool operator==(const TestResult&) const = default;
};

struct ConsoleEntry {
    enum class Level { log, info, warn, error };

    Level level = Level::log;
    std::string text;
    std::string script;
    std::optional<int> line;

    bool operator==(const ConsoleEntry&) const = default;
};

// What the scripts of one send reported, in the order they ran.
struct ScriptReport {
    std::vector<TestResult> tests;
    std::vector<ConsoleEntry> console;
    // Set by setNextRequest: the name of the request a run goes on with; set to no name, the run stops.
    std::optional<std::optional<std::string>> nextRequest;

    [[nodiscard]] int passedTests() const;
    bool operator==(const ScriptReport&) const = default;
};

// What one script sees and changes while it runs.
struct ScriptRunContext {
    ScriptPhase phase = ScriptPhase::preRequest;
    std::string requestName;
    // Placeholders unresolved. Pre-request scripts may change it; later scripts see it as it was sent.
    HttpService::Request& request;
    // Null before the response exists.
    const HttpResponse* response = nullptr;
    VariableScopes& variables;
    ScriptReport& report;
    // Sends a request a script makes itself (pm.sendRequest) the way the send goes: through the same service, with
    // its proxy, certificates, cookie jar and time-outs. Unset where scripts cannot send.
    std::function<HttpResponse(HttpService::Request)> send = {};
    // The stored request's id (pm.info.requestId); empty when it has none.
    std::string requestId = {};
};

// Runs user scripts for the send pipeline. The engine declares it and never links a script engine; the script
// runtime implements it. Implementations decide which thread actually runs the code; calls block until it ran.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // Compiles without running anything; no error means it compiles.
    virtual std::optional<ScriptError> check(const ScriptSource& source) = 0;
    // Runs the script to its end; the error is what ended it early (a throw, a time-out, unsupported code).
    virtual std::optional<ScriptError> run(const ScriptSource& source, ScriptRunContext& context) = 0;

protected:
    ScriptHost() = default;
    ScriptHost(const ScriptHost&) = default;
    ScriptHost& operator=(const ScriptHost&) = default;
};

} // namespace vantiro
