/*
 * Runs short scripts against a canned request and response and compares what they print, change or
 * record with exact expected values. printed() gives the text an expression prints, and run()
 * executes a script and returns its error, if there is one; the effects are then read from the
 * fixture's request, report, runtime and scopes. Three tables drive parameterised tests for
 * reading values, changing the request and making assertions, and plain tests cover what needs
 * several steps. Within one test the steps share the fixture's state, so a later script sees what
 * an earlier one stored and their order matters.
 */
#include "scripting/script_fixture.h"
#include "support/param_name.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantiro {
namespace {

using test_support::ScriptFixture;

// One row of the reading table. expected is compared with printed text, so the number 201 and the
// string '201' look the same; a row that cares about the type has to print typeof. name becomes
// part of the gtest name, so it has to be unique and made of letters, digits or underscores.
struct ValueCase {
    std::string name;
    std::string expression;
    std::string expected;
};

class ScriptValueTest : public ScriptFixture, public ::testing::WithParamInterface<ValueCase> {};

// What each getter of res, req, pm and the legacy globals reads from the canned request and response.
TEST_P(ScriptValueTest, ReadsTheValue) {
    // A top-level comma separates arguments of the print call: the row 'a', 1, true, null prints a
    // 1 true null. An expression that uses the comma operator therefore needs parentheses of its
    // own.
    EXPECT_EQ(printed(GetParam().expression), GetParam().expected);
}

// The canned body {"id":7,"items":[1,2,3],"token":"abc"} is 38 characters long and the canned time
// is 42, so the row that adds both time getters expects 84. JSON.parse accepts the already parsed
// res.body, and its token joined to the 1 from '[1]' gives abc1. The second argument of
// headers.has is a value to match: 98 is not 99, so the answer is false. In the Buffer row é is
// the UTF-8 bytes c3 a9, so the text is 68c3a9 in hex and aMOp in base64.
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
        ValueCase{"RequireOfferedModule", "typeof require('chai').expect", "function"},
        // Postman's own API, as its runner's sandbox has it.
        ValueCase{"PmResponseHeadersGetInAnyCase", "pm.response.headers.get('CONTENT-type')", "application/json"},
        ValueCase{"PmResponseHeadersHas", "pm.response.headers.has('X-RATE') + ' ' + pm.response.headers.has('x-rate', '98')",
                  "true false"},
        ValueCase{"PmResponseHeadersToObject", "JSON.stringify(pm.response.headers.toObject())",
                  R"({"content-type":"application/json","x-rate":"99"})"},
        ValueCase{"PmResponseHeadersEachAndAll",
                  "(function () { var keys = []; pm.response.headers.each(function (h) { keys.push(h.key + '=' + h.value); });"
                  " return keys.join() + ' ' + pm.response.headers.all().length + ' ' + pm.response.headers.count(); })()",
                  "content-type=application/json,x-rate=99 2 2"},
        ValueCase{"PmResponseTextIsTheBodyText", "typeof pm.response.text() + ' ' + pm.response.text()",
                  R"(string {"id":7,"items":[1,2,3],"token":"abc"})"},
        ValueCase{"PmResponseJsonAndReason", "pm.response.json().items[2] + ' ' + pm.response.reason()", "3 Created"},
        ValueCase{"PmResponseTimeAndSize", "pm.response.responseTime + ' ' + pm.response.responseSize", "42 38"},
        ValueCase{"PmEnvironmentHasAndToObject",
                  "pm.environment.has('host') + ' ' + pm.environment.has('nope') + ' ' + JSON.stringify(pm.environment.toObject())",
                  R"(true false {"host":"staging.example.test","token":"env"})"},
        ValueCase{"PmTestReturnsPm", "pm.test('t', function () {}) === pm && pm.test.index() === 1", "true"},
        ValueCase{"PmInfo", "[pm.info.requestName, pm.info.requestId, pm.info.iteration, pm.info.eventName].join('|')",
                  "Create item||0|test"},
        ValueCase{"PmRequestUrlResolvedAfterTheSend", "pm.request.url.toString() + ' ' + pm.request.url.getHost()",
                  "https://api.example.test/items?page=1 api.example.test"},
        ValueCase{"PmRequestUrlParts",
                  "pm.request.url.protocol + ' ' + pm.request.url.getPath() + ' ' + pm.request.url.query.get('page') + ' ' +"
                  " pm.request.url.getQueryString()",
                  "https /items 1 page=1"},
        ValueCase{"PmRequestHeadersAndBody",
                  "pm.request.headers.get('accept') + ' ' + pm.request.method + ' ' + pm.request.body.mode + ' ' + pm.request.body.raw",
                  R"(application/json GET raw {"name":"widget"})"},
        ValueCase{"PmVariablesToObjectResolves", "pm.variables.toObject().page + pm.variables.toObject().host",
                  "1staging.example.test"},
        ValueCase{"LegacyResponseHeadersInAnyCase", "responseHeaders['Content-Type'] + ' ' + responseHeaders['X-RATE']",
                  "application/json 99"},
        ValueCase{"LegacyRequest", "request.method + ' ' + request.url + ' ' + request.headers.Accept + ' ' + request.data",
                  R"(GET https://api.example.test/items?page=1 application/json {"name":"widget"})"},
        ValueCase{"LegacyResponseBodyHas", "responseBody.has('token') + ' ' + responseBody.has('nope') + ' ' + responseBody.has(/\\d/)",
                  "true false true"},
        ValueCase{"DateAddDays", "new Date(Date.UTC(2024, 0, 30)).addDays(7).toISOString()", "2024-02-06T00:00:00.000Z"},
        ValueCase{"DateAddHoursAndMonths", "new Date(Date.UTC(2024, 0, 15, 12)).addHours(2).addMonths(1).toISOString()",
                  "2024-02-15T14:00:00.000Z"},
        ValueCase{"BufferBase64AndHex",
                  "Buffer.from('user:pass').toString('base64') + ' ' + Buffer.from('dXNlcjpwYXNz', 'base64').toString() + ' ' +"
                  " Buffer.from('h\u00e9').toString('hex') + ' ' + Buffer.from('68c3a9', 'hex').toString('base64')",
                  "dXNlcjpwYXNz user:pass 68c3a9 aMOp"},
        ValueCase{"RequireAjv",
                  "(function () { var Ajv = require('ajv'); var ajv = new Ajv(); var check = ajv.compile({required: ['a']});"
                  " return ajv.validate({type: 'object'}, {}) + ' ' + check({}) + ' ' + check.errors[0].message; })()",
                  "true false should have required property 'a'"},
        ValueCase{"Tv4Validate",
                  "tv4.validate({id: 7}, {properties: {id: {type: 'string'}}}) + ' ' + tv4.error.message + ' ' +"
                  " tv4.validate({id: 'x'}, {properties: {id: {type: 'string'}}})",
                  "false should be string true"}),
    [](const auto& info) { return info.param.name; });

// One row of the setter table: script runs before the send, and check then looks at the request it
// left behind. The check gets a const reference, so it can compare but not alter.
struct SetterCase {
    std::string name;
    std::string script;
    std::function<void(const HttpService::Request&)> check;
};

class RequestSetterTest : public ScriptFixture, public ::testing::WithParamInterface<SetterCase> {};

// Each setter of req and pm.request in a pre-request script changes the request that will be sent.
TEST_P(RequestSetterTest, ChangesTheRequest) {
    // The phase matters: a pre-request script works on the request that is still to be sent. The
    // assertion below is fatal, so after a script error check does not judge a half-changed
    // request.
    const auto error = run(GetParam().script, ScriptPhase::preRequest);
    ASSERT_FALSE(error) << error->text();
    // Placeholders are still unresolved at this point, so SetUrl expects the literal {{page}} in
    // the URL.
    GetParam().check(request);
}

// The rows start from a GET with page=1 in the query, the headers Accept: application/json and
// X-Trace: t1, and the json body {"name":"widget"}. Comparing a whole header list, not a single
// entry, also catches a setter that disturbs a neighbour, changes the order or leaves a duplicate.
INSTANTIATE_TEST_SUITE_P(
    Api, RequestSetterTest,
    ::testing::Values(
        SetterCase{"SetUrl", "req.setUrl('https://other.test/{{page}}')",
                   [](const auto& r) { EXPECT_EQ(r.url, "https://other.test/{{page}}"); }},
        SetterCase{"SetMethod", "req.setMethod('patch')", [](const auto& r) { EXPECT_EQ(r.method, "PATCH"); }},
        SetterCase{"SetHeaderReplacesInAnyCase", "req.setHeader('accept', 'text/plain')",
                   [](const auto& r) {
                       // The script says accept, but the stored spelling Accept and its place in
                       // the list stay; just the value is replaced.
                       EXPECT_EQ(r.headers, (HeaderList{{"Accept", "text/plain"}, {"X-Trace", "t1"}}));
                   }},
        SetterCase{"SetHeaderAdds", "req.setHeader('X-New', 5)",
                   [](const auto& r) { EXPECT_EQ(r.headers.back(), (std::pair<std::string, std::string>{"X-New", "5"})); }},
        SetterCase{"SetHeaders", "req.setHeaders({'X-A': 'a', 'X-Trace': 't2'})",
                   [](const auto& r) {
                       // setHeaders merges instead of replacing the list: Accept stays, X-Trace is
                       // updated in place, and X-A, though first in the script's object, goes to
                       // the end because it is new.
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
                   [](const auto& r) { EXPECT_EQ(r.url, "https://pm.test/"); }},
        // Values built from variables reach the request whole (the token too, not only "Bearer ").
        SetterCase{"PmHeadersAddWithAnExpression",
                   "pm.request.headers.add({key: 'Authorization', value: 'Bearer ' + pm.environment.get('token')})",
                   [](const auto& r) {
                       // Unlike a {{token}} placeholder, pm.environment.get is evaluated while the
                       // script runs, so the request already holds the value env.
                       EXPECT_EQ(r.headers, (HeaderList{{"Accept", "application/json"}, {"X-Trace", "t1"},
                                                        {"Authorization", "Bearer env"}}));
                   }},
        SetterCase{"PmHeadersAddKeepsAnEarlierOneOfTheName", "pm.request.headers.add('x-trace: t2')",
                   [](const auto& r) {
                       // add does not look for an existing name, so X-Trace: t1 and x-trace: t2
                       // stand side by side; upsert is the call that replaces. The row also shows
                       // a header given as one line of text, split at the colon.
                       EXPECT_EQ(r.headers,
                                 (HeaderList{{"Accept", "application/json"}, {"X-Trace", "t1"}, {"x-trace", "t2"}}));
                   }},
        SetterCase{"PmHeadersUpsertReplacesInAnyCase", "pm.request.headers.upsert({key: 'accept', value: 'text/csv'});"
                                                       "pm.request.upsertHeader({key: 'X-New', value: 1})",
                   [](const auto& r) {
                       // One upsert hits and one misses: accept overwrites the value of Accept in
                       // place, and X-New is appended. Its number 1 is stored as text, since
                       // header values are strings.
                       EXPECT_EQ(r.headers, (HeaderList{{"Accept", "text/csv"}, {"X-Trace", "t1"}, {"X-New", "1"}}));
                   }},
        SetterCase{"PmRemoveHeaderAndAddHeader", "pm.request.removeHeader('ACCEPT'); pm.request.addHeader({key: 'A', value: 'b'})",
                   [](const auto& r) { EXPECT_EQ(r.headers, (HeaderList{{"X-Trace", "t1"}, {"A", "b"}})); }},
        SetterCase{"PmUrlQueryAddAndRemove", "pm.request.url.query.add({key: 'q', value: '{{term}}'});"
                                             "pm.request.url.query.remove('page')",
                   [](const auto& r) { EXPECT_EQ(r.url, "https://api.example.test/items?q={{term}}"); }},
        SetterCase{"PmAddAndRemoveQueryParams", "pm.request.addQueryParams('a=1&b'); pm.request.addQueryParams([{key: 'c', value: 2}]);"
                                                "pm.request.removeQueryParams(['b'])",
                   [](const auto& r) { EXPECT_EQ(r.url, "https://api.example.test/items?page=1&a=1&c=2"); }},
        SetterCase{"PmUrlPartsChanged", "pm.request.url.host = ['other', 'test']; pm.request.url.protocol = 'http';"
                                        "pm.request.url.path.push('7'); pm.request.url.update(pm.request.url.toString() + '#top')",
                   [](const auto& r) { EXPECT_EQ(r.url, "http://other.test/items/7?page=1#top"); }},
        SetterCase{"PmMethodAssignment", "pm.request.method = 'put'", [](const auto& r) { EXPECT_EQ(r.method, "PUT"); }},
        SetterCase{"PmBodyRawAssignment", "var b = JSON.parse(pm.request.body.raw); b.n = 2; pm.request.body.raw = JSON.stringify(b)",
                   [](const auto& r) {
                       EXPECT_EQ(r.body, std::optional<std::string>(R"({"name":"widget","n":2})"));
                       // Assigning raw text leaves the body type alone, so the send can still
                       // derive its content type from json.
                       EXPECT_EQ(r.bodyType, "json");
                   }},
        SetterCase{"PmBodyUpdateToUrlEncoded",
                   "pm.request.body.update({mode: 'urlencoded', urlencoded: [{key: 'a', value: '1'}]});"
                   "pm.request.body.urlencoded.add({key: 'b', value: '{{token}}', disabled: true})",
                   [](const auto& r) {
                       EXPECT_EQ(r.bodyType, "form-urlencoded");
                       // A form is kept as a JSON array of entries, not as encoded text. The
                       // disabled entry stays, with enabled false, and {{token}} stays unresolved;
                       // both are dealt with on sending, where an entry that is off is left out.
                       // An entry without a type is text.
                       EXPECT_EQ(r.body, std::optional<std::string>(
                                             R"([{"key":"a","value":"1","enabled":true,"type":"text"},)"
                                             R"({"key":"b","value":"{{token}}","enabled":false,"type":"text"}])"));
                   }},
        SetterCase{"PmBodyFormdataWithAFile",
                   "pm.request.body = {mode: 'formdata', formdata: [{key: 'f', type: 'file', src: '/tmp/a.txt'}, {key: 't', value: 'v'}]}",
                   [](const auto& r) {
                       // The mode formdata becomes multipart-form. The array layout is that of the
                       // urlencoded form, with a file entry's src stored as its value and type
                       // telling the path apart from plain text.
                       EXPECT_EQ(r.bodyType, "multipart-form");
                       EXPECT_EQ(r.body, std::optional<std::string>(
                                             R"([{"key":"f","value":"/tmp/a.txt","enabled":true,"type":"file"},)"
                                             R"({"key":"t","value":"v","enabled":true,"type":"text"}])"));
                   }},
        SetterCase{"PmBodyUpdateWithText", "pm.request.body.update('plain words')",
                   [](const auto& r) {
                       EXPECT_EQ(r.body, std::optional<std::string>("plain words"));
                       EXPECT_EQ(r.bodyType, "json"); // a raw body keeps the kind it had
                   }},
        SetterCase{"PmBodyRemoved", "pm.request.body = undefined",
                   [](const auto& r) {
                       // Body and type have to go together: leaving json behind would describe a
                       // body that no longer exists.
                       EXPECT_FALSE(r.body);
                       EXPECT_EQ(r.bodyType, "none");
                   }},
        // Reading the request changes nothing, not even the text of a URL that reads back the same.
        SetterCase{"PmRequestOnlyRead",
                   "pm.request.url.toString(); pm.request.headers.toObject(); pm.request.body.toString(); request.data;",
                   [](const auto& r) {
                       EXPECT_EQ(r.url, "https://api.example.test/items?page=1");
                       EXPECT_EQ(r.headers, (HeaderList{{"Accept", "application/json"}, {"X-Trace", "t1"}}));
                       EXPECT_EQ(r.body, std::optional<std::string>(R"({"name":"widget"})"));
                   }}),
    [](const auto& info) { return info.param.name; });

// One row of the assertion table. message is compared in full, prefix included, and is empty for a
// row that passes.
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
    // rfind with position 0 tests for a prefix, so a body that mentions tests[ further on is still
    // wrapped. expect(...) becomes the body of test('case', function () { ... }), while
    // tests['legacy'] = ... runs as a whole script, because it declares its test by assignment.
    const std::string script = c.body.rfind("tests[", 0) == 0 ? c.body : "test('case', function () { " + c.body + " });";
    const auto error = run(script);
    // A failed assertion or a thrown value inside a test function is recorded in the report and is
    // not a script error, so failing rows get past this line too.
    ASSERT_FALSE(error) << error->text();
    // A test function gives one record however many assertions it holds. The check is fatal
    // because index 0 is read below.
    ASSERT_EQ(report.tests.size(), 1U);
    EXPECT_EQ(report.tests[0].passed, c.passed);
    EXPECT_EQ(report.tests[0].message, c.message);
    EXPECT_EQ(report.tests[0].script, "request Create item");
}

// The canned status 201 and time 42 decide the rows about status and time. The failing schema row
// collects three errors instead of stopping at the first: name is missing, id 7 is not a string,
// and items[2] is 3, above the maximum 2. A thrown string is no Error object, so it is reported as
// Uncaught plain. A legacy test yields just a boolean, hence the fixed text about a true value.
// The object in the nested property message is shortened by chai, so these texts depend on its
// formatting.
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
        TestCase{"ResponseSuccess", "pm.response.to.be.success; expect(res).to.be.success;", true, ""},
        // As in Postman's runner, ok means exactly 200.
        TestCase{"ResponseOkIsExactly200", "pm.response.to.be.ok;", false,
                 "AssertionError: expected response to be ok (200) but got status 201"},
        TestCase{"ResponseNotOk", "pm.response.to.not.be.ok;", true, ""},
        TestCase{"JsonBody", "pm.response.to.have.jsonBody(); pm.response.to.have.jsonBody('items[1]');"
                             "pm.response.to.have.jsonBody('token', 'abc');", true, ""},
        TestCase{"JsonBodyDeepEqual", "pm.response.to.have.jsonBody({id: 7, items: [1, 2, 3], token: 'abc'});", true, ""},
        TestCase{"JsonBodyPathFails", "pm.response.to.have.jsonBody('missing.path');", false,
                 "AssertionError: expected { id: 7, items: [ 1, 2, 3 ], …(1) } to have nested property 'missing.path'"},
        TestCase{"ResponseTimeChained", "pm.response.to.have.responseTime.below(100); pm.response.to.have.responseTime(42);",
                 true, ""},
        TestCase{"ResponseTimeFails", "pm.response.to.have.responseTime.above(100);", false,
                 "AssertionError: expected 42 to be above 100"},
        TestCase{"StatusCodeAndReason", "pm.response.to.have.statusCode(201); pm.response.to.have.statusReason('Created');"
                                        "pm.response.to.have.statusCodeClass(2);", true, ""},
        TestCase{"JsonSchemaPasses",
                 "pm.response.to.have.jsonSchema({type: 'object', required: ['id', 'items'], properties: {id: {type: 'integer',"
                 " minimum: 1}, items: {type: 'array', items: {type: 'number'}, minItems: 3}, token: {enum: ['abc']}},"
                 " additionalProperties: false});",
                 true, ""},
        TestCase{"JsonSchemaFailsWithEveryError",
                 "pm.response.to.have.jsonSchema({type: 'object', required: ['name'], properties: {id: {type: 'string'},"
                 " items: {type: 'array', items: {type: 'integer', maximum: 2}}}});",
                 false,
                 "AssertionError: expected data to satisfy schema but found following errors: \ndata should have required "
                 "property 'name', data.id should be string, data.items[2] should be <= 2"},
        TestCase{"JsonSchemaOnAValue", "pm.expect({a: [1, 'x']}).to.have.jsonSchema({properties: {a: {type: 'array',"
                                       " items: {anyOf: [{type: 'number'}, {type: 'string'}]}}}});", true, ""},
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

// The cookies a response sets (repeated Set-Cookie lines arrive joined, commas of their dates included) through
// pm.cookies, the response assertion and the legacy names.
TEST_F(ScriptFixture, ResponseCookies_AreReadThroughEveryName) {
    // Holds two cookies. The comma after HttpOnly starts a new cookie while the one in Wed, 21 Oct
    // belongs to the date, so splitting at each comma would produce a third, bogus entry.
    response.headers.emplace_back("set-cookie",
                                  "sid=s1; Path=/; HttpOnly, theme=dark; Path=/app; Expires=Wed, 21 Oct 2037 07:28:00 GMT");
    EXPECT_EQ(printed("pm.cookies.get('sid') + ' ' + pm.cookies.has('sid') + ' ' + pm.cookies.has('nope') + ' ' +"
                      " JSON.stringify(pm.cookies.toObject())"),
              R"(s1 true false {"sid":"s1","theme":"dark"})");
    // Index 1 is theme, as the list keeps the order of the header. A name that was not set gives
    // undefined, so reading .value from it would throw.
    EXPECT_EQ(printed("responseCookies.length + ' ' + responseCookies[1].name + ' ' + responseCookies[1].path + ' ' +"
                      " postman.getResponseCookie('sid').value + ' ' + postman.getResponseCookie('sid').httpOnly + ' ' +"
                      " postman.getResponseCookie('nope')"),
              "2 theme /app s1 true undefined");
    report = {};
    // Without a second argument the assertion tests for presence; with one it also compares the
    // value, so theme has to be dark.
    ASSERT_FALSE(run("pm.test('cookies', function () { pm.response.to.have.cookie('sid');"
                     " pm.response.to.have.cookie('theme', 'dark'); pm.response.to.not.have.cookie('nope'); });"));
    ASSERT_EQ(report.tests.size(), 1U);
    EXPECT_TRUE(report.tests[0].passed) << report.tests[0].message;
}

// Scripts imported before Postman scripts were kept as written hold the rewritten forms; they run as they did.
TEST_F(ScriptFixture, ScriptsStoredInTheRewrittenForm_StillRun) {
    // bru.getVar reads runtime values. page is 1 for placeholders in this fixture, but there is no
    // runtime value of that name yet, so the fallback 2 is stored.
    ASSERT_FALSE(run("req.setHeader('X-Id', 'abc');\nbru.setVar('page', bru.getVar('page') || 2);",
                     ScriptPhase::preRequest));
    EXPECT_EQ(request.headers.back(), (std::pair<std::string, std::string>{"X-Id", "abc"}));
    // Runs on the same fixture after the pre-request script, so page from the first run is still
    // there at the end. const, an arrow function and JSON.parse of the already parsed body have to
    // work here.
    ASSERT_FALSE(run("test(\"ok\", function() {\n  expect(res.status).to.equal(201);\n});\n"
                     "test('headers', () => {\n  expect(res.headers['x-rate']).to.equal('99');\n});\n"
                     "bru.setVar('t', JSON.parse(res.body).token);\n"
                     "const b = JSON.parse(res.body); bru.setVar('n', b.items.length);"));
    ASSERT_EQ(report.tests.size(), 2U);
    EXPECT_TRUE(report.tests[0].passed) << report.tests[0].message;
    EXPECT_TRUE(report.tests[1].passed) << report.tests[1].message;
    EXPECT_EQ(runtime.get("t"), "abc");
    EXPECT_EQ(runtime.get("n"), "3");
    EXPECT_EQ(runtime.get("page"), "2");
}

// The same script written against Postman's API: each name reaches what it names.
TEST_F(ScriptFixture, PostmanScriptsRunAsWritten_EachNameReachingItsScope) {
    // The first test has a name that looks like code and takes a done callback: the name has to
    // arrive unchanged, and calling done() at once still gives one record. The second test reads
    // back typed values and finds count through pm.variables as well, which looks across scopes.
    ASSERT_FALSE(run("pm.test(\"[pm.response.code] is 201\", function (done) {\n"
                     "  pm.response.to.have.status(201);\n  done();\n});\n"
                     "pm.environment.set('token', pm.response.json().token);\n"
                     "pm.collectionVariables.set('count', pm.response.json().items.length);\n"
                     "pm.globals.set('flag', true);\n"
                     "pm.variables.set('run', 'r');\n"
                     "pm.test('typed', function () {\n"
                     "  pm.expect(pm.collectionVariables.get('count')).to.equal(3);\n"
                     "  pm.expect(pm.globals.get('flag')).to.equal(true);\n"
                     "  pm.expect(pm.variables.get('count')).to.equal(3);\n"
                     "});\n"
                     "pm.environment.set('gone', 1); pm.environment.unset('gone');"));
    ASSERT_EQ(report.tests.size(), 2U);
    EXPECT_EQ(report.tests[0].name, "[pm.response.code] is 201");
    EXPECT_TRUE(report.tests[0].passed) << report.tests[0].message;
    EXPECT_TRUE(report.tests[1].passed) << report.tests[1].message;
    EXPECT_EQ(scopes.get(VariableScope::environment, "token"), "abc");
    // The scopes hold text, for 3 and true alike, although the script got back a number and a
    // boolean.
    EXPECT_EQ(scopes.get(VariableScope::collection, "count"), "3");
    EXPECT_EQ(scopes.get(VariableScope::global, "flag"), "true");
    // unset removes the variable; an empty string left behind would make this optional hold a
    // value and fail the check.
    EXPECT_FALSE(scopes.get(VariableScope::environment, "gone"));
    EXPECT_EQ(runtime.get("run"), "r");
    // A token here would mean that the environment write also landed in the runtime values, which
    // win over the environment when a name is looked up.
    EXPECT_FALSE(runtime.get("token"));
}

// A value keeps its type only while its scope still holds the text it was stored as.
TEST_F(ScriptFixture, TypedValues_LastAsLongAsTheirText) {
    // The outer parentheses make this one argument: set runs first, then the type of the value
    // read back is printed.
    EXPECT_EQ(printed("(pm.environment.set('n', 42), typeof pm.environment.get('n'))"), "number");
    // A separate script run still gets a number, so the type is remembered beyond the script that
    // stored it.
    EXPECT_EQ(printed("typeof pm.environment.get('n')"), "number");
    // Removing the variable and storing the same text from outside keeps the type: the next script
    // still sees n as a number, because what counts is that the text is 42 again, not who wrote
    // it.
    ASSERT_TRUE(scopes.unset(VariableScope::environment, "n"));
    scopes.set(VariableScope::environment, "n", "42");
    EXPECT_EQ(printed("(pm.environment.set('o', {a: [1]}), pm.environment.get('o').a.length + typeof pm.environment.get('n'))"),
              "1number");
    // The text no longer matches the stored object, so the next read gives the plain text changed.
    scopes.set(VariableScope::environment, "o", "changed");
    // Storing the string '7' records a string, so a text that looks like a number is not turned
    // into one.
    EXPECT_EQ(printed("pm.environment.get('o') + ' ' + (pm.environment.set('n', '7'), typeof pm.environment.get('n'))"),
              "changed string");
    // Each read of stored data is a copy of its own.
    EXPECT_EQ(printed("(pm.environment.set('o', {a: 1}), pm.environment.get('o').a = 2, pm.environment.get('o').a)"), "1");
}

// The assertion table uses the bare test() under the fixed name case and does not check names;
// this covers pm.test and the name it records.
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
    // Sets iteration number 1, a count of 3 and a row of two values. host is also an environment
    // variable, which lets the lines below show which one wins.
    scopes.setIteration({1, 3, {{"user", "ann"}, {"host", "data.example.test"}}});
    EXPECT_EQ(printed("pm.iterationData.get('user') + ' ' + pm.iterationData.has('nope')"), "ann false");
    EXPECT_EQ(printed("pm.info.iteration + '/' + pm.info.iterationCount + ' ' + iteration + ' ' + data.user"),
              "1/3 1 ann");
    // The keys come out with host first although the row lists user first, so the row's order is
    // not kept.
    EXPECT_EQ(printed("JSON.stringify(pm.iterationData.toObject())"), R"({"host":"data.example.test","user":"ann"})");
    // pm.variables and placeholders both prefer the row over the environment, while pm.environment
    // reads its own scope and is not shadowed.
    EXPECT_EQ(printed("pm.variables.get('host') + ' ' + bru.interpolate('{{host}}') + ' ' + pm.environment.get('host')"),
              "data.example.test data.example.test staging.example.test");
    // A value set between two scripts is seen by the next one, and it now hides the row's host.
    runtime.set("host", "runtime.example.test");
    EXPECT_EQ(printed("pm.variables.get('host')"), "runtime.example.test");
}

// Postman stores a missing value as the text "null"; Bruno's own API keeps it empty.
TEST_F(ScriptFixture, MissingValues_PostmanApiStoresNullBrunoApiStoresEmpty) {
    // The Postman calls treat undefined and null alike, the legacy postman object included.
    ASSERT_FALSE(run("pm.environment.set('a', undefined); postman.setEnvironmentVariable('b', null); "
                     "pm.collectionVariables.set('c', undefined); bru.setEnvVar('d', undefined);"));
    EXPECT_EQ(scopes.get(VariableScope::environment, "a"), "null");
    EXPECT_EQ(scopes.get(VariableScope::environment, "b"), "null");
    EXPECT_EQ(scopes.get(VariableScope::collection, "c"), "null");
    // The variable exists and holds an empty text; a missing variable would give an empty optional
    // and fail the comparison.
    EXPECT_EQ(scopes.get(VariableScope::environment, "d"), "");
}

// bru.runner.setNextRequest and stopExecution are the runner's jumps under their Bruno names.
TEST_F(ScriptFixture, BruRunner_SetsTheNextRequestOrStops) {
    ASSERT_FALSE(run("bru.runner.setNextRequest('Login');"));
    // Two optionals are nested: an empty outer one means that the script asked for nothing, an
    // inner value names the request to go to, and an empty inner one asks the run to stop.
    EXPECT_EQ(report.nextRequest, std::optional<std::optional<std::string>>(std::string("Login")));
    ASSERT_FALSE(run("bru.runner.stopExecution();"));
    // The inner optional is spelled out, because std::nullopt would build an empty outer one,
    // which does not ask for a stop.
    EXPECT_EQ(report.nextRequest, std::optional<std::optional<std::string>>(std::optional<std::string>()));
}

} // namespace
} // namespace vantiro
