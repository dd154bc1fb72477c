// Every member of Postman's script API that its runner's sandbox documents (its type definitions and the
// postman-collection objects they name) is there, with the kind of value it has there.
#include "scripting/script_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantiro {
namespace {

using test_support::ScriptFixture;

// One object of the script API with the members it must have. Each value becomes a test of its
// own, so a missing member is reported under the object it belongs to.
struct MembersCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and contain
    // only letters, digits and underscores, as GoogleTest demands.
    std::string name;
    // The phase decides what exists: the case PmBeforeTheSend expects pm.response to be undefined
    // before the request is sent, while the case Pm expects an object in the test phase.
    ScriptPhase phase;
    // The object the members belong to, as a script reaches it.
    std::string owner;
    // Each member and the typeof it has.
    std::vector<std::pair<std::string, std::string>> members;
};

// The base fixture brings the runtime and the report; the parameter interface adds GetParam,
// through which the test body receives its case.
class PostmanMembersTest : public ScriptFixture, public ::testing::WithParamInterface<MembersCase> {};

// Writes a small script that prints the typeof of each listed member, runs it once and compares
// the printed text. For the case Test, the owner is pm.test and the expected output is
// "index=function" and "skip=function" on two lines.
TEST_P(PostmanMembersTest, EveryDocumentedMemberIsThere) {
    const MembersCase& c = GetParam();
    // The owner is pasted in as source and evaluated once, so it may be any expression, such as
    // the call pm.cookies.jar(). Bare globals have no owner, so the case LegacyGlobals gathers
    // them into an object inside a function; a global that does not exist makes that script fail
    // with a ReferenceError.
    std::string code = "var owner = " + c.owner + "; var found = [];";
    for (const auto& [member, type] : c.members) {
        // Reading an absent property gives undefined instead of an error, so a missing member
        // shows up as "name=undefined" and the remaining ones are still listed. Member names go
        // into single-quoted literals and so must not contain a quote or a backslash.
        code += "found.push('" + member + "=' + typeof owner['" + member + "']);";
    }
    // The doubled backslash leaves the newline escape for the script to interpret. Joining
    // everything first makes a single console entry out of all members.
    code += "console.log(found.join('\\n'));";
    // A run that succeeds returns no error. Stopping here avoids comparing the output of a script
    // that broke off, for example because the owner itself does not exist.
    ASSERT_FALSE(run(code, c.phase));
    // Guards console[0] and also makes sure that the script printed nothing else.
    ASSERT_EQ(report.console.size(), 1U);
    std::string expected;
    for (const auto& [member, type] : c.members) {
        // Builds the same text on the C++ side, in the order of the list, with a newline before
        // each entry but the first. Since both texts come from the same list, reordering a case's
        // members cannot break the test.
        expected += (expected.empty() ? "" : "\n") + member + "=" + type;
    }
    EXPECT_EQ(report.console[0].text, expected);
}

// Shared by the five variable scopes, from pm.globals to pm.iterationData, so a method added here
// is demanded of all of them.
const std::vector<std::pair<std::string, std::string>> kScope = {
    {"has", "function"},   {"get", "function"},    {"set", "function"},      {"unset", "function"},
    {"clear", "function"}, {"toObject", "function"}, {"replaceIn", "function"}, {"toJSON", "function"}};
// Shared by the request headers, the query parameters and the response headers, which must offer
// the same list methods. The entry "members" is data rather than a method; typeof reports "object"
// for an array as well as for a plain object.
const std::vector<std::pair<std::string, std::string>> kList = {
    {"add", "function"},      {"append", "function"},   {"prepend", "function"}, {"insert", "function"},
    {"insertAfter", "function"}, {"populate", "function"}, {"repopulate", "function"}, {"assimilate", "function"},
    {"upsert", "function"},   {"remove", "function"},   {"clear", "function"},   {"get", "function"},
    {"one", "function"},      {"has", "function"},      {"idx", "function"},     {"indexOf", "function"},
    {"count", "function"},    {"all", "function"},      {"each", "function"},    {"filter", "function"},
    {"find", "function"},     {"map", "function"},      {"reduce", "function"},  {"toObject", "function"},
    {"toJSON", "function"},   {"toString", "function"}, {"members", "object"}};

// Runs the test above once per case. The function at the end turns the case's name into the test's
// name, giving for example Sandbox/PostmanMembersTest.EveryDocumentedMemberIsThere/CookieJar, so a
// single object can be picked with a filter. An owner may itself be a function, as pm.test is,
// since functions carry properties too. Expecting "undefined" is how a case demands that a member
// is absent in its phase.
INSTANTIATE_TEST_SUITE_P(
    Sandbox, PostmanMembersTest,
    ::testing::Values(
        MembersCase{"Pm", ScriptPhase::test, "pm",
                    {{"info", "object"}, {"globals", "object"}, {"environment", "object"},
                     {"collectionVariables", "object"}, {"variables", "object"}, {"iterationData", "object"},
                     {"request", "object"}, {"response", "object"}, {"cookies", "object"}, {"visualizer", "object"},
                     {"sendRequest", "function"}, {"execution", "object"}, {"require", "function"},
                     {"expect", "function"}, {"test", "function"}}},
        MembersCase{"PmBeforeTheSend", ScriptPhase::preRequest, "pm",
                    {{"request", "object"}, {"response", "undefined"}, {"cookies", "object"},
                     {"sendRequest", "function"}, {"execution", "object"}}},
        MembersCase{"Info", ScriptPhase::test, "pm.info",
                    {{"eventName", "string"}, {"iteration", "number"}, {"iterationCount", "number"},
                     {"requestName", "string"}, {"requestId", "string"}}},
        MembersCase{"Globals", ScriptPhase::test, "pm.globals", kScope},
        MembersCase{"Environment", ScriptPhase::test, "pm.environment", kScope},
        MembersCase{"CollectionVariables", ScriptPhase::test, "pm.collectionVariables", kScope},
        MembersCase{"Variables", ScriptPhase::test, "pm.variables", kScope},
        MembersCase{"IterationData", ScriptPhase::test, "pm.iterationData", kScope},
        MembersCase{"Test", ScriptPhase::test, "pm.test", {{"index", "function"}, {"skip", "function"}}},
        MembersCase{"Execution", ScriptPhase::preRequest, "pm.execution",
                    {{"setNextRequest", "function"}, {"skipRequest", "function"}, {"location", "object"}}},
        MembersCase{"ExecutionLocation", ScriptPhase::test, "pm.execution.location", {{"current", "string"}}},
        MembersCase{"Visualizer", ScriptPhase::test, "pm.visualizer", {{"set", "function"}, {"clear", "function"}}},
        MembersCase{"Cookies", ScriptPhase::test, "pm.cookies",
                    {{"get", "function"}, {"has", "function"}, {"toObject", "function"}, {"one", "function"},
                     {"all", "function"}, {"each", "function"}, {"count", "function"}, {"jar", "function"}}},
        MembersCase{"CookieJar", ScriptPhase::test, "pm.cookies.jar()",
                    {{"get", "function"}, {"getAll", "function"}, {"set", "function"}, {"unset", "function"},
                     {"clear", "function"}}},
        MembersCase{"Request", ScriptPhase::preRequest, "pm.request",
                    {{"url", "object"}, {"method", "string"}, {"headers", "object"}, {"body", "object"},
                     {"getHeaders", "function"}, {"forEachHeader", "function"}, {"addHeader", "function"},
                     {"removeHeader", "function"}, {"upsertHeader", "function"}, {"addQueryParams", "function"},
                     {"removeQueryParams", "function"}, {"update", "function"}, {"size", "function"},
                     {"toJSON", "function"}}},
        MembersCase{"RequestHeaders", ScriptPhase::preRequest, "pm.request.headers", kList},
        MembersCase{"RequestUrl", ScriptPhase::preRequest, "pm.request.url",
                    {{"protocol", "string"}, {"host", "object"}, {"path", "object"}, {"query", "object"},
                     {"variables", "object"}, {"toString", "function"}, {"getHost", "function"},
                     {"getPath", "function"}, {"getPathWithQuery", "function"}, {"getQueryString", "function"},
                     {"getRemote", "function"}, {"getRaw", "function"}, {"getOAuth1BaseUrl", "function"},
                     {"update", "function"}, {"addQueryParams", "function"}, {"removeQueryParams", "function"},
                     {"toJSON", "function"}}},
        MembersCase{"RequestUrlQuery", ScriptPhase::preRequest, "pm.request.url.query", kList},
        MembersCase{"RequestBody", ScriptPhase::preRequest, "pm.request.body",
                    {{"mode", "string"}, {"raw", "string"}, {"update", "function"}, {"isEmpty", "function"},
                     {"toString", "function"}, {"toJSON", "function"}}},
        MembersCase{"Response", ScriptPhase::test, "pm.response",
                    {{"code", "number"}, {"status", "string"}, {"headers", "object"}, {"cookies", "object"},
                     {"responseTime", "number"}, {"responseSize", "number"}, {"text", "function"},
                     {"json", "function"}, {"reason", "function"}, {"size", "function"}, {"dataURI", "function"},
                     {"toJSON", "function"}, {"to", "object"}}},
        MembersCase{"ResponseHeaders", ScriptPhase::test, "pm.response.headers", kList},
        MembersCase{"ResponseToHave", ScriptPhase::test, "pm.response.to.have",
                    {{"status", "function"}, {"header", "function"}, {"body", "function"}, {"jsonBody", "function"},
                     {"jsonSchema", "function"}}},
        MembersCase{"LegacyGlobals", ScriptPhase::test, "(function () { return {postman: postman, tests: tests,"
                    " globals: globals, environment: environment, data: data, request: request,"
                    " responseCookies: responseCookies, responseHeaders: responseHeaders, responseTime: responseTime,"
                    " responseCode: responseCode, responseBody: responseBody, iteration: iteration, atob: atob,"
                    " btoa: btoa, tv4: tv4, xml2Json: xml2Json}; })()",
                    {{"postman", "object"}, {"tests", "object"}, {"globals", "object"}, {"environment", "object"},
                     {"data", "object"}, {"request", "object"}, {"responseCookies", "object"},
                     {"responseHeaders", "object"}, {"responseTime", "number"}, {"responseCode", "object"},
                     {"responseBody", "string"}, {"iteration", "number"}, {"atob", "function"}, {"btoa", "function"},
                     {"tv4", "object"}, {"xml2Json", "function"}}},
        MembersCase{"LegacyPostman", ScriptPhase::test, "postman",
                    {{"setNextRequest", "function"}, {"setEnvironmentVariable", "function"},
                     {"getEnvironmentVariable", "function"}, {"clearEnvironmentVariable", "function"},
                     {"clearEnvironmentVariables", "function"}, {"setGlobalVariable", "function"},
                     {"getGlobalVariable", "function"}, {"clearGlobalVariable", "function"},
                     {"clearGlobalVariables", "function"}, {"getResponseHeader", "function"},
                     {"getResponseCookie", "function"}}}),
    [](const ::testing::TestParamInfo<MembersCase>& info) { return info.param.name; });

// The response's be-chains (pm.response.to.be.ok and the rest) are all there and say what they test.
TEST_F(ScriptFixture, ResponseBeChains_AreAllThere) {
    // The in operator asks whether a name exists without reading its value. That matters for names
    // such as notFound and ok, which cannot both hold for one response: a chain that does its
    // check when it is read is not set off here.
    ASSERT_FALSE(run("var missing = ['info', 'success', 'redirection', 'clientError', 'serverError', 'error', 'ok',"
                     " 'accepted', 'badRequest', 'unauthorized', 'forbidden', 'notFound', 'rateLimited', 'withBody',"
                     " 'json'].filter(function (name) { return !(name in pm.response.to.be); });"
                     "console.log(missing.join());"));
    // One entry is expected even when nothing is missing, because joining an empty list still logs
    // an empty text.
    ASSERT_EQ(report.console.size(), 1U);
    // On failure the text holds the missing names separated by commas, for example
    // "accepted,json", so the output says directly what to add.
    EXPECT_EQ(report.console[0].text, "");
}

} // namespace
} // namespace vantiro
