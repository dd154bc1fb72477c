// Postman scripts around real sends: what a pre-request script changes in pm.request goes on the wire, and
// pm.sendRequest sends through the send's own pipeline. Everything against a loopback echo server.
#include "execution/send_pipeline.h"
#include "runner/collection_runner.h"
#include "scripting/script_runtime.h"
#include "services/cookie_jar.h"
#include "support/echo_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace vantiro {
namespace {

using test_support::EchoServer;

// gtest builds a new fixture object for each test, so the server, cookie jar and variables start
// fresh and a cookie or request count cannot leak into the next test; the script runtime alone is
// shared by the suite. A test builds a plan(), runs it through send() and reads what the server
// received with echoed().
class PostmanSendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_runtime = std::make_unique<ScriptRuntime>(); }
    // Pipelines and runners get a raw pointer to the runtime, so it has to outlive them. Resetting
    // it here destroys it after the last test and not during static destruction.
    static void TearDownTestSuite() { s_runtime.reset(); }

    // Builds a POST of a JSON body to the echo server. An empty script string leaves that phase
    // without a script. The jar is passed as a shared pointer, so the plan and the fixture work on
    // the same cookies.
    SendPlan plan(const std::string& path, const std::string& preRequest, const std::string& tests = "") const {
        SendPlan plan;
        plan.requestName = "Echo";
        plan.requestId = "request-1";
        plan.request.method = "POST";
        plan.request.url = m_server.url(path);
        plan.request.headers = {{"Accept", "application/json"}};
        plan.request.body = R"({"name":"widget"})";
        plan.request.bodyType = "json";
        plan.request.cookieJar = m_jar;
        if (!preRequest.empty()) {
            plan.preRequest = {ScriptSource{"request Echo", preRequest}};
        }
        if (!tests.empty()) {
            plan.tests = {ScriptSource{"request Echo", tests}};
        }
        return plan;
    }
    // Runs the plan and turns script errors and failed script tests into gtest failures. These are
    // non-fatal, so the caller still gets the outcome and can go on checking. A pm.test call that
    // does not run goes unnoticed here, so callers that rely on one have to check
    // report.tests.size() as well.
    SendOutcome send(SendPlan plan) {
        SendPipeline pipeline(m_http, s_runtime.get());
        SendOutcome outcome = pipeline.run(std::move(plan), m_scopes);
        for (const ScriptError& error : outcome.errors) {
            ADD_FAILURE() << error.text();
        }
        for (const TestResult& test : outcome.report.tests) {
            EXPECT_TRUE(test.passed) << test.name << ": " << test.message;
        }
        return outcome;
    }
    static nlohmann::json echoed(const SendOutcome& outcome) {
        return nlohmann::json::parse(outcome.response.body.value_or("null"));
    }

    static inline std::unique_ptr<ScriptRuntime> s_runtime;
    EchoServer m_server;
    HttpService m_http;
    std::shared_ptr<CookieJar> m_jar = std::make_shared<CookieJar>();
    RuntimeVariables m_runtime;
    // Members are initialised in the order of declaration, and this one refers to m_runtime and
    // calls m_server.url(), so it has to stay below both. token and term belong to the environment
    // Local; page and origin come from the second list.
    VariableScopes m_scopes{m_runtime, "Local", {{"token", "t0k3n"}, {"term", "cats"}},
                            {{"page", "2"}, {"origin", m_server.url("")}}};
};

// The header built from a variable goes out whole, with the changed body, query and method.
TEST_F(PostmanSendTest, PreRequestChangesToPmRequest_GoOnTheWire) {
    const SendOutcome outcome = send(plan("/echo",
                                          "pm.request.headers.add({key: 'Authorization', value: 'Bearer ' +"
                                          "    pm.environment.get('token')});"
                                          "pm.request.headers.upsert({key: 'accept', value: 'text/csv'});"
                                          "var body = JSON.parse(pm.request.body.raw); body.count = 2;"
                                          "pm.request.body.raw = JSON.stringify(body);"
                                          "pm.request.url.query.add({key: 'q', value: '{{term}}'});"
                                          "pm.request.addQueryParams('page={{page}}');"
                                          "pm.request.method = 'put';"));
    const nlohmann::json got = echoed(outcome);
    // The script writes 'put' in lower case and the wire shows PUT. {{term}} and {{page}} are
    // resolved after the script has added them, giving cats and 2.
    EXPECT_EQ(got["method"], "PUT");
    EXPECT_EQ(got["path"], "/echo?page=2&q=cats");
    EXPECT_EQ(got["headers"]["authorization"], "Bearer t0k3n");
    EXPECT_EQ(got["headers"]["accept"], "text/csv");
    // Neither the plan nor the script sets this header; it follows from the body type json, which
    // survives the assignment to body.raw.
    EXPECT_EQ(got["headers"]["content-type"], "application/json");
    EXPECT_EQ(got["body"], R"({"name":"widget","count":2})");
}

// The plan starts with a JSON body, so the content type has to change with the mode. The entry
// marked disabled is dropped and {{token}} is resolved inside the form value, leaving
// a=1&token=t0k3n.
TEST_F(PostmanSendTest, BodyTurnedIntoAFormByAScript_IsSentAsAForm) {
    const SendOutcome outcome =
        send(plan("/echo", "pm.request.body.update({mode: 'urlencoded', urlencoded: [{key: 'a', value: '1'},"
                           "    {key: 'token', value: '{{token}}'}, {key: 'off', value: 'x', disabled: true}]});"));
    const nlohmann::json got = echoed(outcome);
    EXPECT_EQ(got["headers"]["content-type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(got["body"], "a=1&token=t0k3n");
}

// Test scripts see the request as it was sent, its placeholders resolved, and cannot change it any more.
TEST_F(PostmanSendTest, AfterTheSend_PmRequestIsTheRequestAsSent) {
    SendPlan p = plan("/echo?page={{page}}", "", R"(
        pm.test('as sent', function () {
            pm.expect(pm.request.url.toString()).to.match(/\/echo\?page=2$/);
            pm.expect(pm.request.url.query.get('page')).to.equal('2');
            pm.expect(pm.request.headers.get('Accept')).to.equal('application/json');
            pm.expect(pm.info.requestId).to.equal('request-1');
        });
        pm.request.headers.add({key: 'X-Late', value: '1'});
    )");
    const SendOutcome outcome = send(std::move(p));
    EXPECT_EQ(outcome.report.tests.size(), 1U);
    // The late add raises no script error, as send() would have reported one, yet the header is
    // not in what the server echoed.
    EXPECT_FALSE(echoed(outcome)["headers"].contains("x-late"));
}

// Callback and promise forms: both send through the pipeline (placeholders resolved), their responses answer to the
// pm.response API, and their callbacks run after the script's own code.
TEST_F(PostmanSendTest, SendRequest_CallbackAndPromiseForms) {
    // The first call resolves its URL itself with replaceIn, while the second hands over
    // {{origin}} and leaves that to the pipeline. Both callbacks wait until the script's own code
    // is done, so order becomes 'after call', 'callback', 'then'. A 404 is still a response: the
    // promise resolves with it and does not reject.
    const SendOutcome outcome = send(plan("/echo", "", R"(
        var order = [];
        pm.sendRequest({url: pm.variables.replaceIn('{{origin}}/echo/sub?t={{token}}'), method: 'POST',
                        header: {'X-Sub': 'yes'}, body: {mode: 'raw', raw: '{"n": 1}', options: {raw: {language: 'json'}}}},
            function (err, res) {
                order.push('callback');
                pm.test('callback form', function () {
                    pm.expect(err).to.equal(null);
                    pm.expect(res.code).to.equal(200);
                    pm.expect(res.status).to.equal('OK');
                    pm.expect(res.headers.get('X-SERVED-BY')).to.equal('echo');
                    var sent = res.json();
                    pm.expect(sent.path).to.equal('/echo/sub?t=t0k3n');
                    pm.expect(sent.headers['x-sub']).to.equal('yes');
                    pm.expect(sent.headers['content-type']).to.equal('application/json');
                    pm.expect(sent.body).to.equal('{"n": 1}');
                    res.to.have.status(200);
                    pm.expect(res).to.have.jsonBody('method', 'POST');
                });
            });
        order.push('after call');
        pm.sendRequest('{{origin}}/status/404')
            .then(function (res) { order.push('then'); return res.code; })
            .then(function (code) {
                pm.test('promise form', function () { pm.expect(code).to.equal(404); });
            })
            .finally(function () {
                pm.test('order', function () { pm.expect(order).to.eql(['after call', 'callback', 'then']); });
            });
    )"));
    EXPECT_EQ(outcome.report.tests.size(), 3U);
    // The script's requests are no sends of their own: the outcome is the request's.
    EXPECT_EQ(echoed(outcome)["path"], "/echo");
    // The server saw the request itself, /echo/sub and /status/404.
    EXPECT_EQ(m_server.requests(), 3);
}

// Relies on nothing listening on port 1 of the loopback address. The callback gets an error and an
// undefined response, the promise form rejects, and neither counts as a script error, since send()
// would report that.
TEST_F(PostmanSendTest, SendRequestThatGetsNoResponse_HandsTheErrorOver) {
    const SendOutcome outcome = send(plan("/echo", "", R"(
        pm.sendRequest('http://127.0.0.1:1/nothing', function (err, res) {
            pm.test('callback error', function () {
                pm.expect(err).to.be.an('error');
                pm.expect(err.message).to.not.be.empty;
                pm.expect(res).to.equal(undefined);
            });
        });
        pm.sendRequest({url: 'http://127.0.0.1:1/nothing'})['catch'](function (err) {
            pm.test('promise rejected', function () { pm.expect(err.message).to.not.be.empty; });
        });
    )"));
    EXPECT_EQ(outcome.report.tests.size(), 2U);
}

// A script's request uses the send's cookie jar: what it receives goes with the request itself, and pm.cookies and
// the jar see it.
TEST_F(PostmanSendTest, SendRequest_SharesTheSendsCookies) {
    // The pre-request script's call has to finish before the request itself goes out, or the
    // Cookie header checked below would be missing. Of the three tests, 'set' comes from the
    // pre-request script, 'cookies' and 'jar' from the test script.
    const SendOutcome outcome = send(plan("/echo",
                                          "pm.sendRequest(pm.variables.replaceIn('{{origin}}/set-cookie?sid=abc'),"
                                          "    function (err, res) { pm.test('set', function () {"
                                          "        pm.expect(res.cookies.get('sid')).to.equal('abc'); }); });",
                                          "pm.test('cookies', function () { pm.expect(pm.cookies.get('sid')).to.equal('abc'); });"
                                          "pm.cookies.jar().get(pm.request.url.toString(), 'sid', function (err, value) {"
                                          "    pm.test('jar', function () { pm.expect(value).to.equal('abc'); }); });"));
    EXPECT_EQ(outcome.report.tests.size(), 3U);
    EXPECT_EQ(echoed(outcome)["headers"]["cookie"], "sid=abc");
}

// In a collection run: the script's request is not a request of the run, and values written with
// pm.environment.set and pm.collectionVariables.set reach the run's next requests through their scopes.
TEST_F(PostmanSendTest, InARun_ScriptRequestsAreNotCountedAndWritesReachTheNextRequest) {
    RunPlan run;
    RunItem login;
    login.requestId = "login-id";
    login.name = "Login";
    login.request.method = "GET";
    login.request.url = m_server.url("/echo/login");
    // By now pm.request.url is the URL as sent, so the replace gives /echo/side. The server echoes
    // that path, it becomes the token, and Next sends it as Bearer /echo/side.
    login.tests = {ScriptSource{"request Login", R"(
        pm.sendRequest(pm.request.url.toString().replace('/login', '/side'), function (err, res) {
            pm.environment.set('token', res.json().path);
            pm.collectionVariables.set('count', 3);
        });
    )"}};
    RunItem next;
    next.requestId = "next-id";
    next.name = "Next";
    next.request.method = "GET";
    next.request.url = m_server.url("/echo/next");
    // The plan defines neither token nor count, so these placeholders depend on what Login's
    // script wrote. count goes out as the text 3, while pm.collectionVariables.get still returns a
    // number.
    next.request.headers = {{"Authorization", "Bearer {{token}}"}, {"X-Count", "{{count}}"}};
    next.tests = {ScriptSource{"request Next", R"(
        pm.test('typed and scoped', function () {
            pm.expect(pm.collectionVariables.get('count')).to.equal(3);
            pm.expect(pm.environment.get('token')).to.equal('/echo/side');
            pm.expect(pm.info.requestId).to.equal('next-id');
            pm.expect(pm.response.json().headers.authorization).to.equal('Bearer /echo/side');
            pm.expect(pm.response.json().headers['x-count']).to.equal('3');
        });
    )"}};
    run.items = {login, next};
    RunOptions options;
    options.environmentName = "Local";
    CollectionRunner runner(m_http, s_runtime.get());
    const RunSummary summary = runner.run(run, options);
    ASSERT_EQ(summary.results.size(), 2U);
    // Login, the script's /echo/side and Next reach the server, though the summary holds two
    // results.
    EXPECT_EQ(m_server.requests(), 3);
    for (const RequestResult& result : summary.results) {
        EXPECT_FALSE(result.failed()) << result.name;
    }
    ASSERT_EQ(summary.results[1].tests.size(), 1U);
    EXPECT_TRUE(summary.results[1].tests[0].passed) << summary.results[1].tests[0].message;
}

} // namespace
} // namespace vantiro
