#include "scripting/script_fixture.h"
#include "support/param_name.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantiro {
namespace {

using test_support::ScriptFixture;

struct ValueCase {
    std::string name;
    std::string expression;
    std::string expected;
};

class ScriptValueTest : public ScriptFixture, public ::testing::WithParamInterface<ValueCase> {};

// What each getter of res, req, pm and the legacy globals reads from the canned request and response.
TEST_P(ScriptValueTest, ReadsTheValue) {
    EXPECT_EQ(printed(GetParam().expression), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Api, ScriptValueTest,
    ::testing::Values(
        ValueCase{"ResStatus", "res.status", "201"}, ValueCase{"ResStatusText", "res.statusText", "Created"},
        ValueCase{"ResGetStatus", "res.getStatus()", "201"},
        ValueCase{"ResGetStatusText", "res.getStatusText()", "Created"},
        ValueCase{"ResHeaderInAnyCase", "res.getHeader('Content-Type')", "application/json"},
        ValueCase{"ResHeadersObject", "res.headers['x-rate']", "99"},
        ValueCase{"ResGetHeaders", "Object.keys(res.getHeaders()).join()", "content-type,x-rate"},
        ValueCase{"ResBodyParsedJson", "res.body.items.length", "3"},
        ValueCase{"ResGetBody", "res.getBody().token", "abc"},
        ValueCase{"ResResponseTime", "res.responseTime + res.getResponseTime()", "84"},
        ValueCase{"ResGetSize", "res.getSize()", "38"},
        ValueCase{"LegacyResponseBody", "JSON.parse(responseBody).id", "7"},
        ValueCase{"LegacyResponseCode", "responseCode.code + ' ' + responseCode.name", "201 Created"},
        ValueCase{"LegacyResponseTime", "responseTime", "42"},
        ValueCase{"LegacyEnvironment", "environment.host", "staging.example.test"},
        ValueCase{"PmResponseJson", "pm.response.json().token", "abc"},
        ValueCase{"PmResponseCodeAndStatus", "pm.response.code + ' ' + pm.response.status", "201 Created"},
        ValueCase{"PmResponseHeader", "pm.response.headers.get('X-Rate')", "99"},
        ValueCase{"PmResponseText", "pm.response.text().length", "38"},
        ValueCase{"PmInfoRequestName", "pm.info.requestName", "Create item"},
        ValueCase{"PmRequestUrl", "pm.request.url.toString()", "https://api.example.test/items?page=1"},
        ValueCase{"ReqGetUrl", "req.getUrl()", "https://api.example.test/items?page=1"},
        ValueCase{"ReqGetMethod", "req.getMethod()", "GET"},
        ValueCase{"ReqGetHeaderInAnyCase", "req.getHeader('x-trace')", "t1"},
        ValueCase{"ReqGetBodyParsed", "req.getBody().name", "widget"}, ValueCase{"ReqGetName", "req.getName()", "Create item"},
        ValueCase{"BruInterpolate", "bru.interpolate('https://{{host}}/p/{{page}}')", "https://staging.example.test/p/1"},
        ValueCase{"BruGetEnvName", "bru.getEnvName()", "Staging"},
        ValueCase{"BruMissingVarIsUndefined", "bru.getVar('nope')", "undefined"},
        ValueCase{"PmVariablesHas", "pm.variables.has('nope') + ' ' + pm.variables.has('host')", "false true"},
        ValueCase{"ConsoleJoinsArguments", "'a', 1, true, null", "a 1 true null"},
        ValueCase{"ConsolePrintsObjectsAsJson", "{a: [1]}", "{\n  \"a\": [\n    1\n  ]\n}"},
        ValueCase{"PolyfillFlat", "[1, [2, [3]]].flat(2).length", "3"},
        ValueCase{"PolyfillReplaceAll", "'a-b-c'.replaceAll('-', '+')", "a+b+c"},
        ValueCase{"PolyfillFromEntries", "Object.fromEntries([['a', 1]]).a", "1"},
        ValueCase{"PolyfillAt", "[1, 2, 3].at(-1) + 'xyz'.at(0)", "3x"},
        ValueCase{"PolyfillBtoa", "btoa('user:pass')", "dXNlcjpwYXNz"},
        ValueCase{"PolyfillAtob", "atob('dXNlcjpwYXNz')", "user:pass"},
        ValueCase{"PolyfillGlobalThis", "typeof globalThis", "object"},
        // What the Postman import writes for pm.response.json(); res.body is already parsed.
        ValueCase{"JsonParseOfParsedBody", "JSON.parse(res.body).token + JSON.parse('[1]')[0]", "abc1"},
        ValueCase{"RequireOfferedModule", "typeof require('chai').expect", "function"}),
    [](const auto& info) { return info.param.name; });

struct SetterCase {
    std::string name;
    std::string script;
    std::function<void(const HttpService::Request&)> check;
};

class RequestSetterTest : public ScriptFixture, public ::testing::WithParamInterface<SetterCase> {};

// Each setter of req and pm.request in a pre-request script changes the request that will be sent.
TEST_P(RequestSetterTest, ChangesTheRequest) {
    const auto error = run(GetParam().script, ScriptPhase::preRequest);
    ASSERT_FALSE(error) << error->text();
    GetParam().check(request);
}

INSTANTIATE_TEST_SUITE_P(
    Api, RequestSetterTest,
    ::testing::Values(
        SetterCase{"SetUrl", "req.setUrl('https://other.test/{{page}}')",
                   [](const auto& r) { EXPECT_EQ(r.url, "https://other.test/{{page}}"); }},
        SetterCase{"SetMethod", "req.setMethod('patch')", [](const auto& r) { EXPECT_EQ(r.method, "PATCH"); }},
        SetterCase{"SetHeaderReplacesInAnyCase", "req.setHeader('accept', 'text/plain')",
                   [](const auto& r) {
                       EXPECT_EQ(r.headers, (HeaderList{{"Accept", "text/plain"}, {"X-Trace", "t1"}}));
                   }},
        SetterCase{"SetHeaderAdds", "req.setHeader('X-New', 5)",
                   [](const auto& r) { EXPECT_EQ(r.headers.back(), (std::pair<std::string, std::string>{"X-New", "5"})); }},
        SetterCase{"SetHeaders", "req.setHeaders({'X-A': 'a', 'X-Trace': 't2'})",
                   [](const auto& r) {
                       EXPECT_EQ(r.headers, (HeaderList{{"Accept", "application/json"}, {"X-Trace", "t2"}, {"X-A", "a"}}));
                   }},
        SetterCase{"DeleteHeader", "req.deleteHeader('X-TRACE')",
                   [](const auto& r) { EXPECT_EQ(r.headers, (HeaderList{{"Accept", "application/json"}})); }},
        SetterCase{"SetBodyObjectAsJson", "req.setBody({n: 1})",
                   [](const auto& r) { EXPECT_EQ(r.body, std::optional<std::string>(R"({"n":1})")); }},
        SetterCase{"SetBodyText", "req.setBody('plain')",
                   [](const auto& r) { EXPECT_EQ(r.body, std::optional<std::string>("plain")); }},
        SetterCase{"PmHeadersAdd", "pm.request.headers.add({key: 'X-Pm', value: 'v'})",
                   [](const auto& r) { EXPECT_EQ(r.headers.back().first, "X-Pm"); }},
        SetterCase{"PmHeadersRemove", "pm.request.headers.remove('Accept')",
                   [](const auto& r) { EXPECT_EQ(r.headers, (HeaderList{{"X-Trace", "t1"}})); }},
        SetterCase{"PmUrlAssignment", "pm.request.url = 'https://pm.test/'",
                   [](const auto& r) { EXPECT_EQ(r.url, "https://pm.test/"); }}),
    [](const auto& info) { return info.param.name; });

struct TestCase {
    std::string name;
    std::string body; // the body of a test function, or a whole script for the legacy form
    bool passed;
    std::string message;
};

class AssertionTest : public ScriptFixture, public ::testing::WithParamInterface<TestCase> {};

// chai's own messages, the response chains, and the three ways of declaring a test.
TEST_P(AssertionTest, RecordsPassOrFailWithTheMessage) {
    const TestCase& c = GetParam();
    const std::string script = c.body.rfind("tests[", 0) == 0 ? c.body : "test('case', function () { " + c.body + " });";
    const auto error = run(script);
    ASSERT_FALSE(error) << error->text();
    ASSERT_EQ(report.tests.size(), 1U);
    EXPECT_EQ(report.tests[0].passed, c.passed);
    EXPECT_EQ(report.tests[0].message, c.message);
    EXPECT_EQ(report.tests[0].script, "request Create item");
}

INSTANTIATE_TEST_SUITE_P(
    Chai, AssertionTest,
    ::testing::Values(
        TestCase{"ExpectEqualPasses", "expect(res.status).to.equal(201);", true, ""},
        TestCase{"ExpectEqualFails", "expect(res.status).to.equal(200);", false, "AssertionError: expected 201 to equal 200"},
        TestCase{"ExpectPropertyPasses", "expect(res.body).to.have.property('id', 7);", true, ""},
        TestCase{"ExpectDeepFails", "expect(res.body.items).to.deep.equal([1, 2]);", false,
                 "AssertionError: expected [ 1, 2, 3 ] to deeply equal [ 1, 2 ]"},
        TestCase{"AssertEqualFails", "assert.equal(res.body.id, 8);", false, "AssertionError: expected 7 to equal 8"},
        TestCase{"OkKeepsChaiMeaningForValues", "expect(false).to.be.ok;", false,
                 "AssertionError: expected false to be truthy"},
        TestCase{"ResponseStatusPasses", "pm.response.to.have.status(201);", true, ""},
        TestCase{"ResponseStatusFails", "pm.response.to.have.status(200);", false,
                 "AssertionError: expected response to have status code 200 but got 201"},
        TestCase{"ResponseStatusReason", "pm.response.to.have.status('Created');", true, ""},
        TestCase{"ResponseOk", "pm.response.to.be.ok; expect(res).to.be.success;", true, ""},
        TestCase{"ResponseClientErrorFails", "expect(res).to.be.clientError;", false,
                 "AssertionError: expected response to be a client error (4xx) but got status 201"},
        TestCase{"ResponseNotFoundFails", "pm.response.to.be.notFound;", false,
                 "AssertionError: expected response to be not found (404) but got status 201"},
        TestCase{"ResponseServerErrorNegated", "pm.response.to.not.be.serverError;", true, ""},
        TestCase{"ResponseHeaderPresent", "pm.response.to.have.header('X-Rate');", true, ""},
        TestCase{"ResponseHeaderValueFails", "pm.response.to.have.header('X-Rate', '100');", false,
                 "AssertionError: expected response to have header X-Rate with value '100' but got '99'"},
        TestCase{"ResponseBodyDeep", "pm.response.to.have.body({id: 7, items: [1, 2, 3], token: 'abc'});", true, ""},
        TestCase{"ResponseBodyText", "expect(res).to.have.body('nope');", false,
                 "AssertionError: expected response body to equal 'nope' but got '{\"id\":7,\"items\":[1,2,3],\"token\":\"abc\"}'"},
        TestCase{"ThrownTextFails", "throw 'plain';", false, "Uncaught plain"},
        TestCase{"PmTestForm", "pm.expect(pm.response.code).to.be.above(200);", true, ""},
        TestCase{"LegacyTestsObject", "tests['legacy'] = responseCode.code === 200;", false, "expected a true value"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ScriptFixture, PmTest_RecordsUnderItsOwnName) {
    ASSERT_FALSE(run("pm.test('Status is 201', function () { pm.response.to.have.status(201); });"));
    ASSERT_EQ(report.tests.size(), 1U);
    EXPECT_EQ(report.tests[0].name, "Status is 201");
    EXPECT_TRUE(report.tests[0].passed);
}

} // namespace
} // namespace vantiro

namespace vantiro {
namespace {

using test_support::ScriptFixture;

// A collection run hands each request its iteration and data row; placeholders see the row below runtime values.
TEST_F(ScriptFixture, IterationData_ReachesScriptsAndPlaceholders) {
    scopes.setIteration({1, 3, {{"user", "ann"}, {"host", "data.example.test"}}});
    EXPECT_EQ(printed("pm.iterationData.get('user') + ' ' + pm.iterationData.has('nope')"), "ann false");
    EXPECT_EQ(printed("pm.info.iteration + '/' + pm.info.iterationCount + ' ' + iteration + ' ' + data.user"),
              "1/3 1 ann");
    EXPECT_EQ(printed("JSON.stringify(pm.iterationData.toObject())"), R"({"host":"data.example.test","user":"ann"})");
    EXPECT_EQ(printed("pm.variables.get('host') + ' ' + bru.interpolate('{{host}}') + ' ' + pm.environment.get('host')"),
              "data.example.test data.example.test staging.example.test");
    runtime.set("host", "runtime.example.test");
    EXPECT_EQ(printed("pm.variables.get('host')"), "runtime.example.test");
}

// Postman stores a missing value as the text "null"; Bruno's own API keeps it empty.
TEST_F(ScriptFixture, MissingValues_PostmanApiStoresNullBrunoApiStoresEmpty) {
    ASSERT_FALSE(run("pm.environment.set('a', undefined); postman.setEnvironmentVariable('b', null); "
                     "pm.collectionVariables.set('c', undefined); bru.setEnvVar('d', undefined);"));
    EXPECT_EQ(scopes.get(VariableScope::environment, "a"), "null");
    EXPECT_EQ(scopes.get(VariableScope::environment, "b"), "null");
    EXPECT_EQ(scopes.get(VariableScope::collection, "c"), "null");
    EXPECT_EQ(scopes.get(VariableScope::environment, "d"), "");
}

// bru.runner.setNextRequest and stopExecution are the runner's jumps under their Bruno names.
TEST_F(ScriptFixture, BruRunner_SetsTheNextRequestOrStops) {
    ASSERT_FALSE(run("bru.runner.setNextRequest('Login');"));
    EXPECT_EQ(report.nextRequest, std::optional<std::optional<std::string>>(std::string("Login")));
    ASSERT_FALSE(run("bru.runner.stopExecution();"));
    EXPECT_EQ(report.nextRequest, std::optional<std::optional<std::string>>(std::optional<std::string>()));
}

} // namespace
} // namespace vantiro
