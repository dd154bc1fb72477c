/*
 * Drives the authentication tab of the request editor through its widgets, by typing, picking and
 * clicking, and checks what the widgets show, what the stored version holds and what the settings
 * store keeps. Most tests open the editor, show the tab, choose a mode and type, then wait for the
 * save or read the tab's notes. Settings changed behind the open editor are picked up when the tab
 * is left and shown again. The token tests add a local HTTP server that runs on its own thread and
 * plays the token endpoint, so what it records is shared under a mutex.
 */
#include "editor_fixture.h"

#include "data/repositories/sqlite_auth_settings_repository.h"
#include "domain/repositories/folder_repository.h"
#include "features/request_editor/auth_editor.h"
#include "features/request_editor/oauth2_token_area.h"
#include "widgets/secret_line_edit.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QUrl>
#include <QUrlQuery>

#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

// GoogleTest finds this overload through the namespace of the argument's type, so it stands
// outside vantiro, next to QString. It makes a failed comparison print readable text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace vantiro {
namespace {

// Builds a new repository for each call on the application's own database manager, so tests can
// change settings behind the editor's back and read what it stored.
SqliteAuthSettingsRepository settingsStore() {
    return SqliteAuthSettingsRepository(AppContext::instance().databaseManager());
}

class RequestEditorAuthTest : public EditorFixture {
protected:
    // The widgets are looked up by object name on each call. Several tests call open() twice, and
    // a pointer taken before the second call should not be used after it.
    AuthEditor* auth() const { return child<AuthEditor>("authEditor"); }
    QComboBox* modeBox() const { return child<QComboBox>("authModeComboBox"); }

    // Processes pending events so that work queued by showing the tab is done before a test reads
    // from it. If the tab is already current, setting it again changes nothing; a test that needs
    // a refresh must go to another section first.
    void showAuthTab() const {
        sections()->setCurrentWidget(auth());
        QCoreApplication::processEvents();
    }

    // Chooses an entry as a user picking it from the list does.
    static void choose(QComboBox* box, int index) {
        // Setting the index from code does not emit activated, which Qt reserves for a choice by
        // the user, so it is emitted by hand. The index is set first so that a slot reading the
        // box sees the new entry.
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    void chooseMode(const QString& name) const {
        // findText gives -1 for an unknown label. The assertion then leaves only this helper, and
        // the calling test runs on with the failure recorded.
        const int index = modeBox()->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        choose(modeBox(), index);
    }

    // Replaces a field's text by typing, as a user selecting it all and typing over it.
    void type(const char* fieldName, const QString& text) const {
        QLineEdit* field = child<QLineEdit>(fieldName);
        ASSERT_NE(field, nullptr);
        // A user can only type into a field that is shown, so the mode it belongs to has to be
        // chosen before this is called.
        ASSERT_TRUE(field->isVisible()) << fieldName;
        field->setFocus();
        field->selectAll();
        // Typing an empty string sends no keys and would leave the old text in place, so the
        // selection is deleted with Backspace instead.
        if (text.isEmpty()) {
            QTest::keyClick(field, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(field, text);
        }
    }

    // Gives the id under which the tests look up a kept token, or an empty string while no version
    // is stored.
    std::string versionId() const {
        const std::vector<RequestVersion> versions = storedVersions();
        return versions.empty() ? std::string() : versions.front().id;
    }

    // Without a parent the folder stands directly in the collection; with one it is nested, as
    // Refunds is in Payments below.
    Folder addFolder(const std::string& name, std::optional<std::string> parent = {}) const {
        return AppContext::instance().folderRepository().create(collection.id, std::move(parent), name);
    }

    // The tests call this before open(), so the editor starts with the request already in its
    // folder.
    void putRequestIn(const Folder& folder) const {
        AppContext::instance().folderRepository().moveRequest(request.id, {collection.id, folder.id, 0});
    }
};

// One mode's fields as typed into the tab: what is typed where, and the setting it makes.
struct ModeCase {
    const char* name;
    // The label as it appears in the mode box; chooseMode() looks it up by this text.
    const char* mode;
    // Object name of a line edit and the text typed into it. The same pairs serve as the expected
    // content after reopening.
    std::vector<std::pair<const char*, const char*>> typed;
    // Object name of a combo box and the index picked in it.
    std::vector<std::pair<const char*, int>> chosen;
    // A function rather than a value, so a case can fill in a settings struct step by step, and
    // the setting is built inside the running test.
    std::function<AuthSetting()> expected;
};

class AuthModeTest : public RequestEditorAuthTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(AuthModeTest, FieldsAreStoredWithTheVersionAndShownAgainWhenTheRequestReopens) {
    open();
    showAuthTab();
    chooseMode(QString::fromUtf8(GetParam().mode));
    // The boxes come before the text because type() insists on a visible field, and a choice may
    // decide which fields are visible.
    for (const auto& [box, index] : GetParam().chosen) {
        choose(child<QComboBox>(box), index);
    }
    for (const auto& [field, text] : GetParam().typed) {
        type(field, QString::fromUtf8(text));
    }
    waitForSave();
    const AuthSetting expected = GetParam().expected();
    // However many fields were typed, the edits must end up in a single version. Even the case
    // that types nothing gets one, because the mode moves away from Inherit, where a new request
    // starts.
    ASSERT_EQ(storedVersions().size(), 1u);
    EXPECT_EQ(storedVersions().front().auth, expected);
    EXPECT_EQ(editor->auth(), expected);

    // Opening the request again makes the checks below look at what was loaded, not at what is
    // left over from typing.
    open();
    showAuthTab();
    EXPECT_EQ(modeBox()->currentText(), QString::fromUtf8(GetParam().mode));
    for (const auto& [field, text] : GetParam().typed) {
        EXPECT_EQ(child<QLineEdit>(field)->text(), QString::fromUtf8(text)) << field;
    }
    for (const auto& [box, index] : GetParam().chosen) {
        EXPECT_EQ(child<QComboBox>(box)->currentIndex(), index) << box;
    }
    // Secrets come back masked.
    for (SecretLineEdit* secret : auth()->findChildren<SecretLineEdit*>()) {
        // The search also returns the secret fields of the modes not chosen, so those have to be
        // masked as well.
        EXPECT_EQ(secret->echoMode(), QLineEdit::Password) << secret->objectName().toStdString();
    }
}

// Whole settings are compared, so a field that a case does not type must be stored with the
// default its factory or struct gives. Box indexes follow the order of the entries: placement 1 is
// the query, grant 1 is password and 2 is authorization code, client authentication 1 is the body.
INSTANTIATE_TEST_SUITE_P(
    Modes, AuthModeTest,
    testing::Values(
        ModeCase{"None", "No Auth", {}, {}, [] { return AuthSetting::none(); }},
        ModeCase{"Bearer",
                 "Bearer Token",
                 {{"bearerTokenLineEdit", "{{token}}"}, {"bearerPrefixLineEdit", "Token"}},
                 {},
                 [] { return AuthSetting::bearer("{{token}}", "Token"); }},
        ModeCase{"Basic",
                 "Basic Auth",
                 {{"basicUsernameLineEdit", "ana"}, {"basicPasswordLineEdit", "p@ss {{pin}}"}},
                 {},
                 [] { return AuthSetting::basic("ana", "p@ss {{pin}}"); }},
        ModeCase{"ApiKeyInQuery",
                 "API Key",
                 {{"apiKeyNameLineEdit", "api_key"}, {"apiKeyValueLineEdit", "{{key}}"}},
                 {{"apiKeyPlacementComboBox", 1}},
                 [] { return AuthSetting::apiKey("api_key", "{{key}}", ApiKeyPlacement::query); }},
        ModeCase{"Digest",
                 "Digest Auth",
                 {{"digestUsernameLineEdit", "bob"}, {"digestPasswordLineEdit", "pw"}},
                 {},
                 [] { return AuthSetting::digest("bob", "pw"); }},
        ModeCase{"AwsSigV4",
                 "AWS Signature v4",
                 {{"awsAccessKeyLineEdit", "AKID"},
                  {"awsSecretKeyLineEdit", "{{secret}}"},
                  {"awsSessionTokenLineEdit", "sess"},
                  {"awsRegionLineEdit", "eu-west-1"},
                  {"awsServiceLineEdit", "s3"}},
                 {},
                 [] { return AuthSetting::awsSigV4("AKID", "{{secret}}", "eu-west-1", "s3", "sess"); }},
        ModeCase{"OAuth2Password",
                 "OAuth 2.0",
                 {{"oauth2TokenUrlLineEdit", "https://id.test/token"},
                  {"oauth2ClientIdLineEdit", "app"},
                  {"oauth2ClientSecretLineEdit", "{{clientSecret}}"},
                  {"oauth2UsernameLineEdit", "ana"},
                  {"oauth2PasswordLineEdit", "pw"},
                  {"oauth2ScopeLineEdit", "read write"},
                  {"oauth2AudienceLineEdit", "api://orders"},
                  {"oauth2HeaderPrefixLineEdit", "Token"}},
                 {{"oauth2GrantComboBox", 1}, {"oauth2ClientAuthComboBox", 1}},
                 [] {
                     OAuth2Settings o;
                     o.grant = OAuth2Grant::password;
                     o.tokenUrl = "https://id.test/token";
                     o.clientId = "app";
                     o.clientSecret = "{{clientSecret}}";
                     o.username = "ana";
                     o.password = "pw";
                     o.scope = "read write";
                     o.audience = "api://orders";
                     o.clientAuth = OAuth2ClientAuth::body;
                     o.headerPrefix = "Token";
                     return AuthSetting::oauth2Setting(o);
                 }},
        ModeCase{"OAuth2AuthorizationCode",
                 "OAuth 2.0",
                 {{"oauth2AuthorizationUrlLineEdit", "https://id.test/authorize"},
                  {"oauth2TokenUrlLineEdit", "https://id.test/token"},
                  {"oauth2ClientIdLineEdit", "{{clientId}}"}},
                 {{"oauth2GrantComboBox", 2}},
                 [] {
                     // Only four members are set. The rest, such as scope and header prefix, keep
                     // their defaults, and the untouched form has to produce the same values.
                     OAuth2Settings o;
                     o.grant = OAuth2Grant::authorizationCode;
                     o.authorizationUrl = "https://id.test/authorize";
                     o.tokenUrl = "https://id.test/token";
                     o.clientId = "{{clientId}}";
                     return AuthSetting::oauth2Setting(o);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// The small list of extra parameters goes with the OAuth 2.0 setting; a line still without a name does not.
TEST_F(RequestEditorAuthTest, OAuth2ExtraParameters_AreStoredAndReloaded) {
    open();
    showAuthTab();
    chooseMode(QStringLiteral("OAuth 2.0"));
    auto* table = child<HeaderTable>("oauth2ExtraParametersHeaderTable");
    typeRow(table, 0, QStringLiteral("resource"), QStringLiteral("{{api}}"));
    // The last argument switches the line off. A disabled parameter is still stored, with its
    // flag, unlike the nameless one below.
    typeRow(table, 1, QStringLiteral("prompt"), QStringLiteral("login"), false);
    typeRow(table, 2, QString(), QStringLiteral("half typed"));
    waitForSave();
    const std::vector<AuthParameter> expected{{"resource", "{{api}}", true}, {"prompt", "login", false}};
    EXPECT_EQ(storedVersions().front().auth.oauth2.extraParameters, expected);

    open();
    showAuthTab();
    // Looked up again because the editor was reopened since the first lookup.
    table = child<HeaderTable>("oauth2ExtraParametersHeaderTable");
    // Three lines were typed, but the one without a name was not stored, so two come back. This
    // has to hold before the rows are indexed.
    ASSERT_EQ(table->rows().size(), 2);
    EXPECT_EQ(table->rows()[0], (HeaderRow{QStringLiteral("resource"), QStringLiteral("{{api}}"), true}));
    EXPECT_EQ(table->rows()[1], (HeaderRow{QStringLiteral("prompt"), QStringLiteral("login"), false}));
}

// Switching modes keeps what was typed in the others while the tab is open; only the chosen mode is stored.
TEST_F(RequestEditorAuthTest, SwitchingModes_KeepsTheOtherModesFieldsWhileOpen) {
    open();
    showAuthTab();
    chooseMode(QStringLiteral("Basic Auth"));
    type("basicUsernameLineEdit", QStringLiteral("ana"));
    chooseMode(QStringLiteral("Digest Auth"));
    // Basic and Digest show the same user name: "ana", typed under Basic, is already there under
    // Digest.
    EXPECT_EQ(child<QLineEdit>("digestUsernameLineEdit")->text(), QStringLiteral("ana"));
    chooseMode(QStringLiteral("Bearer Token"));
    type("bearerTokenLineEdit", QStringLiteral("t"));
    chooseMode(QStringLiteral("Basic Auth"));
    EXPECT_EQ(child<QLineEdit>("basicUsernameLineEdit")->text(), QStringLiteral("ana"));
    waitForSave();
    // The "t" typed under Bearer leaves no trace in the stored setting, and the password that was
    // never typed is stored as an empty string.
    EXPECT_EQ(storedVersions().front().auth, AuthSetting::basic("ana", ""));
}

// A secret is masked like a secret variable until its eye reveals it.
TEST_F(RequestEditorAuthTest, Secrets_AreMaskedUntilRevealed) {
    open();
    showAuthTab();
    chooseMode(QStringLiteral("Basic Auth"));
    type("basicPasswordLineEdit", QStringLiteral("hunter2"));
    auto* password = child<SecretLineEdit>("basicPasswordLineEdit");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // Seven bullets, one for each character of "hunter2". This checks what is painted, while
    // text() would still give the real value.
    EXPECT_EQ(password->displayText(), QString(7, QChar(u'\u2022')));
    password->revealAction()->trigger();
    EXPECT_EQ(password->displayText(), QStringLiteral("hunter2"));
    // The same action works both ways, so a second trigger hides the text again.
    password->revealAction()->trigger();
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QLineEdit>("basicUsernameLineEdit")->echoMode(), QLineEdit::Normal);
}

// Where an inheriting request's authentication comes from, through folders to the collection.
struct InheritCase {
    const char* name;
    AuthSetting collectionAuth;
    AuthSetting outerAuth;
    AuthSetting innerAuth;
    // The whole text expected on the tab, with the name of the source and the label of its mode.
    const char* expected;
};

class AuthInheritTest : public RequestEditorAuthTest, public testing::WithParamInterface<InheritCase> {};

TEST_P(AuthInheritTest, Inherit_SaysWhereTheAuthenticationComesFrom) {
    // Builds the chain from request to Refunds to Payments to the collection. All three settings
    // are stored before open(), so the tab finds them complete when it is first shown.
    const Folder outer = addFolder("Payments");
    const Folder inner = addFolder("Refunds", outer.id);
    putRequestIn(inner);
    SqliteAuthSettingsRepository store = settingsStore();
    store.saveCollectionSettings({collection.id, collection.name, std::nullopt, GetParam().collectionAuth, {}});
    store.saveFolderSettings({outer.id, outer.name, std::nullopt, GetParam().outerAuth, {}});
    store.saveFolderSettings({inner.id, inner.name, outer.id, GetParam().innerAuth, {}});
    open();
    showAuthTab();
    // Nothing was chosen for this request, so Inherit is also the mode a request starts with.
    EXPECT_EQ(modeBox()->currentText(), QStringLiteral("Inherit"));
    EXPECT_EQ(auth()->inheritedText(), QString::fromUtf8(GetParam().expected));
    EXPECT_TRUE(child<QLabel>("authInheritedLabel")->isVisible());
}

// The search goes outwards and stops at the first setting that is not Inherit. In NearestFolder,
// Refunds inherits, so Payments answers with Basic Auth and the collection's bearer token is not
// reached. An explicit No Auth on a folder stops the search too and is named with its folder,
// whereas No Auth on the collection reads simply as "No authentication".
INSTANTIATE_TEST_SUITE_P(
    Chains, AuthInheritTest,
    testing::Values(
        InheritCase{"NearestFolder", AuthSetting::bearer("c"), AuthSetting::basic("a", "b"), AuthSetting::inherit(),
                    "Inherited from folder Payments: Basic Auth"},
        InheritCase{"InnerFolderFirst", AuthSetting::none(), AuthSetting::bearer("o"), AuthSetting::digest("u", "p"),
                    "Inherited from folder Refunds: Digest Auth"},
        InheritCase{"CollectionWhenFoldersInherit", AuthSetting::oauth2Setting({}), AuthSetting::inherit(),
                    AuthSetting::inherit(), "Inherited from collection C: OAuth 2.0"},
        InheritCase{"NothingAnywhere", AuthSetting::none(), AuthSetting::inherit(), AuthSetting::inherit(),
                    "No authentication"},
        InheritCase{"FolderNoneStopsTheCollections", AuthSetting::bearer("c"), AuthSetting::none(),
                    AuthSetting::inherit(), "Inherited from folder Payments: No Auth"}),
    [](const auto& info) { return std::string(info.param.name); });

// The folder's setting changed in its settings meanwhile: the tab tells the new source when it is shown again.
TEST_F(RequestEditorAuthTest, Inherit_FollowsAChangeOfTheFolderWhenTheTabIsShownAgain) {
    const Folder folder = addFolder("Payments");
    putRequestIn(folder);
    open();
    showAuthTab();
    EXPECT_EQ(auth()->inheritedText(), QStringLiteral("No authentication"));
    // The tab has to be left before the change, or showing it afterwards would not be a change of
    // tab and the old text could remain.
    showSection(0);
    settingsStore().saveFolderSettings({folder.id, folder.name, std::nullopt, AuthSetting::bearer("x"), {}});
    showAuthTab();
    EXPECT_EQ(auth()->inheritedText(), QStringLiteral("Inherited from folder Payments: Bearer Token"));
}

// An enabled header written by hand wins over the one the authentication would add, and the tab says so; a disabled
// one does not. Headers of an enclosing scope count as written by hand too.
TEST_F(RequestEditorAuthTest, OverrideNote_ShowsWhileAnEnabledHeaderReplacesTheAuthenticationsOwn) {
    open();
    showAuthTab();
    chooseMode(QStringLiteral("Bearer Token"));
    EXPECT_EQ(auth()->overrideNote(), QString());

    showSection(1);
    // Typed in lower case on purpose: header names are compared without regard to case, and the
    // note uses the usual spelling.
    typeRow(headers(), 0, QStringLiteral("authorization"), QStringLiteral("Bearer fixed"));
    showAuthTab();
    EXPECT_EQ(auth()->overrideNote(), QStringLiteral("The header \u201C""Authorization\u201D is set by hand, so it is "
                                                      "sent instead of the one this authentication would add."));
    EXPECT_TRUE(child<QLabel>("authOverrideNoteLabel")->isVisible());

    // An API key in the query adds no header, so nothing is overridden.
    chooseMode(QStringLiteral("API Key"));
    // The key gets the same name as the header typed above, so from here on only the placement
    // decides whether the two collide.
    type("apiKeyNameLineEdit", QStringLiteral("Authorization"));
    choose(child<QComboBox>("apiKeyPlacementComboBox"), 1);
    EXPECT_EQ(auth()->overrideNote(), QString());
    choose(child<QComboBox>("apiKeyPlacementComboBox"), 0);
    EXPECT_NE(auth()->overrideNote(), QString());

    showSection(1);
    // Unticks the handwritten header. It stays in the table but is no longer sent, so the note has
    // to disappear.
    QTest::mouseClick(headers()->enabledBox(0), Qt::LeftButton);
    showAuthTab();
    EXPECT_EQ(auth()->overrideNote(), QString());
    EXPECT_FALSE(child<QLabel>("authOverrideNoteLabel")->isVisible());

    // The inherited setting counts under Inherit, and so does a header the collection sends.
    settingsStore().saveCollectionSettings({collection.id, collection.name, std::nullopt, AuthSetting::basic("a", "b"),
                                            {Header::create("Authorization", "Basic fixed")}});
    // The collection is saved first, then the tab is left and shown again, so that it reads the
    // new settings.
    chooseMode(QStringLiteral("Inherit"));
    showSection(0);
    showAuthTab();
    // The request's own header is still unticked at this point, so only the collection's header
    // can be the cause of the note.
    EXPECT_NE(auth()->overrideNote(), QString());
}

// The tab warns of what a send would warn of, in the same words: a field left empty or holding a placeholder nothing
// defines. The send still goes out; the note only says how.
TEST_F(RequestEditorAuthTest, FieldWarnings_SayWhatASendWouldWarnOf) {
    open();
    showAuthTab();
    auto* note = child<QLabel>("authWarningLabel");
    // With Inherit chosen and nothing to inherit, no field is in use and there is nothing to warn
    // of.
    EXPECT_EQ(auth()->fieldWarnings(), QString());
    EXPECT_FALSE(note->isVisible());

    chooseMode(QStringLiteral("Bearer Token"));
    EXPECT_EQ(auth()->fieldWarnings(), QStringLiteral("Bearer token is empty"));
    EXPECT_TRUE(note->isVisible());
    type("bearerTokenLineEdit", QStringLiteral("{{nothing}}"));
    EXPECT_EQ(auth()->fieldWarnings(), QStringLiteral("Bearer token uses {{nothing}}, which has no value"));
    // A dynamic value always has one.
    type("bearerTokenLineEdit", QStringLiteral("{{$guid}}"));
    EXPECT_EQ(auth()->fieldWarnings(), QString());
    EXPECT_FALSE(note->isVisible());

    chooseMode(QStringLiteral("API Key"));
    // Each field has its own warning, one to a line, in the order name, then value.
    EXPECT_EQ(auth()->fieldWarnings(), QStringLiteral("API key name is empty\nAPI key value is empty"));

    // Under Inherit, the inherited setting's fields are the ones sent.
    settingsStore().saveCollectionSettings(
        {collection.id, collection.name, std::nullopt, AuthSetting::basic("", "secret-value"), {}});
    chooseMode(QStringLiteral("Inherit"));
    showSection(0);
    showAuthTab();
    // The inherited password is filled in, so only the user name is reported. The API key fields,
    // empty a moment ago, no longer count because their mode is not chosen.
    EXPECT_EQ(auth()->fieldWarnings(), QStringLiteral("Basic auth username is empty"));

    // A header written by hand is sent instead, so the fields are not used and nothing is said of them.
    showSection(1);
    typeRow(headers(), 0, QStringLiteral("Authorization"), QStringLiteral("Basic fixed"));
    showAuthTab();
    EXPECT_EQ(auth()->fieldWarnings(), QString());
}

// A local token endpoint for "Get New Access Token".
class TokenAreaTest : public RequestEditorAuthTest {
protected:
    // Starts the token endpoint before each test body. The port is bound before the thread starts,
    // so base() has its final value by the time a test asks for it.
    void SetUp() override {
        RequestEditorAuthTest::SetUp();
        server.Post("/token", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on a thread of the server while the tests read the list from their
            // own, so both sides take the mutex.
            const std::lock_guard<std::mutex> lock(mutex);
            // Recorded before the request is judged, so the list counts refused requests too.
            tokenRequests.push_back(req.body);
            // A request succeeds only if it carries an Authorization header. The tests that get a
            // token leave the client authentication box at its first entry, which shows that this
            // entry sends the credentials in the header.
            if (req.get_param_value("client_id") == "wrong" || req.get_header_value("Authorization").empty()) {
                res.status = 401;
                res.set_content(R"({"error":"invalid_client","error_description":"Unknown client"})",
                                "application/json");
                return;
            }
            // The answer is the same for each accepted grant, so a test has to look into the
            // recorded body to see which grant was used.
            res.set_content(R"({"access_token":"tok-123","token_type":"Bearer","expires_in":3600,)"
                            R"("refresh_token":"ref-1"})",
                            "application/json");
        });
        // The system picks a free port, so test runs side by side do not compete for a fixed one.
        // A failed bind gives no positive number.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        // Waits until the server really listens. Otherwise a short test could send its request, or
        // reach stop(), too early.
        while (!server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void TearDown() override {
        // stop() makes the listening call return, which is what lets join() finish. The thread has
        // to be joined before the fixture is destroyed, since destroying a joinable std::thread
        // ends the program.
        server.stop();
        thread.join();
        RequestEditorAuthTest::TearDown();
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:") + QString::number(port); }

    OAuth2TokenArea* tokenArea() const { return child<OAuth2TokenArea>("oauth2TokenArea"); }
    QPushButton* fetchButton() const { return child<QPushButton>("getNewAccessTokenButton"); }
    QLabel* status() const { return child<QLabel>("oauth2TokenStatusLabel"); }

    // Needs an open editor. The grant box is left alone, and its first entry is the client
    // credentials grant, as the recorded body in the first token test shows.
    void fillClientCredentials(const QString& clientId) const {
        showAuthTab();
        chooseMode(QStringLiteral("OAuth 2.0"));
        type("oauth2TokenUrlLineEdit", base() + QStringLiteral("/token"));
        type("oauth2ClientIdLineEdit", clientId);
        type("oauth2ClientSecretLineEdit", QStringLiteral("shh"));
    }

    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::vector<std::string> tokenRequests;
};

TEST_F(TokenAreaTest, GetNewAccessToken_KeepsTheTokenForTheVersionAndShowsItMasked) {
    open();
    fillClientCredentials(QStringLiteral("app"));
    QTest::mouseClick(fetchButton(), Qt::LeftButton);
    // The answer arrives through the event loop, which qWaitFor keeps running for up to ten
    // seconds; a plain sleep would block it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tokenArea()->token().has_value(); }, 10000));
    EXPECT_TRUE(fetchButton()->isEnabled());

    // The token is kept under the id of the stored version, so a new repository finds it without
    // asking the editor.
    const std::optional<OAuth2Token> kept = settingsStore().token(versionId());
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->accessToken, "tok-123");
    EXPECT_EQ(kept->refreshToken, std::optional<std::string>("ref-1"));
    auto* field = child<SecretLineEdit>("oauth2AccessTokenLineEdit");
    EXPECT_EQ(field->text(), QStringLiteral("tok-123"));
    EXPECT_EQ(field->displayText(), QString(7, QChar(u'\u2022')));
    field->revealAction()->trigger();
    EXPECT_EQ(field->displayText(), QStringLiteral("tok-123"));
    // Only the start is compared, because the rest depends on the time at which the test runs.
    EXPECT_TRUE(child<QLabel>("oauth2TokenExpiryLabel")->text().startsWith(QStringLiteral("Expires ")));
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ASSERT_EQ(tokenRequests.size(), 1u);
        // Shows which grant was sent, as the server's answer would not reveal it.
        EXPECT_NE(tokenRequests[0].find("grant_type=client_credentials"), std::string::npos);
    }

    // The kept token is shown again when the request reopens; Clear forgets it.
    open();
    showAuthTab();
    EXPECT_EQ(child<SecretLineEdit>("oauth2AccessTokenLineEdit")->text(), QStringLiteral("tok-123"));
    QTest::mouseClick(child<QPushButton>("clearTokenButton"), Qt::LeftButton);
    EXPECT_TRUE(child<SecretLineEdit>("oauth2AccessTokenLineEdit")->text().isEmpty());
    // Clear has to empty the store as well as the field, or the token would be back the next time
    // the request is opened.
    EXPECT_FALSE(settingsStore().token(versionId()).has_value());
}

TEST_F(TokenAreaTest, GetNewAccessToken_ShowsTheServersErrorAsItCameAndKeepsNothing) {
    open();
    fillClientCredentials(QStringLiteral("wrong"));
    // In the body, so the server sees the wrong id.
    choose(child<QComboBox>("oauth2ClientAuthComboBox"), 1);
    QTest::mouseClick(fetchButton(), Qt::LeftButton);
    // There is no token to wait for here. The button is disabled during a fetch, so the end is
    // recognised by the button being enabled again together with a visible status.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetchButton()->isEnabled() && status()->isVisible(); }, 10000));
    // The server's error code and description are joined with a colon; text around them is
    // allowed.
    EXPECT_TRUE(status()->text().contains(QStringLiteral("invalid_client: Unknown client"))) << status()->text().toStdString();
    EXPECT_FALSE(tokenArea()->token().has_value());
    EXPECT_FALSE(settingsStore().token(versionId()).has_value());
}

TEST_F(TokenAreaTest, GetNewAccessToken_NamesAMissingFieldAndSendsNothing) {
    open();
    showAuthTab();
    chooseMode(QStringLiteral("OAuth 2.0"));
    type("oauth2ClientIdLineEdit", QStringLiteral("app"));
    QTest::mouseClick(fetchButton(), Qt::LeftButton);
    // Read straight after the click, without waiting: the missing field is noticed before anything
    // is sent.
    EXPECT_TRUE(status()->text().contains(QStringLiteral("Token URL"))) << status()->text().toStdString();
    EXPECT_FALSE(tokenArea()->isBusy());
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(tokenRequests.empty());
}

// The authorization-code grant opens the browser on the authorization URL and waits for the redirect; Cancel ends
// the wait, and a browser that comes back with the code gets the token.
TEST_F(TokenAreaTest, AuthorizationCode_CancelEndsTheWaitAndTheRedirectBringsTheToken) {
    open();
    fillClientCredentials(QStringLiteral("app"));
    choose(child<QComboBox>("oauth2GrantComboBox"), 2);
    type("oauth2AuthorizationUrlLineEdit", base() + QStringLiteral("/authorize"));
    QUrl opened;
    // The first browser does nothing, like a user who never signs in, so the wait goes on until
    // Cancel is clicked. openUrl holds this variable by reference, which lets the test swap the
    // browser later without setting the sources again.
    std::function<void(const QUrl&)> browser = [](const QUrl&) {};
    OAuth2TokenArea::Sources sources;
    // Names the version that the token will belong to. Pending edits are saved first, so the
    // version exists and holds the fields just typed.
    sources.owner = [this] {
        editor->savePendingChanges();
        return versionId();
    };
    sources.openUrl = [&](const QUrl& url) {
        opened = url;
        browser(url);
        return true;
    };
    auth()->setTokenSources(sources);

    QTest::mouseClick(fetchButton(), Qt::LeftButton);
    auto* cancel = child<QPushButton>("cancelTokenButton");
    // The click returns while the wait for the redirect is still running, so the busy state can be
    // checked at once.
    ASSERT_TRUE(tokenArea()->isBusy());
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_FALSE(fetchButton()->isEnabled());
    EXPECT_EQ(opened.path(), QStringLiteral("/authorize"));
    // S256 is the PKCE method in which the challenge in this URL is a hash of a secret verifier.
    // The verifier itself is sent later, with the token request, and is checked at the end.
    EXPECT_EQ(QUrlQuery(opened).queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(tokenArea()->isBusy());
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_TRUE(fetchButton()->isEnabled());
    // Cancelling leaves the area ready for another try, which the second half of the test relies
    // on.
    EXPECT_EQ(status()->text(), QStringLiteral("Cancelled."));

    // The browser this time follows the redirect back to the loopback listener with the code.
    std::thread visit;
    browser = [&visit](const QUrl& url) {
        const QUrlQuery query(url);
        // The redirect address is percent-encoded inside the query, so it has to be fully decoded
        // before its port and path can be read.
        const QUrl redirect(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        const std::string state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded).toStdString();
        // Get blocks until it is answered, while openUrl is still being called from the click.
        // Visiting on a separate thread lets that call return, so the redirect can be handled. The
        // address and state are copied because the thread may outlive this call.
        visit = std::thread([redirect, state] {
            httplib::Client client("127.0.0.1", redirect.port());
            // The state goes back as it was received, since it ties the redirect to the request
            // that started it.
            client.Get(redirect.path().toStdString() + "?code=the-code&state=" + state);
        });
    };
    QTest::mouseClick(fetchButton(), Qt::LeftButton);
    // The result is kept instead of asserted at once: a failed assertion would leave the test with
    // the visiting thread still joinable. The thread does not exist if the browser was never
    // called, hence the check before joining.
    const bool got = QTest::qWaitFor([&] { return tokenArea()->token().has_value(); }, 10000);
    if (visit.joinable()) {
        visit.join();
    }
    ASSERT_TRUE(got) << status()->text().toStdString();
    EXPECT_EQ(tokenArea()->token()->accessToken, "tok-123");
    EXPECT_EQ(settingsStore().token(versionId())->accessToken, "tok-123");
    const std::lock_guard<std::mutex> lock(mutex);
    // Two attempts were made but one token request arrived, so the cancelled one never got as far
    // as the token endpoint.
    ASSERT_EQ(tokenRequests.size(), 1u);
    // The code is the one the visiting thread brought to the redirect address, which shows that it
    // was passed on to the token endpoint.
    EXPECT_NE(tokenRequests[0].find("code=the-code"), std::string::npos);
    EXPECT_NE(tokenRequests[0].find("code_verifier="), std::string::npos);
}

} // namespace
} // namespace vantiro
