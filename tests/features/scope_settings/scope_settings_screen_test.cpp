/*
 * Drives the settings view of a folder or collection through its widgets, then checks what reached
 * the repositories, what a reopened view shows and what a request sent from inside that scope
 * carries. A test usually opens a view on the fixture's folder or collection, types or clicks,
 * waits until nothing is pending and reads the store. The base fixture's request sits in the
 * folder and the folder in the collection, so inheritance has two levels to pass through. The send
 * tests add a local HTTP server on its own thread, which shares the headers it received with the
 * test under a mutex.
 */
#include "features/request_editor/editor_fixture.h"

#include "data/repositories/sqlite_auth_settings_repository.h"
#include "domain/entities/environment.h"
#include "domain/entities/environment_variable.h"
#include "domain/entities/environment_variable_value.h"
#include "domain/repositories/environment_repository.h"
#include "domain/repositories/folder_repository.h"
#include "features/home/tab_contents.h"
#include "domain/repositories/script_repository.h"
#include "features/request_editor/auth_editor.h"
#include "features/request_editor/script_code_editor.h"
#include "domain/repositories/collection_variable_repository.h"
#include "features/scope_settings/collection_variables_page.h"
#include "features/scope_settings/scope_settings_screen.h"
#include "providers/active_environment_variables.h"
#include "providers/script_sends.h"

#include <QComboBox>
#include <QLabel>

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

// GoogleTest finds this overload by argument-dependent lookup, so it has to sit in the global
// namespace beside QString. A failed comparison then prints the text in quotes, for example
// "Billing", instead of a generic dump of the object.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace vantiro {
namespace {

// Builds a new repository over the context's database manager at each call, so a check never
// reuses what an earlier repository object had loaded.
SqliteAuthSettingsRepository settingsStore() {
    return SqliteAuthSettingsRepository(AppContext::instance().databaseManager());
}

// Adds a folder and a settings view to the editor fixture. The view is owned separately from the
// editor, so a test can close it and open another on the same stored data; that is how reloading
// is checked.
class ScopeSettingsTest : public EditorFixture {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the collection and request used below come
        // from it.
        EditorFixture::SetUp();
        folder = AppContext::instance().folderRepository().create(collection.id, std::nullopt, "Payments");
        // Placing the request in the folder gives the chain collection, folder, request that the
        // inheritance and send tests depend on.
        AppContext::instance().folderRepository().moveRequest(request.id, {collection.id, folder.id, 0});
    }

    void TearDown() override {
        // The view was built on the base fixture's scope, so it has to be gone before the base
        // tears down.
        settings.reset();
        EditorFixture::TearDown();
    }

    // Opens a view on one folder or collection and drops the previous view. Kind and id must
    // belong together: a folder id with Kind::folder, a collection id with Kind::collection. A
    // failed ASSERT here returns from this helper only, not from the test that called it.
    void openSettings(ScopeSettingsScreen::Kind kind, const std::string& id) {
        // Destroys the old view before the new one is constructed. With the assignment below
        // alone, the new view would load its data while the old one still existed.
        settings.reset();
        settings = std::make_unique<ScopeSettingsScreen>(*scope, workspaceId(), kind, QString::fromStdString(id));
        settings->resize(900, 700);
        settings->show();
        // Tests check isVisible() and send key events, and a child widget counts as visible only
        // while its window is shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(settings.get()));
    }

    // Looks a widget up by object name in the view that is open, so openSettings() must come
    // first. EXPECT is used since ASSERT needs a function returning void; a name that is not found
    // is reported and yields null.
    template <typename T> T* part(const char* name) const {
        T* found = settings->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Edits are stored after a quiet period, so this polls for up to 3 seconds. qWaitFor runs the
    // event loop meanwhile, which lets timers fire where a plain sleep would block them. Nothing
    // pending does not mean that everything was stored: a variable row with an invalid name stays
    // unsaved and the wait still ends.
    void waitForSettingsSave() const {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !settings->hasPendingChanges(); }, 3000));
    }

    // Picks an entry as a user would. setCurrentIndex() emits currentIndexChanged but not
    // activated, which QComboBox reserves for user choices, so that signal is emitted by hand.
    // findText() gives -1 for a missing entry, and the check returns before the box is touched.
    static void choose(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // Replaces the text through key events, because setText() would not emit textEdited. Backspace
    // empties the selection first, so the field is blank for a moment before the new text arrives
    // letter by letter.
    static void retype(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    void showHeaders() const {
        auto* sections = part<QTabWidget>("scopeSectionsTabWidget");
        // Index 1 is the Headers page for folders and collections alike, as the title lists of the
        // section tests show.
        sections->setCurrentIndex(1);
        QCoreApplication::processEvents();
    }

    // Shows the page holding `editorName` and types `code` into it as the user would.
    void typeScript(const char* editorName, const QString& code) const {
        auto* editor = part<ScriptCodeEditor>(editorName);
        auto* sections = part<QTabWidget>("scopeSectionsTabWidget");
        for (int i = 0; i < sections->count(); ++i) {
            // The page is found by ancestry and not by index, so the helper keeps working if the
            // tabs are reordered.
            if (sections->widget(i)->isAncestorOf(editor)) {
                sections->setCurrentIndex(i);
            }
        }
        QCoreApplication::processEvents();
        // Keys go to the inner editing widget, not to the ScriptCodeEditor around it. The tests
        // compare stored scripts with the typed text exactly, so the editor must end up with just
        // these characters, without extra brackets or quotes of its own.
        editor->scintilla()->setFocus();
        QTest::keyClicks(editor->scintilla(), code);
    }

    static ScriptOwner folderOwner(const Folder& folder) { return {ScriptOwner::Kind::folder, folder.id}; }
    // Returns the scripts of this owner alone. A folder with two scripts inside a collection with
    // one yields 2, not 3.
    static std::vector<Script> storedScripts(const ScriptOwner& owner) {
        return AppContext::instance().scriptRepository().getByOwner(owner);
    }

    // A copy taken when the folder was created. Renames made by a test do not reach it, so tests
    // use its id and read the current name from the store.
    Folder folder;
    // Null until openSettings() is called and again after a reset; the helpers that look for
    // widgets need it set.
    std::unique_ptr<ScopeSettingsScreen> settings;
};

TEST_F(ScopeSettingsTest, Folder_StoresNameAuthenticationAndHeadersAndShowsThemAgain) {
    // The tab is opened in the tab model as well, because the rename further down must also change
    // this tab's title.
    tabs->openFolderSettingsTab(workspaceId(), QString::fromStdString(folder.id), QStringLiteral("Payments"));
    openSettings(ScopeSettingsScreen::Kind::folder, folder.id);
    EXPECT_EQ(part<QLabel>("scopeSettingsTitleLabel")->text(), QStringLiteral("Folder settings"));
    EXPECT_EQ(part<QLineEdit>("scopeNameLineEdit")->text(), QStringLiteral("Payments"));
    auto* mode = part<QComboBox>("authModeComboBox");
    EXPECT_EQ(mode->currentText(), QStringLiteral("Inherit"));
    // Nothing was set on the collection, so inheriting resolves to no authentication and the text
    // names no source.
    EXPECT_EQ(settings->authEditor()->inheritedText(), QStringLiteral("No authentication"));

    retype(part<QLineEdit>("scopeNameLineEdit"), QStringLiteral("Billing"));
    choose(mode, QStringLiteral("Bearer Token"));
    // The placeholder must be stored as typed. It is replaced only when a request is sent, so the
    // reopened view shows {{token}} again.
    QTest::keyClicks(part<QLineEdit>("bearerTokenLineEdit"), QStringLiteral("{{token}}"));
    showHeaders();
    typeRow(part<HeaderTable>("scopeHeadersHeaderTable"), 0, QStringLiteral("X-Team"), QStringLiteral("core"));
    // The last argument turns the row off. A disabled header is stored with its flag and not
    // dropped, so the reopened table has 2 rows.
    typeRow(part<HeaderTable>("scopeHeadersHeaderTable"), 1, QStringLiteral("X-Off"), QStringLiteral("1"), false);
    waitForSettingsSave();

    const std::optional<ScopeSettings> stored = settingsStore().folderSettings(folder.id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->name, "Billing");
    EXPECT_EQ(stored->auth, AuthSetting::bearer("{{token}}"));
    EXPECT_EQ(stored->headers, (std::vector<Header>{Header::create("X-Team", "core"), Header::create("X-Off", "1", false)}));
    // The rename is the folder's, as the sidebar's: the tab follows it.
    EXPECT_EQ(tabs->tabsFor(workspaceId()).at(0).title, QStringLiteral("Billing"));

    openSettings(ScopeSettingsScreen::Kind::folder, folder.id);
    EXPECT_EQ(part<QLineEdit>("scopeNameLineEdit")->text(), QStringLiteral("Billing"));
    EXPECT_EQ(part<QComboBox>("authModeComboBox")->currentText(), QStringLiteral("Bearer Token"));
    EXPECT_EQ(part<QLineEdit>("bearerTokenLineEdit")->text(), QStringLiteral("{{token}}"));
    EXPECT_EQ(part<HeaderTable>("scopeHeadersHeaderTable")->rows().size(), 2);
}

// A collection has nothing above it to inherit from; its None is where inheritance ends.
TEST_F(ScopeSettingsTest, Collection_OffersNoInheritAndStoresItsSetting) {
    openSettings(ScopeSettingsScreen::Kind::collection, collection.id);
    EXPECT_EQ(part<QLabel>("scopeSettingsTitleLabel")->text(), QStringLiteral("Collection settings"));
    auto* mode = part<QComboBox>("authModeComboBox");
    // findText() returns -1 when no entry matches, so this shows that Inherit is missing from the
    // list.
    EXPECT_EQ(mode->findText(QStringLiteral("Inherit")), -1);
    EXPECT_EQ(mode->currentText(), QStringLiteral("No Auth"));
    choose(mode, QStringLiteral("Basic Auth"));
    QTest::keyClicks(part<QLineEdit>("basicUsernameLineEdit"), QStringLiteral("ana"));
    QTest::keyClicks(part<QLineEdit>("basicPasswordLineEdit"), QStringLiteral("{{pw}}"));
    waitForSettingsSave();
    EXPECT_EQ(settingsStore().collectionSettings(collection.id)->auth, AuthSetting::basic("ana", "{{pw}}"));
    // Only the authentication was edited, so the name is still the one the fixture gave the
    // collection.
    EXPECT_EQ(settingsStore().collectionSettings(collection.id)->name, "C");

    // The folder inside now says where its requests' authentication comes from.
    openSettings(ScopeSettingsScreen::Kind::folder, folder.id);
    EXPECT_EQ(settings->authEditor()->inheritedText(), QStringLiteral("Inherited from collection C: Basic Auth"));
}

// A name cannot be blank: the previous one stays stored while the rest of the edits are, and the field says why.
TEST_F(ScopeSettingsTest, BlankName_KeepsThePreviousNameAndStoresTheRest) {
    openSettings(ScopeSettingsScreen::Kind::folder, folder.id);
    auto* name = part<QLineEdit>("scopeNameLineEdit");
    name->setFocus();
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_TRUE(part<QLabel>("scopeNameErrorLabel")->isVisible());
    choose(part<QComboBox>("authModeComboBox"), QStringLiteral("No Auth"));
    // Waits for the stored value itself and not for hasPendingChanges(), because the blank name is
    // an edit that has not been written.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return settingsStore().folderSettings(folder.id)->auth == AuthSetting::none(); }, 3000));
    EXPECT_EQ(settingsStore().folderSettings(folder.id)->name, "Payments");
    // The field is already empty, so typing is enough. The error has to disappear with the typing,
    // before any save is waited for.
    QTest::keyClicks(name, QStringLiteral("Refunds"));
    EXPECT_FALSE(part<QLabel>("scopeNameErrorLabel")->isVisible());
    waitForSettingsSave();
    EXPECT_EQ(settingsStore().folderSettings(folder.id)->name, "Refunds");
}

// Only what was edited in the tab is written: a rename made elsewhere meanwhile survives an edit of the headers.
TEST_F(ScopeSettingsTest, EditingHeaders_KeepsARenameMadeElsewhere) {
    openSettings(ScopeSettingsScreen::Kind::folder, folder.id);
    // Goes straight to the repository after the view has loaded "Payments". If saving the headers
    // wrote every field back, the old name would replace "Renamed".
    AppContext::instance().folderRepository().rename(folder.id, "Renamed");
    showHeaders();
    typeRow(part<HeaderTable>("scopeHeadersHeaderTable"), 0, QStringLiteral("X-A"), QStringLiteral("1"));
    waitForSettingsSave();
    EXPECT_EQ(settingsStore().folderSettings(folder.id)->name, "Renamed");
    EXPECT_EQ(settingsStore().folderSettings(folder.id)->headers.size(), 1u);
}

// A settings tab's page is the settings view; closing the tab stores what was typed in its quiet period.
TEST_F(ScopeSettingsTest, TabContents_ShowsTheSettingsAndStoresPendingEditsWhenTheTabCloses) {
    TabContents contents(*scope);
    tabs->openCollectionSettingsTab(workspaceId(), QString::fromStdString(collection.id), QStringLiteral("C"));
    // TabContents works from the list it is handed, so setTabs() has to be called again whenever
    // the tabs change, as it is after closeTab() below.
    contents.setTabs(workspaceId(), tabs->tabsFor(workspaceId()), 0);
    auto* page = qobject_cast<ScopeSettingsScreen*>(contents.pageFor(QStringLiteral("collection_") + QString::fromStdString(collection.id)));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->kind(), ScopeSettingsScreen::Kind::collection);
    auto* mode = page->findChild<QComboBox*>(QStringLiteral("authModeComboBox"));
    choose(mode, QStringLiteral("Bearer Token"));
    // Makes sure that the edit is still waiting. Had it been stored already, the check after
    // closing would pass without showing that closing stores anything.
    EXPECT_TRUE(page->hasPendingChanges());
    tabs->closeTab(workspaceId(), 0);
    // Handing over the list without the tab lets the contents drop its page. The store is read
    // right afterwards with no wait, so the pending edit has to be written by the time this call
    // returns.
    contents.setTabs(workspaceId(), tabs->tabsFor(workspaceId()), 0);
    EXPECT_EQ(settingsStore().collectionSettings(collection.id)->auth.mode, AuthMode::bearer);
    // Objects released with deleteLater() are destroyed only when this event is delivered. Sending
    // it here destroys them while the fixture's scope still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The settings' sections in both languages; a collection also lists its variables.
struct SectionTitlesCase {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores
    // and must be unique within the suite.
    const char* name;
    const char* language;
    ScopeSettingsScreen::Kind kind;
    // In tab order. The whole list is compared, so an extra, missing or moved tab fails as well.
    QStringList titles;
};

// TEST_P needs GetParam(), which WithParamInterface adds to a fixture that is already a GoogleTest
// class.
class ScopeSettingsSectionsTest : public ScopeSettingsTest, public ::testing::WithParamInterface<SectionTitlesCase> {};

TEST_P(ScopeSettingsSectionsTest, SectionsAreTitledInTheLanguage) {
    // Set before the view is built, so the titles are created in this language and the test does
    // not depend on an open view being retranslated.
    AppLocalizations::setCurrentLanguage(QString::fromUtf8(GetParam().language));
    openSettings(GetParam().kind, GetParam().kind == ScopeSettingsScreen::Kind::folder ? folder.id : collection.id);
    auto* sections = part<QTabWidget>("scopeSectionsTabWidget");
    QStringList titles;
    for (int i = 0; i < sections->count(); ++i) {
        titles.push_back(sections->tabText(i));
    }
    EXPECT_EQ(titles, GetParam().titles);
}

// Both kinds share the first four tabs, and Variables comes last for collections only. The lambda
// names each run after its case, giving for example
// Languages/ScopeSettingsSectionsTest.SectionsAreTitledInTheLanguage/FolderEnglish.
INSTANTIATE_TEST_SUITE_P(
    Languages, ScopeSettingsSectionsTest,
    ::testing::Values(
        SectionTitlesCase{"FolderEnglish", "en", ScopeSettingsScreen::Kind::folder,
                          {QStringLiteral("Auth"), QStringLiteral("Headers"), QStringLiteral("Scripts"),
                           QStringLiteral("Tests")}},
        SectionTitlesCase{"FolderSpanish", "es", ScopeSettingsScreen::Kind::folder,
                          {QStringLiteral("Autenticación"), QStringLiteral("Cabeceras"), QStringLiteral("Scripts"),
                           QStringLiteral("Pruebas")}},
        SectionTitlesCase{"CollectionEnglish", "en", ScopeSettingsScreen::Kind::collection,
                          {QStringLiteral("Auth"), QStringLiteral("Headers"), QStringLiteral("Scripts"),
                           QStringLiteral("Tests"), QStringLiteral("Variables")}},
        SectionTitlesCase{"CollectionSpanish", "es", ScopeSettingsScreen::Kind::collection,
                          {QStringLiteral("Autenticación"), QStringLiteral("Cabeceras"), QStringLiteral("Scripts"),
                           QStringLiteral("Pruebas"), QStringLiteral("Variables")}}),
    [](const ::testing::TestParamInfo<SectionTitlesCase>& info) { return std::string(info.param.name); });

// Only the kind of script typed here is written: one stored meanwhile elsewhere survives, and a text cleared to
// nothing removes the owner's script of that kind.
TEST_F(ScopeSettingsTest, Scripts_OnlyTheEditedKindIsWrittenAndABlankTextRemovesIt) {
    ScriptRepository& scripts = AppContext::instance().scriptRepository();
    // Stored before the view opens, so the view loads it and emptying the editor later is a real
    // change.
    scripts.setScript(folderOwner(folder), ScriptType::test, "test('old', function () {});");
    openSettings(ScopeSettingsScreen::Kind::folder, folder.id);
    EXPECT_EQ(part<ScriptCodeEditor>("testsScriptEditor")->text(), QStringLiteral("test('old', function () {});"));
    // Stored after the view has loaded, so the view never showed this text. A save that wrote all
    // kinds would overwrite or remove it.
    scripts.setScript(folderOwner(folder), ScriptType::postResponse, "console.log('elsewhere');");

    // Emptying the editor must delete the stored script and not save a blank one, so the expected
    // map has no entry for ScriptType::test.
    part<ScriptCodeEditor>("testsScriptEditor")->replaceText(QString());
    typeScript("preRequestScriptEditor", QStringLiteral("bru.setVar('a', 1);"));
    waitForSettingsSave();

    // A map makes the comparison independent of the order in which the scripts come back, and a
    // removed kind shows as a missing key.
    std::map<ScriptType, std::string> stored;
    for (const Script& script : storedScripts(folderOwner(folder))) {
        stored[script.type] = script.code;
    }
    EXPECT_EQ(stored, (std::map<ScriptType, std::string>{{ScriptType::preRequest, "bru.setVar('a', 1);"},
                                                         {ScriptType::postResponse, "console.log('elsewhere');"}}));
    // Editing the folder must not write scripts to the collection around it.
    EXPECT_TRUE(storedScripts({ScriptOwner::Kind::collection, collection.id}).empty());
}

// The collection's variables are edited in a table: added, typed, turned off, made secret and removed, each edit
// stored; a name that breaks the rule is framed, named below the table and not stored until it is fixed.
TEST_F(ScopeSettingsTest, CollectionVariables_EditedInTheTableAreStoredAndShownAgain) {
    CollectionVariable kept = CollectionVariable::create(collection.id, "base", "https://api.test");
    CollectionVariable dropped = CollectionVariable::create(collection.id, "old", "x");
    // Puts "old" in row 1, below "base" in row 0; the row numbers used below depend on that.
    dropped.sortOrder = 1;
    AppContext::instance().collectionVariableRepository().replaceAll(collection.id, {kept, dropped});
    openSettings(ScopeSettingsScreen::Kind::collection, collection.id);
    auto* sections = part<QTabWidget>("scopeSectionsTabWidget");
    // The page has to be the current one, or its buttons would not be on screen for the clicks and
    // the error label could not count as visible.
    sections->setCurrentWidget(settings->variablesPage());
    HeaderTable* table = part<HeaderTable>("collectionVariablesHeaderTable");
    ASSERT_EQ(table->lineCount(), 2);
    EXPECT_EQ(table->keyField(0)->text(), QStringLiteral("base"));

    // Row numbers shift with each step: removing row 1 leaves only "base", so the first added row
    // is 1 again and the next one is 2.
    QTest::mouseClick(table->removeButton(1), Qt::LeftButton);
    QTest::mouseClick(table->addButton(), Qt::LeftButton);
    typeRow(table, 1, QStringLiteral("token"), QStringLiteral("s3cret"));
    QTest::mouseClick(table->secretBox(1), Qt::LeftButton);
    QTest::mouseClick(table->addButton(), Qt::LeftButton);
    typeRow(table, 2, QStringLiteral("bad key"), QStringLiteral("v"));
    // Edits a valid row after the invalid one was typed, which shows that "bad key" does not hold
    // back the changes of other rows.
    QTest::mouseClick(table->enabledBox(0), Qt::LeftButton);
    auto* error = part<QLabel>("collectionVariablesErrorLabel");
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(error->text().contains(QStringLiteral("bad key"))) << error->text().toStdString();
    EXPECT_TRUE(table->keyField(2)->property("invalid").toBool());
    waitForSettingsSave();

    std::vector<std::string> stored;
    for (const CollectionVariable& variable :
         AppContext::instance().collectionVariableRepository().getByCollectionId(collection.id)) {
        stored.push_back(variable.key + "=" + variable.value + (variable.enabled ? "" : " off") +
                         (variable.secret ? " secret" : ""));
    }
    EXPECT_EQ(stored, (std::vector<std::string>{"base=https://api.test off", "token=s3cret secret"}));

    // A secret shows masked until its eye reveals it.
    openSettings(ScopeSettingsScreen::Kind::collection, collection.id);
    table = part<HeaderTable>("collectionVariablesHeaderTable");
    // Two lines and not three: the row with the invalid name lived only in the view that was
    // closed.
    ASSERT_EQ(table->lineCount(), 2);
    EXPECT_EQ(table->valueField(0)->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(table->valueField(1)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(table->secretBox(1)->isChecked());
    ASSERT_TRUE(table->revealAction(1)->isVisible());
    EXPECT_FALSE(table->revealAction(0)->isVisible());
    table->revealAction(1)->trigger();
    EXPECT_EQ(table->valueField(1)->echoMode(), QLineEdit::Normal);
    EXPECT_FALSE(settings->hasPendingChanges()) << "revealing is no edit";
}

// Showing the Variables tab again shows what scripts stored meanwhile, unless a row there is not stored yet: a row
// whose name breaks the rule stays as typed.
TEST_F(ScopeSettingsTest, CollectionVariables_ShownAgainFollowTheStoreButKeepRowsNotStoredYet) {
    CollectionVariableRepository& variables = AppContext::instance().collectionVariableRepository();
    variables.replaceAll(collection.id, {CollectionVariable::create(collection.id, "page", "1")});
    openSettings(ScopeSettingsScreen::Kind::collection, collection.id);
    auto* sections = part<QTabWidget>("scopeSectionsTabWidget");
    HeaderTable* table = part<HeaderTable>("collectionVariablesHeaderTable");
    // Leaves the Variables page for the first tab and comes back, since the table is refreshed
    // when its page is shown.
    const auto showAgain = [&] {
        sections->setCurrentIndex(0);
        sections->setCurrentWidget(settings->variablesPage());
    };

    // Changes the value behind the view's back, as a script does. The table is checked right after
    // showAgain(), so the refresh has to be complete when the page becomes current.
    variables.setValue(collection.id, "page", std::string("2"));
    showAgain();
    EXPECT_EQ(table->valueField(0)->text(), QStringLiteral("2"));

    typeRow(table, 1, QStringLiteral("next page"), QStringLiteral("3"));
    // The wait ends although "next page" was not stored, because its space breaks the naming rule.
    // The table now holds a row that the store does not have.
    waitForSettingsSave();
    variables.setValue(collection.id, "page", std::string("4"));
    showAgain();
    // A plain reload would leave one line, "page". Two lines show that the typed row was kept.
    ASSERT_EQ(table->lineCount(), 2);
    EXPECT_EQ(table->keyField(1)->text(), QStringLiteral("next page"));
}

// What the settings view stores is what a send from the editor below it uses.
class ScopeSettingsSendTest : public ScopeSettingsTest {
protected:
    void SetUp() override {
        ScopeSettingsTest::SetUp();
        // The handler runs on a server thread and therefore records under the mutex that the tests
        // take before reading. A header that was not sent is recorded as an empty string.
        server.Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            const std::lock_guard<std::mutex> lock(mutex);
            authorization = req.get_header_value("Authorization");
            team = req.get_header_value("X-Team");
            region = req.get_header_value("X-Region");
            res.set_content("ok", "text/plain");
        });
        // Binding before the thread starts makes the port known to the test, and letting the
        // system choose it avoids clashes with other programs. A failed bind returns a negative
        // number.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        // listen_after_bind() blocks its own thread, so the test waits here until the server runs.
        // Otherwise a request, or the stop() in TearDown, could come too early.
        while (!server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EnvironmentRepository& environments = AppContext::instance().environmentRepository();
        Environment dev = Environment::create(workspace.id, "Dev");
        // Only the active environment supplies values to a send, so {{token}} depends on this
        // flag.
        dev.isActive = true;
        environments.insertEnvironment(dev);
        const EnvironmentVariable variable = EnvironmentVariable::create(workspace.id, "token");
        environments.insertVariable(variable);
        // The value refers to both the variable and the environment by id, so those two are
        // inserted first.
        environments.upsertVariableValue(EnvironmentVariableValue::create(variable.id, dev.id, "s3cret"));
    }

    void TearDown() override {
        // stop() makes listen_after_bind() return, so that join() can finish. The thread has to be
        // joined before the fixture is destroyed, because destroying a joinable std::thread ends
        // the program.
        server.stop();
        thread.join();
        ScopeSettingsTest::TearDown();
    }

    httplib::Server server;
    int port = 0;
    std::thread thread;
    // Guards the three strings below, which a server thread writes and the test reads.
    std::mutex mutex;
    std::string authorization;
    std::string team;
    std::string region;
};

TEST_F(ScopeSettingsSendTest, SettingsOfTheFolderAndCollection_AreSentWithTheRequestInside) {
    openSettings(ScopeSettingsScreen::Kind::collection, collection.id);
    showHeaders();
    // X-Team is set on both levels and X-Region on the collection only. The request must arrive
    // with "payments" and "eu": the nearer value wins name by name, and the collection's other
    // headers still pass through.
    typeRow(part<HeaderTable>("scopeHeadersHeaderTable"), 0, QStringLiteral("X-Team"), QStringLiteral("platform"));
    typeRow(part<HeaderTable>("scopeHeadersHeaderTable"), 1, QStringLiteral("X-Region"), QStringLiteral("eu"));
    waitForSettingsSave();
    openSettings(ScopeSettingsScreen::Kind::folder, folder.id);
    choose(part<QComboBox>("authModeComboBox"), QStringLiteral("Bearer Token"));
    QTest::keyClicks(part<QLineEdit>("bearerTokenLineEdit"), QStringLiteral("{{token}}"));
    showHeaders();
    // The folder's header is nearer the request than the collection's of the same name.
    typeRow(part<HeaderTable>("scopeHeadersHeaderTable"), 0, QStringLiteral("X-Team"), QStringLiteral("payments"));
    waitForSettingsSave();
    // With the view closed, the send can take these settings only from what was stored.
    settings.reset();

    tabs->openRequestTab(workspaceId(), requestId(), QStringLiteral("R"));
    open();
    // Waits until the environment's variables are loaded, because a send before that could go out
    // with {{token}} unresolved.
    auto variables = scope->watch(activeEnvironmentVariablesProvider(workspaceId()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return variables->state().shownValue() != nullptr; }, 3000));
    typeUrl(QStringLiteral("http://127.0.0.1:") + QString::number(port) + QStringLiteral("/echo"));
    sections()->setCurrentWidget(child<AuthEditor>("authEditor"));
    EXPECT_EQ(child<AuthEditor>("authEditor")->inheritedText(),
              QStringLiteral("Inherited from folder Payments: Bearer Token"));
    QTest::mouseClick(child<QPushButton>("sendButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->tabsFor(workspaceId()).at(0).response != nullptr; }, 10000));
    EXPECT_EQ(tabs->tabsFor(workspaceId()).at(0).response->statusCode, 200);
    // The strings were written on a server thread; taking the lock makes those writes visible
    // here.
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(authorization, "Bearer s3cret");
    EXPECT_EQ(team, "payments");
    EXPECT_EQ(region, "eu");
}

// Scripts typed into the collection's and the folder's settings are stored with them and run around a send of the
// request inside: the collection's first, then the folder's; the folder's tests report with the response.
TEST_F(ScopeSettingsSendTest, ScriptsOfTheFolderAndCollection_RunAroundASendInside) {
    openSettings(ScopeSettingsScreen::Kind::collection, collection.id);
    // The two scripts prove their order through a shared variable: this one sets it to
    // "collection" and the folder's reads it, so X-Team becomes "collection>folder" only if the
    // collection's runs first.
    typeScript("preRequestScriptEditor", QStringLiteral("bru.setVar('order', 'collection'); req.setHeader('X-Region', 'eu');"));
    waitForSettingsSave();
    openSettings(ScopeSettingsScreen::Kind::folder, folder.id);
    typeScript("preRequestScriptEditor", QStringLiteral("req.setHeader('X-Team', bru.getVar('order') + '>folder');"));
    typeScript("testsScriptEditor", QStringLiteral("test('folder test', function () { expect(res.status).to.equal(200); });"));
    waitForSettingsSave();
    const std::vector<Script> folderScripts = storedScripts(folderOwner(folder));
    ASSERT_EQ(folderScripts.size(), 2U);
    // These checks rely on the repository returning the pre-request script ahead of the tests.
    EXPECT_EQ(folderScripts[0].type, ScriptType::preRequest);
    EXPECT_EQ(folderScripts[0].folderId, folder.id);
    EXPECT_EQ(folderScripts[1].code, "test('folder test', function () { expect(res.status).to.equal(200); });");
    EXPECT_EQ(storedScripts({ScriptOwner::Kind::collection, collection.id}).size(), 1U);

    // Shown again when the settings open anew.
    openSettings(ScopeSettingsScreen::Kind::folder, folder.id);
    EXPECT_EQ(part<ScriptCodeEditor>("preRequestScriptEditor")->text(),
              QStringLiteral("req.setHeader('X-Team', bru.getVar('order') + '>folder');"));
    settings.reset();

    tabs->openRequestTab(workspaceId(), requestId(), QStringLiteral("R"));
    open();
    typeUrl(QStringLiteral("http://127.0.0.1:") + QString::number(port) + QStringLiteral("/echo"));
    QTest::mouseClick(child<QPushButton>("sendButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->tabsFor(workspaceId()).at(0).response != nullptr; }, 15000));
    // The report is looked up by the address of the response, so this must be the object held by
    // the tab and not a copy. Holding the shared pointer also keeps it alive for the lookup.
    const SharedHttpResponse response = tabs->tabsFor(workspaceId()).at(0).response;
    EXPECT_EQ(response->statusCode, 200);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(team, "collection>folder");
        EXPECT_EQ(region, "eu");
    }
    auto sends = scope->watch(scriptSendsProvider);
    const ScriptReport* report = sends->reportFor(response.get());
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->tests.size(), 1U);
    EXPECT_EQ(report->tests[0].name, "folder test");
    EXPECT_TRUE(report->tests[0].passed);
}

// A collection variable typed in the Variables tab resolves {{name}} in a send of a request inside when the active
// environment does not define the name; where it does, the environment's value wins.
TEST_F(ScopeSettingsSendTest, CollectionVariables_ResolveWhereTheEnvironmentDoesNot) {
    openSettings(ScopeSettingsScreen::Kind::collection, collection.id);
    choose(part<QComboBox>("authModeComboBox"), QStringLiteral("Bearer Token"));
    // The name "token" is defined twice: "s3cret" in the fixture's environment and
    // "from-collection" in the table below. The header received tells which one was used.
    QTest::keyClicks(part<QLineEdit>("bearerTokenLineEdit"), QStringLiteral("{{token}}"));
    part<QTabWidget>("scopeSectionsTabWidget")->setCurrentWidget(settings->variablesPage());
    HeaderTable* table = part<HeaderTable>("collectionVariablesHeaderTable");
    QTest::mouseClick(table->addButton(), Qt::LeftButton);
    typeRow(table, 0, QStringLiteral("endpoint"), QStringLiteral("echo"));
    QTest::mouseClick(table->addButton(), Qt::LeftButton);
    typeRow(table, 1, QStringLiteral("token"), QStringLiteral("from-collection"));
    waitForSettingsSave();
    settings.reset();

    tabs->openRequestTab(workspaceId(), requestId(), QStringLiteral("R"));
    open();
    // "endpoint" exists only in the collection, so the path becomes /echo. That is the only route
    // the server has, so status 200 shows that the name was resolved.
    typeUrl(QStringLiteral("http://127.0.0.1:") + QString::number(port) + QStringLiteral("/{{endpoint}}"));
    QTest::mouseClick(child<QPushButton>("sendButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->tabsFor(workspaceId()).at(0).response != nullptr; }, 15000));
    EXPECT_EQ(tabs->tabsFor(workspaceId()).at(0).response->statusCode, 200) << "the path came from the collection";
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(authorization, "Bearer s3cret");
}

} // namespace
} // namespace vantiro
