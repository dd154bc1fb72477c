/*
 * Builds one ordered JSON document from a finished run and writes it to a stream. write turns each
 * result into an object through executionJson, adds the run's totals around them and serialises
 * once at the end. The ordered type keeps keys as they are inserted, so the order of the
 * initialisers is the order in the output.
 */
#include "runner/run_json_report.h"

#include "core/utils/http_reason_phrase.h"

#include <nlohmann/json.hpp>

namespace vantiro {
namespace {

using Json = nlohmann::ordered_json;

// An absent value is written as null rather than left out, so the key is present in either case.
Json optionalText(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

Json executionJson(const RequestResult& result) {
    Json folders = Json::array();
    for (const std::string& folder : result.folderNames) {
        folders.push_back(folder);
    }
    // Status 0 stands for no response: "response" stays null and "error" carries the failure text.
    // With any other status it is the other way round.
    Json response = nullptr;
    if (result.status != 0) {
        Json headers = Json::array();
        for (const auto& [name, value] : result.responseHeaders) {
            // A braced list of pairs that each start with a string becomes an object, here with
            // the keys name and value.
            headers.push_back({{"name", name}, {"value", value}});
        }
        response = {{"status", result.status},
                    {"reason", std::string(reasonPhrase(result.status))},
                    {"headers", std::move(headers)},
                    {"bytes", result.responseBytes}};
    }
    Json tests = Json::array();
    for (const TestResult& test : result.tests) {
        // A passed test has a null message, whatever text its result holds.
        tests.push_back({{"name", test.name},
                         {"passed", test.passed},
                         {"message", test.passed ? Json(nullptr) : Json(test.message)},
                         {"script", test.script}});
    }
    Json errors = Json::array();
    for (const ScriptError& error : result.scriptErrors) {
        errors.push_back({{"script", error.script},
                          {"message", error.message},
                          {"line", error.line ? Json(*error.line) : Json(nullptr)}});
    }
    Json warnings = Json::array();
    for (const std::string& warning : result.warnings) {
        warnings.push_back(warning);
    }
    Json console = Json::array();
    for (const ConsoleEntry& entry : result.console) {
        // Indexed by the numeric value of the entry's level, so the names must keep the order of
        // that enumeration, and a new level needs a name here.
        static constexpr const char* kLevels[] = {"log", "info", "warn", "error"};
        console.push_back({{"level", kLevels[static_cast<int>(entry.level)]}, {"text", entry.text}});
    }
    // Iterations are counted from 0 inside the run and from 1 in the report: index 0 is written as
    // 1.
    return {{"iteration", result.iteration + 1},
            {"name", result.name},
            {"folders", std::move(folders)},
            {"request", {{"method", result.method}, {"url", result.url}}},
            {"response", std::move(response)},
            {"error", result.status == 0 ? Json(failureText(result.failure)) : Json(nullptr)},
            {"durationMs", result.durationMs},
            {"passed", !result.failed()},
            {"tests", std::move(tests)},
            {"warnings", std::move(warnings)},
            {"scriptErrors", std::move(errors)},
            {"runError", optionalText(result.runError)},
            {"console", std::move(console)}};
}

} // namespace

void RunJsonReport::write(std::ostream& out, const RunSummary& summary) {
    Json executions = Json::array();
    for (const RequestResult& result : summary.results) {
        executions.push_back(executionJson(result));
    }
    const int requests = static_cast<int>(summary.results.size());
    const int tests = summary.testCount();
    const Json document{
        {"collection", summary.collectionName},
        {"passed", summary.passed()},
        {"iterations", summary.iterations},
        {"durationMs", summary.durationMs},
        {"stoppedBecause", optionalText(summary.stoppedBecause)},
        {"stats",
         {{"requests", {{"total", requests}, {"failed", summary.failedRequests()}}},
          {"tests", {{"total", tests}, {"failed", summary.failedTests()}}}}},
        {"executions", std::move(executions)}};
    // With the default error handler dump would throw on invalid UTF-8, and a single odd byte in a
    // header or console text would cost the whole report.
    out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

} // namespace vantiro
