/*
 * Runs short JavaScript snippets through ScriptRuntime and checks the returned error, the console
 * lines and tests in the report, and the variable changes kept by the scopes. An empty result from
 * run means the script reached its end, so ASSERT_FALSE(run(...)) checks for success. Tests on
 * ScriptFixture share one runtime per suite but start with their own request, response, scopes and
 * report; runs within one test add to the same report until it is reset. The time limit and
 * threading tests set up runtimes of their own.
 */
#include "scripting/script_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace vantiro {
namespace {

using namespace std::chrono_literals;
using test_support::ScriptFixture;

using ScriptVariablesTest = ScriptFixture;

TEST_F(ScriptVariablesTest, EnvironmentWrites_AreSeenAtOnceAndReportedAsChanges) {
    ASSERT_FALSE(run("bru.setEnvVar('token', res.body.token);"
                     "postman.setEnvironmentVariable('count', 3);"
                     "pm.environment.unset('host');"
                     "console.log(bru.getEnvVar('token'), pm.environment.get('count'), bru.hasEnvVar('host'));"));
    // The fixture's environment starts with token "env" and a host, so "abc" shows the value
    // replaced and false shows the removal, within the same run.
    EXPECT_EQ(report.console.at(0).text, "abc 3 false");
    // Changes are listed in the order they were made. The number 3 is kept as the text "3", and a
    // removal has no value.
    EXPECT_EQ(scopes.changes(), (std::vector<VariableChange>{{VariableScope::environment, "token", "abc"},
                                                             {VariableScope::environment, "count", "3"},
                                                             {VariableScope::environment, "host", std::nullopt}}));
}

TEST_F(ScriptVariablesTest, EachScope_IsReachedByItsOwnNames) {
    ASSERT_FALSE(run("bru.setVar('token', 'run');"
                     "pm.collectionVariables.set('page', 2);"
                     "pm.globals.set('g', 'global');"
                     "postman.setGlobalVariable('h', 1);"
                     "console.log(pm.variables.get('token'), bru.getCollectionVar('page'), pm.globals.get('g'),"
                     "            pm.variables.get('h'), bru.getVar('g'));"));
    // pm.variables.get finds token among the runtime values and h among the globals, while
    // bru.getVar does not fall back to the globals, so g is undefined there.
    EXPECT_EQ(report.console.at(0).text, "run 2 global 1 undefined");
    EXPECT_EQ(runtime.get("token"), "run");
    EXPECT_FALSE(runtime.get("g"));
    EXPECT_EQ(scopes.changes(), (std::vector<VariableChange>{{VariableScope::collection, "page", "2"},
                                                             {VariableScope::global, "g", "global"},
                                                             {VariableScope::global, "h", "1"}}));
    // Runtime values override the environment's when placeholders are resolved.
    EXPECT_EQ(scopes.resolve("token"), "run");
}

TEST_F(ScriptVariablesTest, ObjectValues_AreStoredAsJsonText) {
    ASSERT_FALSE(run("bru.setVar('user', {id: 1});"));
    EXPECT_EQ(runtime.get("user"), R"({"id":1})");
}

TEST_F(ScriptVariablesTest, InvalidKey_IsAClearConsoleErrorAndWritesNothing) {
    ASSERT_FALSE(run("\nbru.setEnvVar('user id', 5);\nconsole.log('after');"));
    ASSERT_EQ(report.console.size(), 2U);
    EXPECT_EQ(report.console[0].level, ConsoleEntry::Level::error);
    EXPECT_EQ(report.console[0].text, "Variable key \"user id\" must contain only letters, numbers, underscores, hyphens and dots");
    EXPECT_EQ(report.console[0].line, 2);
    EXPECT_EQ(report.console[1].line, 3);
    EXPECT_TRUE(scopes.changes().empty());
}

struct ErrorCase {
    std::string name;
    std::string code;
    std::string message;
    std::optional<int> line;
    ScriptPhase phase = ScriptPhase::test;
    std::optional<int> column = std::nullopt; // known for syntax errors only
};

class ScriptErrorTest : public ScriptFixture, public ::testing::WithParamInterface<ErrorCase> {};

// What ends a script early, with the message and line the user sees.
TEST_P(ScriptErrorTest, EndsTheScriptWithAClearError) {
    const ErrorCase& c = GetParam();
    const auto error = run(c.code, c.phase);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, c.message);
    EXPECT_EQ(error->line, c.line);
    EXPECT_EQ(error->script, "request Create item");
    EXPECT_EQ(error->column, c.column);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ScriptErrorTest,
    ::testing::Values(
        ErrorCase{"ReferenceError", "var a = 1;\n\nmissing();", "ReferenceError: missing is not defined", 3},
        ErrorCase{"ThrownError", "// first\nthrow new Error('stop here');", "stop here", 2},
        ErrorCase{"TypeErrorOnUndefined", "var body = undefined;\nbody.id;", "TypeError: Cannot read property 'id' of undefined", 2},
        ErrorCase{"SyntaxError", "var ok = 1;\nvar a = ;", "SyntaxError: Expected token `numeric literal'", 2,
                  ScriptPhase::test, 9},
        ErrorCase{"AsyncUnsupported", "async function f() {}",
                  "async functions and await are not supported by the script runtime (SyntaxError: Expected token `,')", 1,
                  ScriptPhase::test, 7},
        ErrorCase{"RequireUnsupported", "var moment = require('moment');",
                  "require('moment') is not supported: scripts cannot load modules", 1},
        ErrorCase{"SendRequestWithoutARequest", "\npm.sendRequest(null, function () {});",
                  "TypeError: pm.sendRequest needs a URL or a request", 2},
        ErrorCase{"RequestSetterAfterTheSend", "req.setHeader('a', 'b');",
                  "req.setHeader only changes the request in a pre-request script", 1},
        ErrorCase{"NoResponseBeforeTheSend", "res.status;", "TypeError: Cannot read property 'status' of undefined", 1,
                  ScriptPhase::preRequest}),
    [](const auto& info) { return info.param.name; });

TEST_F(ScriptFixture, OneScriptsChanges_DoNotReachTheNext) {
    // Sloppy assignments create globals; changing built-ins or libraries is refused (silently, in sloppy code).
    ASSERT_FALSE(run("leaked = 1; Array.prototype.evil = 2; JSON.parse = null; chai.expect = null;"
                     "Object.prototype.toString = null; expect.extra = 3;"));
    ASSERT_FALSE(run("console.log(typeof leaked, typeof [].evil, typeof JSON.parse, typeof chai.expect, "
                     "({}).toString(), typeof expect.extra);"));
    EXPECT_EQ(report.console.back().text, "undefined undefined function function [object Object] undefined");
}

// The API's functions are made once and shared by every run: whatever a script hangs on them, on the objects that
// hold them or on its own function (kept compiled for the next run of the same code) ends with the run, and no
// script can hand the API another bridge.
TEST_F(ScriptFixture, WhatAScriptLeavesOnTheApi_DoesNotReachItsNextRun) {
    // The line is printed before the script changes anything, so the first run gives the baseline
    // and the second would show leftovers. The filter counts functions that have an extra
    // property, so 0 means none has. arguments.callee is the function the script's own code runs
    // in.
    const std::string script =
        "var self = arguments.callee;"
        "var shared = [req.getUrl, res.getHeader, bru.getVar, bru.runner.setNextRequest, pm.test, pm.environment.get,"
        "              pm.request.headers.get, pm.response.headers.get, postman.getResponseHeader, console.log, test,"
        "              require, setTimeout, pm.sendRequest, pm.test.skip, pm.request.url.getHost,"
        "              pm.request.headers.upsert, pm.response.headers.each, pm.cookies.get, Buffer.from];"
        "console.log(typeof self.kept, shared.filter(function (f) { return 'extra' in f; }).length, typeof req.extra,"
        "            typeof bru.setVar, typeof pm.environment.extra);"
        "self.kept = req; shared.forEach(function (f) { f.extra = 1; });"
        "req.extra = 1; bru.setVar = null; pm.environment.extra = 1;"
        "if (__vantiro.attach) __vantiro.attach(null);";
    ASSERT_FALSE(run(script));
    ASSERT_FALSE(run(script));
    ASSERT_EQ(report.console.size(), 2U);
    EXPECT_EQ(report.console[0].text, "undefined 0 undefined function undefined");
    EXPECT_EQ(report.console[1].text, report.console[0].text);
}

// Each run reads its own response, however much of the previous one an earlier run had read.
TEST_F(ScriptFixture, EachRun_ReadsItsOwnResponse) {
    // The id is read by three routes and the header by two, so a value left over from the first
    // response would show in whichever route kept it.
    const std::string script = "console.log(res.body.id, JSON.parse(responseBody).id, pm.response.json().id,"
                               "            res.getHeader('x-rate'), responseHeaders['x-rate'], res.getSize());";
    ASSERT_FALSE(run(script));
    response.body = R"({"id":8})";
    response.headers = {{"x-rate", "98"}};
    ASSERT_FALSE(run(script));
    ASSERT_EQ(report.console.size(), 2U);
    // The last number is the length of the body: 38 characters for the fixture's JSON, and 8 for
    // {"id":8} in the second run.
    EXPECT_EQ(report.console[0].text, "7 7 7 99 99 38");
    EXPECT_EQ(report.console[1].text, "8 8 8 98 98 8");
}

// A run only builds what its code names; names reached through eval are there all the same.
TEST_F(ScriptFixture, NamesReachedThroughEval_AreThere) {
    // Joining the names from pieces keeps responseBody, responseCode and tests from appearing
    // whole in the source, so searching the text for them would find nothing.
    ASSERT_FALSE(run("console.log(JSON.parse(eval('response' + 'Body')).id, eval('response' + 'Code').code);"
                     "eval('te' + 'sts')['through eval'] = true;"));
    EXPECT_EQ(report.console.back().text, "7 201");
    ASSERT_EQ(report.tests.size(), 1U);
    EXPECT_EQ(report.tests[0].name, "through eval");
    EXPECT_TRUE(report.tests[0].passed);
}

// JavaScript refuses a plain assignment to an object whose prototype has a read-only property of
// that name, silently in sloppy code. Since scripts cannot change the built-ins here, ordinary
// code such as the o.toString assignment has to be kept working. e.message covers a property the
// object already has, o.toString one it only inherits.
TEST_F(ScriptFixture, OwnPropertiesNamedLikeBuiltIns_CanStillBeAssigned) {
    ASSERT_FALSE(run("var e = new Error('x'); e.message = 'changed'; var o = {}; o.toString = function () { return 'mine'; };"
                     "console.log(e.message, String(o));"));
    EXPECT_EQ(report.console.back().text, "changed mine");
}

// Timers fire by delay, not in the order they were queued: the 10 ms one is queued first and
// prints last. Even a delay of 0 waits for the script's own code to end. The report is complete
// when run returns, so run waits for the timers too.
TEST_F(ScriptFixture, TimersQueuedByAScript_RunWhenItsCodeHasRun) {
    ASSERT_FALSE(run("setTimeout(function () { console.log('late'); }, 10);"
                     "setTimeout(function () { console.log('soon'); }, 0);"
                     "var id = setTimeout(function () { console.log('never'); }, 5); clearTimeout(id);"
                     "console.log('now');"));
    ASSERT_EQ(report.console.size(), 3U);
    EXPECT_EQ(report.console[0].text, "now");
    EXPECT_EQ(report.console[1].text, "soon");
    EXPECT_EQ(report.console[2].text, "late");
}

// Where a script cannot send (no send around it), its request fails as one without a response does.
TEST_F(ScriptFixture, SendRequestWithNothingToSendThrough_HandsTheErrorToTheCallback) {
    ASSERT_FALSE(run("pm.sendRequest('https://x.test', function (err, res) { console.log(err.message, typeof res); });"));
    ASSERT_EQ(report.console.size(), 1U);
    EXPECT_EQ(report.console[0].text, "this script cannot send requests here undefined");
}

TEST_F(ScriptFixture, SetNextRequest_IsReported) {
    ASSERT_FALSE(run("postman.setNextRequest('Login');"));
    EXPECT_EQ(report.nextRequest, std::optional<std::optional<std::string>>(std::string("Login")));
    ASSERT_FALSE(run("bru.setNextRequest(null);"));
    // The outer optional tells whether a script chose a next request at all, the inner one holds
    // its name. Passing null is a choice too: outer set, inner empty.
    EXPECT_EQ(report.nextRequest, std::optional<std::optional<std::string>>(std::optional<std::string>()));
}

class TimeLimitTest : public ScriptFixture {
protected:
    // Hides the fixture's function of the same name, so this suite's runtime gets a 300 ms limit.
    // It fills the same s_runtime, which the inherited TearDownTestSuite releases.
    static void SetUpTestSuite() { s_runtime = std::make_unique<ScriptRuntime>(ScriptRuntime::Threading::callingThread, 300ms); }
};

TEST_F(TimeLimitTest, EndlessScripts_AreStoppedAndTheEngineStaysUsable) {
    // Each script is hard to stop in its own way: a bare loop, a loop that catches what is thrown
    // inside it, one long native call, and a loop that keeps entering a built-in. In the last, map
    // never calls f because the array is empty.
    for (const std::string code : {"while (true) {}", "for (;;) { try { while (true) {} } catch (e) {} }",
                                   "bru.sleep(60000);", "(function f() { while (true) { [].map(f); } })();"}) {
        const auto started = std::chrono::steady_clock::now();
        const auto error = run(code);
        ASSERT_TRUE(error) << code;
        EXPECT_EQ(error->message, "Script stopped: it ran longer than the time limit of 0.3 s") << code;
        // A sleep of 60000 ms that ran to its end would take 60 s and miss this bound, so the
        // sleep has to be cut short as well.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 30s) << code;
    }
    report = {};
    ASSERT_FALSE(run("test('after', function () { expect(1).to.equal(1); });"));
    ASSERT_EQ(report.tests.size(), 1U);
    EXPECT_TRUE(report.tests[0].passed);
}

// A limit lowered between two scripts holds for the second at once, though the watchdog was then waiting for the
// first one's later deadline.
TEST(ScriptTimeLimitChangeTest, ALowerLimit_StopsTheNextScriptInTime) {
    // This first limit of 60 s lies above the 30 s bound checked below, so a second script stopped
    // only at the old deadline would fail the test.
    ScriptRuntime runtime(ScriptRuntime::Threading::callingThread, 60s);
    HttpService::Request request;
    RuntimeVariables variables;
    VariableScopes scopes(variables, std::nullopt, {}, {});
    ScriptReport report;
    ScriptRunContext context{ScriptPhase::preRequest, "r", request, nullptr, scopes, report};
    // Long enough for the watchdog to be waiting for this script's deadline when it ends.
    ASSERT_FALSE(runtime.run(ScriptSource{"short", "bru.sleep(100);"}, context));
    runtime.setTimeLimit(300ms);
    const auto started = std::chrono::steady_clock::now();
    const auto error = runtime.run(ScriptSource{"endless", "while (true) {}"}, context);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "Script stopped: it ran longer than the time limit of 0.3 s");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

TEST(ScriptRuntimeThreadTest, OwnThread_RunsScriptsCalledFromOtherThreads) {
    ScriptRuntime runtime(ScriptRuntime::Threading::ownThread);
    std::vector<std::string> printed(4);
    std::vector<std::thread> callers;
    for (size_t i = 0; i < printed.size(); ++i) {
        // Each caller keeps its request, scopes and report on its own stack and reads the report
        // as soon as run returns, so run has to block until the script has finished on the
        // runtime's thread.
        callers.emplace_back([&runtime, &printed, i] {
            HttpService::Request request;
            request.url = "https://t.test/" + std::to_string(i);
            RuntimeVariables variables;
            VariableScopes scopes(variables, std::nullopt, {}, {});
            ScriptReport report;
            ScriptRunContext context{ScriptPhase::preRequest, "r", request, nullptr, scopes, report};
            // Each thread writes only its own element and the vector is not resized meanwhile, so
            // no lock is needed. An error or an empty console leaves the text empty, which fails
            // the comparison after the joins.
            if (!runtime.run(ScriptSource{"s", "console.log(req.getUrl());"}, context) && !report.console.empty()) {
                printed[i] = report.console[0].text;
            }
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    for (size_t i = 0; i < printed.size(); ++i) {
        EXPECT_EQ(printed[i], "https://t.test/" + std::to_string(i));
    }
}

} // namespace
} // namespace vantiro
