/*
 * Drives the request editor through its widgets, then checks what a local HTTP server received,
 * what the tab holds and what was stored. The server's handler copies a request to /echo into one
 * shared record, which the tests read under a mutex once the tab shows a new response. Addresses
 * are typed as {{base}}, which the active environment inserted during set-up maps to the server's
 * port. The request's tab is opened before the editor, because the response is read back from that
 * tab. A parameterized suite at the end reuses the same set-up to compare the wire forms of three
 * body kinds.
 */
#include "editor_fixture.h"

#include "core/preferences/preference_keys.h"
#include "data/repositories/sqlite_auth_settings_repository.h"
#include "domain/entities/environment.h"
#include "domain/entities/environment_variable.h"
#include "domain/entities/environment_variable_value.h"
#include "domain/repositories/cookie_repository.h"
#include "domain/repositories/environment_repository.h"
#include "execution/workspace_cookies.h"
#include "services/cookie_jar.h"
#include "domain/repositories/script_repository.h"
#include "features/request_editor/script_code_editor.h"
#include "providers/active_environment_variables.h"
#include "providers/script_sends.h"

#include <Qsci/qsciscintilla.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace vantiro {
namespace {

// What the local server received.
struct Received {
    std::string method;
    // The raw request target, query string included and still encoded, so a test can check the
    // encoding itself and not just the decoded value.
    std::string target;
    // httplib returns an empty string for a header that is absent, so in the string fields filled
    // from headers empty also stands for "not sent".
    std::string token;
    // A flag instead of the header's text, because an empty string could not tell a missing header
    // from one sent without a value.
    bool sawDisabled = false;
    std::string contentType;
    std::string body;
    std::string authorization;
    std::string team;
    // A multipart body's fields as "name=content;".
    std::string parts;
    std::string cookie;
};

// Runs an httplib server on its own thread for the length of one test and points the active
// environment at it. The handler and the test body are on different threads, so both take the
// mutex before touching the received record.
class RequestEditorSendTest : public EditorFixture {
protected:
    // Picks POST from the method menu, as a user does.
    void choosePost() {
        // The menu has to be opened first: its entries are clicked like any other widget, and that
        // needs them visible. The assertions in here end this helper alone, which is why callers
        // wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
        QTest::mouseClick(child<MethodSelector>("methodSelector"), Qt::LeftButton);
        QWidget* post = child<MethodSelector>("methodSelector")
                            ->menu()
                            ->findChild<QWidget*>(QStringLiteral("methodMenuEntry_POST"));
        ASSERT_NE(post, nullptr);
        // The menu may take a few event loop turns to appear, so the click waits until the entry
        // is really on screen.
        ASSERT_TRUE(QTest::qWaitFor([post] { return post->isVisible(); }, 2000));
        QTest::mouseClick(post, Qt::LeftButton);
    }

    void SetUp() override {
        EditorFixture::SetUp();
        // Registered for POST only, so a test that wants its request recorded has to switch the
        // method first. Routes are added before the server thread starts, which keeps the handler
        // tables unchanged while requests are served.
        server.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            const std::lock_guard<std::mutex> lock(mutex);
            // The values are matched to the members by position, so a new member of Received needs
            // its value at the same place here. The empty braces hold the place of the multipart
            // text, which the loop below fills. Assigning the whole struct also wipes whatever an
            // earlier request left.
            received = Received{req.method,
                                req.target,
                                req.get_header_value("X-Token"),
                                req.has_header("X-Disabled"),
                                req.get_header_value("Content-Type"),
                                req.body,
                                req.get_header_value("Authorization"),
                                req.get_header_value("X-Team"),
                                {},
                                req.get_header_value("Cookie")};
            // httplib puts the parts of a multipart body into req.files, keyed by field name. A
            // field a with the content "s3cret x" is recorded as "a=s3cret x;".
            for (const auto& [name, part] : req.files) {
                received.parts += name + "=" + part.content + ";";
            }
            // 201 differs from httplib's default of 200, so seeing it in the tab shows that this
            // handler answered.
            res.status = 201;
            res.set_content("{\"ok\":true}", "application/json");
        });
        // Sets no status, so a successful login comes back as 200. The cookie has no Expires or
        // Max-Age, which makes it a session cookie.
        server.Post("/login", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "sid=abc; Path=/; HttpOnly");
            res.set_content("{}", "application/json");
        });
        // The system picks a free port, so parallel test runs do not collide. Binding here and
        // accepting on the thread below means the port is known before the environment value is
        // built from it.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() acts on a running server, so the loop must have begun before a very short test
        // can reach TearDown; otherwise the join there could wait for good.
        while (!server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }

        // The active environment gives the server's address and a token.
        EnvironmentRepository& environments = AppContext::instance().environmentRepository();
        // The environment goes in before its values, which refer to it by id. It is marked active
        // because placeholders are filled from the workspace's active environment.
        Environment dev = Environment::create(workspace.id, "Dev");
        dev.isActive = true;
        environments.insertEnvironment(dev);
        for (const auto& [key, value] :
             {std::pair<std::string, std::string>{"base", "http://127.0.0.1:" + std::to_string(port)},
              std::pair<std::string, std::string>{"token", "s3cret"}}) {
            // The key and its value are separate records: the variable belongs to the workspace,
            // and the value ties that variable to one environment. The variable is therefore
            // inserted first, and its id is used for the value.
            const EnvironmentVariable variable = EnvironmentVariable::create(workspace.id, key);
            environments.insertVariable(variable);
            environments.upsertVariableValue(EnvironmentVariableValue::create(variable.id, dev.id, value));
        }
    }

    void TearDown() override {
        // stop() makes listen_after_bind() return and so lets the join finish. The thread has to
        // end before the members it uses through the captured pointer are destroyed.
        server.stop();
        thread.join();
        EditorFixture::TearDown();
    }

    httplib::Server server;
    int port = 0;
    std::thread thread;
    // Guards the received record. It must not be held while a send is awaited, because the handler
    // needs it before it can answer.
    std::mutex mutex;
    Received received;
};

TEST_F(RequestEditorSendTest, Send_UsesTheUnsavedStateAndVariablesAndStoresTheResponseInTheTab) {
    tabs->openRequestTab(workspaceId(), requestId(), QStringLiteral("R"));
    open();
    // The values arrive asynchronously. Waiting for them here means {{base}} and {{token}} are
    // known before anything is typed or sent.
    auto variables = scope->watch(activeEnvironmentVariablesProvider(workspaceId()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return variables->state().shownValue() != nullptr; }, 3000));

    ASSERT_NO_FATAL_FAILURE(choosePost());
    typeUrl(QStringLiteral("{{base}}/echo"));
    typeRow(params(), 0, QStringLiteral("t"), QStringLiteral("{{token}} x"));
    showSection(1);
    typeRow(headers(), 0, QStringLiteral("X-Token"), QStringLiteral("{{token}}"));
    // The last argument leaves the row disabled: it stays in the table but must not go out as a
    // header.
    typeRow(headers(), 1, QStringLiteral("X-Disabled"), QStringLiteral("1"), false);
    showSection(2);
    QTest::mouseClick(child<QPushButton>("bodyJsonChipButton"), Qt::LeftButton);
    QTest::keyClicks(bodyField(), QStringLiteral("{\"k\": \"{{token}}\"}"));
    // Proves that the edits are still unsaved at the moment of the send, so the values the server
    // sees can't come from a stored version.
    ASSERT_TRUE(editor->hasPendingChanges());

    QTest::mouseClick(child<QPushButton>("sendButton"), Qt::LeftButton);
    // The wait runs the event loop, which is what lets the send finish and its response reach the
    // tab.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->tabsFor(workspaceId()).at(0).response != nullptr; }, 10000));
    const SharedHttpResponse response = tabs->tabsFor(workspaceId()).at(0).response;
    EXPECT_EQ(response->statusCode, 201);
    EXPECT_EQ(response->body, std::optional<std::string>("{\"ok\":true}"));
    // The tab and the execution state share one response.
    auto execution = scope->watch(httpExecutionProvider);
    EXPECT_EQ(*execution->state().shownValue(), response);

    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(received.method, "POST");
    // The parameter was typed as "{{token}} x". It resolves to "s3cret x", and the space goes out
    // as a plus sign in the query.
    EXPECT_EQ(received.target, "/echo?t=s3cret+x");
    EXPECT_EQ(received.token, "s3cret");
    EXPECT_FALSE(received.sawDisabled);
    EXPECT_EQ(received.body, "{\"k\": \"s3cret\"}");
}

// The request inherits the collection's authentication and headers; a field holding an undefined placeholder is
// sent as typed (as newman sends "Bearer {{nothing}}"), and the send's console warns, naming the field.
TEST_F(RequestEditorSendTest, Send_AddsTheInheritedAuthenticationAndHeadersAndWarnsOfUnfilledFields) {
    SqliteAuthSettingsRepository settings(AppContext::instance().databaseManager());
    // The setting belongs to the collection and the request has none of its own, so both the
    // bearer token and X-Team can reach the server by inheritance alone.
    settings.saveCollectionSettings(
        {collection.id, collection.name, std::nullopt, AuthSetting::bearer("{{token}}"), {Header::create("X-Team", "core")}});
    tabs->openRequestTab(workspaceId(), requestId(), QStringLiteral("R"));
    open();
    auto variables = scope->watch(activeEnvironmentVariablesProvider(workspaceId()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return variables->state().shownValue() != nullptr; }, 3000));
    typeUrl(QStringLiteral("{{base}}/echo"));
    editor->savePendingChanges();
    // A POST without a body: the method is chosen through the stored version.
    ASSERT_NO_FATAL_FAILURE(choosePost());

    QTest::mouseClick(child<QPushButton>("sendButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->tabsFor(workspaceId()).at(0).response != nullptr; }, 10000));
    EXPECT_EQ(tabs->tabsFor(workspaceId()).at(0).response->statusCode, 201);
    {
        // The lock lives in its own block so that it is released before the next send. Held any
        // longer, it would block the handler and the second response would not arrive.
        const std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(received.authorization, "Bearer s3cret");
        EXPECT_EQ(received.team, "core");
        // Cleared so that the last check can't pass or fail on what the first request left behind.
        received = Received{};
    }

    settings.saveCollectionSettings({collection.id, collection.name, std::nullopt, AuthSetting::bearer("{{nothing}}"), {}});
    // The tab already holds a response, so a null check would pass at once. The wait below looks
    // for a different pointer instead, and keeping this one alive means its address can't be
    // reused for the new response.
    const SharedHttpResponse first = tabs->tabsFor(workspaceId()).at(0).response;
    QTest::mouseClick(child<QPushButton>("sendButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->tabsFor(workspaceId()).at(0).response != first; }, 10000));
    const SharedHttpResponse sent = tabs->tabsFor(workspaceId()).at(0).response;
    EXPECT_EQ(sent->statusCode, 201);
    auto sends = scope->watch(scriptSendsProvider);
    // Reports are looked up by the address of the response, so the lookup needs the very object
    // the tab holds and not an equal copy.
    const ScriptReport* report = sends->reportFor(sent.get());
    ASSERT_NE(report, nullptr);
    // Compared as a whole entry, so the level, the wording and the "Auth" source all have to
    // match. The text names the field and the placeholder, which is what lets a user find the gap.
    const ConsoleEntry warning{ConsoleEntry::Level::warn, "Bearer token uses {{nothing}}, which has no value", "Auth",
                               std::nullopt};
    EXPECT_NE(std::find(report->console.begin(), report->console.end(), warning), report->console.end());
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(received.authorization, "Bearer {{nothing}}");
}

// The authentication step runs after the pre-request scripts: a token a script sets fills the setting's field.
TEST_F(RequestEditorSendTest, Send_AuthenticationTakesAVariableThePreRequestScriptSet) {
    SqliteAuthSettingsRepository settings(AppContext::instance().databaseManager());
    // No environment variable is called fresh, so the header can get its value from the script's
    // variable and from nowhere else.
    settings.saveCollectionSettings({collection.id, collection.name, std::nullopt, AuthSetting::bearer("{{fresh}}"), {}});
    tabs->openRequestTab(workspaceId(), requestId(), QStringLiteral("R"));
    open();
    ASSERT_NO_FATAL_FAILURE(choosePost());
    typeUrl(QStringLiteral("{{base}}/echo"));
    child<ScriptCodeEditor>("preRequestScriptEditor")
        ->scintilla()
        ->setText(QStringLiteral("bru.setVar('fresh', 'from-script');"));

    QTest::mouseClick(child<QPushButton>("sendButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->tabsFor(workspaceId()).at(0).response != nullptr; }, 15000));
    EXPECT_EQ(tabs->tabsFor(workspaceId()).at(0).response->statusCode, 201);
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(received.authorization, "Bearer from-script");
}

// A session cookie a login response sets goes with the workspace's next sends and is in the file for the next start.
TEST_F(RequestEditorSendTest, CookieSetByAResponse_GoesWithTheNextSendAndIsStored) {
    tabs->openRequestTab(workspaceId(), requestId(), QStringLiteral("R"));
    open();
    ASSERT_NO_FATAL_FAILURE(choosePost());
    typeUrl(QStringLiteral("{{base}}/login"));
    QTest::mouseClick(child<QPushButton>("sendButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->tabsFor(workspaceId()).at(0).response != nullptr; }, 15000));
    const SharedHttpResponse login = tabs->tabsFor(workspaceId()).at(0).response;
    EXPECT_EQ(login->statusCode, 200);

    // The login address is removed first, so that the field ends up holding just the address typed
    // next.
    urlField()->setFocus();
    urlField()->selectAll();
    QTest::keyClick(urlField(), Qt::Key_Backspace);
    typeUrl(QStringLiteral("{{base}}/echo"));
    QTest::mouseClick(child<QPushButton>("sendButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->tabsFor(workspaceId()).at(0).response != login; }, 15000));
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Only the name and value travel back to the server; Path and HttpOnly are attributes for
        // the client and stay in the jar.
        EXPECT_EQ(received.cookie, "sid=abc");
    }
    const std::vector<Cookie> stored = AppContext::instance().cookieRepository().getByWorkspaceId(workspace.id);
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored[0].name, "sid");
    EXPECT_EQ(stored[0].value, "abc");
    EXPECT_TRUE(stored[0].httpOnly);
    // What a new start reads.
    WorkspaceCookies restarted(AppContext::instance().cookieRepository());
    // A second WorkspaceCookies over the same repository shares no memory with the one that did
    // the send, so its jar can match only by loading what was stored.
    EXPECT_EQ(restarted.jar(workspace.id)->cookies(), stored);

    // Turned off in the settings, sends neither carry the jar's cookies nor keep new ones.
    preferences.setBool(PreferenceKeys::kKeepCookies, false);
    // The jar still holds sid=abc from the login at this point, so a missing header on the next
    // request is the preference's doing.
    const SharedHttpResponse before = tabs->tabsFor(workspaceId()).at(0).response;
    QTest::mouseClick(child<QPushButton>("sendButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->tabsFor(workspaceId()).at(0).response != before; }, 15000));
    const std::lock_guard<std::mutex> lock(mutex);
    // The handler overwrites the whole record, so the "sid=abc" of the previous request can't
    // linger here. Empty means that the latest request had no Cookie header.
    EXPECT_EQ(received.cookie, "");
}

// Scripts typed into the Scripts and Tests tabs run around the send, are stored with the request, and what they
// report is kept for the response; an environment value a script sets is stored.
TEST_F(RequestEditorSendTest, ScriptsAndTests_RunAroundTheSendAndAreStored) {
    tabs->openRequestTab(workspaceId(), requestId(), QStringLiteral("R"));
    open();
    ASSERT_NO_FATAL_FAILURE(choosePost());
    typeUrl(QStringLiteral("{{base}}/echo"));
    // The header is built from an environment value plus "!", giving "s3cret!". The extra
    // character shows that the script made the header and that it ran before the request left.
    child<ScriptCodeEditor>("preRequestScriptEditor")
        ->scintilla()
        ->setText(QStringLiteral("req.setHeader('X-Token', bru.getEnvVar('token') + '!');"));
    // Reads ok from the parsed JSON answer, so the script must have run after the response. The
    // boolean is turned into the text "true" before it is stored as an environment value.
    child<ScriptCodeEditor>("postResponseScriptEditor")
        ->scintilla()
        ->setText(QStringLiteral("bru.setEnvVar('seen', String(res.body.ok)); console.log('done');"));
    // The second test is meant to fail: the server answers 201, so expecting 200 yields the
    // message checked below. A failing test leaves the send itself successful.
    child<ScriptCodeEditor>("testsScriptEditor")
        ->scintilla()
        ->setText(QStringLiteral("test('created', function () { expect(res.status).to.equal(201); });\n"
                                 "test('wrong', function () { expect(res.status).to.equal(200); });"));

    QTest::mouseClick(child<QPushButton>("sendButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->tabsFor(workspaceId()).at(0).response != nullptr; }, 15000));
    const SharedHttpResponse response = tabs->tabsFor(workspaceId()).at(0).response;
    EXPECT_EQ(response->statusCode, 201);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(received.token, "s3cret!");
    }
    auto sends = scope->watch(scriptSendsProvider);
    const ScriptReport* report = sends->reportFor(response.get());
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->tests.size(), 2U);
    EXPECT_TRUE(report->tests[0].passed);
    EXPECT_EQ(report->tests[1].message, "AssertionError: expected 201 to equal 200");
    ASSERT_EQ(report->console.size(), 1U);
    EXPECT_EQ(report->console[0].text, "done");
    EXPECT_EQ(AppContext::instance().environmentRepository().getActiveEnvironmentVariables(workspace.id).at("seen"),
              "true");

    // The scripts ran from the editor's unsaved state; saving here puts them in the repository
    // without waiting for a delayed save. One record per filled editor gives the three counted
    // below.
    editor->savePendingChanges();
    const auto stored =
        AppContext::instance().scriptRepository().getByOwner(ScriptOwner{ScriptOwner::Kind::request, requestId().toStdString()});
    EXPECT_EQ(stored.size(), 3U);
}

// A script failure reaches the tab as a response too, with status 0 and the failure filled in, so
// the wait is the same as for an answered send.
TEST_F(RequestEditorSendTest, ThrowingPreRequestScript_SendsNothingAndShowsAScriptError) {
    tabs->openRequestTab(workspaceId(), requestId(), QStringLiteral("R"));
    open();
    typeUrl(QStringLiteral("{{base}}/echo"));
    child<ScriptCodeEditor>("preRequestScriptEditor")->scintilla()->setText(QStringLiteral("\nnotDefined();"));

    QTest::mouseClick(child<QPushButton>("sendButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->tabsFor(workspaceId()).at(0).response != nullptr; }, 15000));
    const SharedHttpResponse response = tabs->tabsFor(workspaceId()).at(0).response;
    EXPECT_EQ(response->statusCode, 0);
    ASSERT_TRUE(response->failure);
    EXPECT_EQ(response->failure->kind, HttpFailure::Kind::ScriptError);
    EXPECT_EQ(response->failure->detail, "request R, line 2: ReferenceError: notDefined is not defined");
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(received.method.empty());
}

} // namespace
} // namespace vantiro

namespace vantiro {
namespace {

// One body kind for the parameterized suite: which chip to click, how to fill its editor, and what
// the server must then have received.
struct WireCase {
    // Also becomes the end of the test's name, so it has to be unique and made of letters, digits
    // and underscores, as GoogleTest requires.
    const char* name;
    const char* chip;
    // Fills the kind's editor on the body page.
    std::function<void(RequestEditorScreen&)> fill;
    // A prefix, because a multipart content type continues with a boundary that is not known in
    // advance.
    std::string contentTypePrefix;
    // Pieces that must each occur somewhere in the recorded body or parts; their order and what
    // lies between them are not checked.
    std::vector<std::string> bodyHas;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in WireCase's namespace.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const WireCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes the server, the environment and the record from the send tests, and adds GetParam() for
// the case at hand.
class RequestEditorWireTest : public RequestEditorSendTest, public testing::WithParamInterface<WireCase> {};

// What the user sees in the kind's editor goes out in that kind's wire form, placeholders resolved.
TEST_P(RequestEditorWireTest, Send_GivesTheChosenKindItsWireForm) {
    tabs->openRequestTab(workspaceId(), requestId(), QStringLiteral("R"));
    open();
    auto variables = scope->watch(activeEnvironmentVariablesProvider(workspaceId()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return variables->state().shownValue() != nullptr; }, 3000));
    typeUrl(QStringLiteral("{{base}}/echo"));
    showSection(2);
    QTest::mouseClick(child<QPushButton>(GetParam().chip), Qt::LeftButton);
    GetParam().fill(*editor);
    // Read after the editor was filled, so applying the fields again changes the method and keeps
    // the body just typed. The menu is bypassed, as choosing a method is not under test here.
    RequestFields fields = editor->fields();
    fields.method = HttpMethod::post;
    editor->applyFields(fields);

    QTest::mouseClick(child<QPushButton>("sendButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->tabsFor(workspaceId()).at(0).response != nullptr; }, 10000));
    EXPECT_EQ(tabs->tabsFor(workspaceId()).at(0).response->statusCode, 201);
    const std::lock_guard<std::mutex> lock(mutex);
    // rfind with position 0 can match at the start only, which makes this a "starts with" test.
    EXPECT_EQ(received.contentType.rfind(GetParam().contentTypePrefix, 0), 0u) << received.contentType;
    // A multipart body is found in the parts and the other kinds in the body, so joining the two
    // lets one search serve all cases.
    const std::string sent = received.body + received.parts;
    for (const std::string& part : GetParam().bodyHas) {
        EXPECT_NE(sent.find(part), std::string::npos) << part << " in " << sent;
    }
    // "off" is the key of the disabled form row, so finding it anywhere would mean that a disabled
    // row was sent. The GraphQL case has no such row.
    EXPECT_EQ(sent.find("off"), std::string::npos) << sent;
}

// Fills a form table with one enabled and one disabled row. The enabled value holds a space on
// purpose: it is sent as "a=s3cret+x" when URL-encoded but stays "s3cret x" in a multipart part.
void typeFormRows(RequestEditorScreen& editor, const char* table) {
    auto* rows = editor.findChild<HeaderTable*>(QString::fromLatin1(table));
    ASSERT_NE(rows, nullptr);
    EditorFixture::typeRow(rows, 0, QStringLiteral("a"), QStringLiteral("{{token}} x"));
    EditorFixture::typeRow(rows, 1, QStringLiteral("off"), QStringLiteral("1"), false);
}

// The last argument names the instances after their case, giving for example
// Kinds/RequestEditorWireTest.Send_GivesTheChosenKindItsWireForm/Graphql in place of a bare index.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RequestEditorWireTest,
    testing::Values(
        WireCase{"FormUrlEncoded", "bodyFormUrlEncodedChipButton",
                 [](RequestEditorScreen& e) { typeFormRows(e, "formUrlEncodedHeaderTable"); },
                 "application/x-www-form-urlencoded", {"a=s3cret+x"}},
        WireCase{"MultipartForm", "bodyMultipartFormChipButton",
                 [](RequestEditorScreen& e) { typeFormRows(e, "multipartFormHeaderTable"); }, "multipart/form-data",
                 {"a=s3cret x;"}},
        WireCase{"Graphql", "bodyGraphqlChipButton",
                 [](RequestEditorScreen& e) {
                     // GraphQL has two editors that end up in one JSON body: the query as a string
                     // under "query", and the variables with {{token}} already replaced by s3cret.
                     auto* query = e.findChild<ScriptCodeEditor*>(QStringLiteral("graphqlQueryEditor"));
                     auto* vars = e.findChild<ScriptCodeEditor*>(QStringLiteral("graphqlVariablesEditor"));
                     ASSERT_TRUE(query != nullptr && vars != nullptr);
                     QTest::keyClicks(query->scintilla(), QStringLiteral("{ me }"));
                     QTest::keyClicks(vars->scintilla(), QStringLiteral("{\"t\": \"{{token}}\"}"));
                 },
                 "application/json", {"\"query\":\"{ me }\"", "\"s3cret\""}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantiro
