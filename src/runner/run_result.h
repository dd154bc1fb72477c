#pragma once

#include "core/utils/header_list.h"
#include "execution/script_host.h"
#include "execution/variable_scopes.h"
#include "services/http_response.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantiro {

// What one request of a collection run did: what went out, the head of what came back (the body is not kept, so a
// long run holds little), and what its scripts reported.
struct RequestResult {
    int iteration = 0; // from 0
    std::size_t item = 0; // its place in the run's plan
    std::string name;
    std::vector<std::string> folderNames;
    std::string method;
    // Placeholders resolved, as the pre-request scripts left it.
    std::string url;
    int status = 0;
    HeaderList responseHeaders;
    int64_t durationMs = 0;
    int64_t responseBytes = 0;
    // Set when no response arrived (status 0): why.
    std::optional<HttpFailure> failure;
    std::vector<TestResult> tests;
    std::vector<ConsoleEntry> console;
    // What went out as it was, though it looks unintended (an authentication field left empty): reported, never a
    // failure.
    std::vector<std::string> warnings;
    std::vector<ScriptError> scriptErrors;
    // What its scripts wrote to the environment and the collection, in order (the run carries them in memory; the
    // app may store them).
    std::vector<VariableChange> variableChanges;
    // A problem of the run itself met at this request (a jump to a request that does not exist).
    std::optional<std::string> runError;

    [[nodiscard]] int failedTests() const;
    // No response, a script that failed, a failed test or a run error.
    [[nodiscard]] bool failed() const;
};

// A whole run: every request in the order sent, and why it ended early if it did.
struct RunSummary {
    std::string collectionName;
    int iterations = 0;
    std::chrono::system_clock::time_point startedAt;
    std::vector<RequestResult> results;
    int64_t durationMs = 0;
    // Why the run stopped before its end: --bail after a failure, the jump guard, a stop asked for.
    std::optional<std::string> stoppedBecause;
    // True when the stop is itself a failure (the jump guard), not a consequence of one.
    bool stopFailed = false;

    [[nodiscard]] int failedRequests() const;
    [[nodiscard]] int testCount() const;
    [[nodiscard]] int failedTests() const;
    // Every request answered, no script failed and every test passed.
    [[nodiscard]] bool passed() const;
};

// "Could not connect: <detail>": why a send got no response, in one line.
std::string failureText(const std::optional<HttpFailure>& failure);

} // namespace vantiro
