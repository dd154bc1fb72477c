/*
 * Drives a request editor as a user would, with key presses and mouse clicks on its widgets, then
 * compares what it shows with what the database holds. A typical test stores what it needs, calls
 * open(), edits, calls waitForSave() and reads the rows back. That wait matters because an edit
 * first stays pending inside the editor; only a later save, or the end of the editor, writes it.
 * Two parameterised suites run the same steps over tables of query rows and of interface
 * languages.
 */
#include "editor_fixture.h"

#include "data/database/database_manager.h"
#include "features/request_editor/query_rows.h"
#include "providers/version_list.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTextDocument>

namespace vantiro {
namespace {

// Adds nothing to the fixture and only names the suite. The parameterised suites below need
// classes of their own because they also carry a parameter type.
class RequestEditorTest : public EditorFixture {};

TEST_F(RequestEditorTest, NewRequest_ShowsDefaultsAndItsFirstEditCreatesV1ThenUpdatesIt) {
    open();
    EXPECT_EQ(child<MethodSelector>("methodSelector")->method(), HttpMethod::get);
    EXPECT_EQ(urlField()->text(), QString());
    // With no headers stored, the list still reads as one blank row rather than as an empty list.
    EXPECT_EQ(editor->headerRows(), (HeaderRows{HeaderRow{}}));
    EXPECT_TRUE(params()->showsEmptyState());
    EXPECT_EQ(params()->findChild<QLabel*>(QStringLiteral("headerTableEmptyLabel"))->text(),
              QStringLiteral("No query parameters"));
    // Opening a request writes nothing by itself; the version row comes with the first edit.
    EXPECT_TRUE(storedVersions().empty());

    typeUrl(QStringLiteral("https://a.test/one"));
    waitForSave();
    auto versions = storedVersions();
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].versionName, "v1");
    EXPECT_EQ(versions[0].sortOrder, 0);
    EXPECT_EQ(versions[0].url, "https://a.test/one");
    // The id tells an update from a delete and insert: after the second save there must be one
    // row, and it must be this one.
    const std::string id = versions[0].id;

    typeUrl(QStringLiteral("/two"));
    waitForSave();
    versions = storedVersions();
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].id, id);
    EXPECT_EQ(versions[0].url, "https://a.test/one/two");
}

// Kinds the editor shows no field for keep their stored body (a form, a file, a kind a newer release
// wrote) when another part of the request is edited.
TEST_F(RequestEditorTest, BodyOfAnotherKind_SurvivesAnEditOfTheUrl) {
    const std::string form = R"([{"key":"f","value":"/tmp/a.png","enabled":true,"type":"file"}])";
    repo().saveVersion(
        RequestVersion::create(request.id, HttpMethod::post, "https://a.test/x", form, BodyType::multipartForm));
    open();
    EXPECT_EQ(editor->bodyType(), BodyType::multipartForm);
    QTest::keyClicks(urlField(), QStringLiteral("/more"));
    waitForSave();
    const RequestVersion saved = storedVersions().at(0);
    EXPECT_EQ(saved.bodyType, BodyType::multipartForm);
    EXPECT_EQ(saved.body, form);
    // Looks only for the typed piece, so the test does not depend on where the cursor stood in the
    // loaded URL.
    EXPECT_NE(saved.url.find("/more"), std::string::npos);
}

TEST_F(RequestEditorTest, UrlAndBodyFields_UseAMonospacedFont) {
    open();
    // Sections are numbered by tab position from 0: 0 is the parameters, 1 the headers, 2 the
    // body.
    showSection(2);
    QTest::mouseClick(child<QPushButton>("bodyJsonChipButton"), Qt::LeftButton);
    // What the fields draw with: narrow and wide letters take the same width.
    const QFont bodyFont = bodyField()->lexer()->font(0);
    // The body's font is taken from its lexer, since a field with a lexer draws its text in the
    // lexer's fonts and not in the widget's own.
    for (const QFont& font : {urlField()->font(), bodyFont}) {
        const QFontMetrics metrics(font);
        EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("MMMM")))
            << font.family().toStdString();
        // QFontInfo reports the font that was really matched, while QFont holds only what was
        // asked for.
        EXPECT_EQ(QFontInfo(font).pixelSize(), 13) << font.family().toStdString();
    }
}

TEST_F(RequestEditorTest, ExistingVersion_LoadsAndAnEditKeepsItsOtherFields) {
    RequestVersion stored = RequestVersion::create(request.id, HttpMethod::patch, "https://a.test/x?a=1",
                                                   std::string("{\"a\": 1}"), BodyType::json, true);
    stored.versionName = "main";
    stored.markdown = "notes";
    stored.historyEnabled = true;
    repo().saveVersion(stored);
    repo().saveRequestHeader(request.id, Header::create("Accept", "*/*"));
    // The third argument stores the header switched off. It must still load as a row, with its box
    // unchecked.
    repo().saveRequestHeader(request.id, Header::create("X-Off", "1", false));
    open();
    EXPECT_EQ(editor->method(), HttpMethod::patch);
    EXPECT_EQ(urlField()->text(), QStringLiteral("https://a.test/x?a=1"));
    EXPECT_EQ(editor->queryRows(), (HeaderRows{{QStringLiteral("a"), QStringLiteral("1"), true}}));
    EXPECT_EQ(editor->headerRows(), (HeaderRows{{QStringLiteral("Accept"), QStringLiteral("*/*"), true},
                                                {QStringLiteral("X-Off"), QStringLiteral("1"), false}}));
    EXPECT_EQ(bodyField()->text(), QStringLiteral("{\"a\": 1}"));
    EXPECT_EQ(editor->bodyType(), BodyType::json);

    showSection(1);
    // The edit touches a header only, so the version row has to come back from the save equal in
    // every compared field to the one stored above.
    QTest::keyClicks(headers()->valueField(0), QStringLiteral("x"));
    waitForSave();
    const auto versions = storedVersions();
    ASSERT_EQ(versions.size(), 1u);
    RequestVersion expected = stored;
    EXPECT_EQ(versions[0], expected); // the follow-redirects flag, name, markdown and history flag are kept
}

TEST_F(RequestEditorTest, UrlWithQuery_GivesItsRowsWhenReopenedAndUncheckingRowsRewritesIt) {
    open();
    // The plus sign in the query stands for a space, so q=a+b gives a row with the value "a b".
    typeUrl(QStringLiteral("https://a.test/items?page=2&q=a+b"));
    // Typing in the URL field fills the parameter table as it goes.
    EXPECT_FALSE(params()->showsEmptyState());
    EXPECT_EQ(editor->queryRows(), (HeaderRows{{QStringLiteral("page"), QStringLiteral("2"), true},
                                               {QStringLiteral("q"), QStringLiteral("a b"), true}}));
    waitForSave();
    // The second open() starts from the stored URL, so the same rows now come from loading and not
    // from typing.
    open();
    EXPECT_EQ(editor->queryRows(), (HeaderRows{{QStringLiteral("page"), QStringLiteral("2"), true},
                                               {QStringLiteral("q"), QStringLiteral("a b"), true}}));
    ASSERT_EQ(params()->lineCount(), 2);

    // Unchecking q leaves page=2 in the URL. Unchecking page as well leaves no enabled row, and
    // then the question mark has to go along with the query.
    QTest::mouseClick(params()->enabledBox(1), Qt::LeftButton);
    EXPECT_EQ(urlField()->text(), QStringLiteral("https://a.test/items?page=2"));
    QTest::mouseClick(params()->enabledBox(0), Qt::LeftButton);
    EXPECT_EQ(urlField()->text(), QStringLiteral("https://a.test/items"));
    waitForSave();
    EXPECT_EQ(storedVersions().at(0).url, "https://a.test/items");
}

TEST_F(RequestEditorTest, UnreadableRequest_OpensEmptyAndNeverWritesOverWhatIsStored) {
    const RequestVersion stored =
        RequestVersion::create(request.id, HttpMethod::put, "https://a.test/kept", std::nullopt, BodyType::none);
    repo().saveVersion(stored);
    // A header line with a blank key cannot be read back, so loading the request fails.
    SQLite::Statement insert(
        AppContext::instance().databaseManager().database(),
        "INSERT INTO request_headers (id, request_id, key, value, enabled) VALUES ('h', ?, ' ', 'v', 1)");
    insert.bind(1, request.id);
    insert.exec();
    open();
    // One unreadable header fails the whole load: the URL stays empty too, although the version
    // row itself was stored properly.
    EXPECT_TRUE(editor->loadFailed());
    EXPECT_EQ(urlField()->text(), QString());
    EXPECT_TRUE(params()->showsEmptyState());
    EXPECT_TRUE(headers()->showsEmptyState());
    EXPECT_EQ(headers()->findChild<QLabel*>(QStringLiteral("headerTableEmptyLabel"))->text(),
              QStringLiteral("Headers"));

    typeUrl(QStringLiteral("https://a.test/typed"));
    // Ending an editor is a moment when pending edits get written, so this checks that the typed
    // URL is not stored on that path either.
    editor.reset();
    // Compares the full list, so both a changed row and an added second version would fail the
    // test.
    EXPECT_EQ(storedVersions(), std::vector<RequestVersion>{stored});
}

// One case: the rows are typed in the given order, and the URL is what both the field and the
// store must then hold. The name becomes part of the test's name, so it may contain only letters
// and digits.
struct ParamCase {
    const char* name;
    std::vector<HeaderRow> rows;
    const char* url;
};

class RequestEditorParamTest : public EditorFixture, public testing::WithParamInterface<ParamCase> {};

// Checks both directions of the conversion. The rows typed into the table must produce the
// expected URL, and parsing that URL must give back the rows that can be expressed in it.
TEST_P(RequestEditorParamTest, RowsTypedIntoTheTable_WriteTheQueryAndReadBackTheSame) {
    RequestVersion stored = RequestVersion::create(request.id, HttpMethod::get, "https://a.test/s?typed=by+hand",
                                                   std::nullopt, BodyType::none);
    repo().saveVersion(stored);
    open();
    // The loaded row is replaced by the typed ones.
    QTest::mouseClick(params()->removeButton(0), Qt::LeftButton);
    // Widgets handed to deleteLater() go only when their DeferredDelete event is delivered.
    // Sending it now keeps a removed line from lingering while the new rows are typed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(editor->queryRows(), (HeaderRows{HeaderRow{}}));
    // Removing the only row drops the question mark as well as the pair.
    EXPECT_EQ(urlField()->text(), QStringLiteral("https://a.test/s"));
    const auto& rows = GetParam().rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        typeRow(params(), static_cast<int>(i), rows[i].key, rows[i].value, rows[i].enabled);
    }
    // Checked before the wait, because the table rewrites the URL field at once and not at the
    // save.
    EXPECT_EQ(urlField()->text(), QString::fromUtf8(GetParam().url));
    waitForSave();
    EXPECT_EQ(storedVersions().at(0).url, GetParam().url);

    // Reading the written URL back gives the rows that made it.
    HeaderRows expected;
    // Builds the rows the URL can carry. Disabled and keyless rows are left out, and a repeated
    // key keeps its first place but takes the later value: k=1, x=y, k=2 becomes k=2, x=y.
    for (const HeaderRow& row : rows) {
        if (!row.enabled || row.key.isEmpty()) {
            continue;
        }
        auto same =
            std::find_if(expected.begin(), expected.end(), [&](const HeaderRow& r) { return r.key == row.key; });
        if (same != expected.end()) {
            same->value = row.value;
        } else {
            expected.push_back(row);
        }
    }
    // A URL without a query parses to one blank row, so that is what to expect when no typed row
    // made it into the URL.
    if (expected.isEmpty()) {
        expected.push_back(HeaderRow{});
    }
    EXPECT_EQ(query_rows::fromUrl(urlField()->text()), expected);
}

// Shortens the case table below. The text is read as UTF-8 so that a value such as "ä" arrives as
// one character.
HeaderRow row(const char* key, const char* value, bool enabled = true) {
    return {QString::fromUtf8(key), QString::fromUtf8(value), enabled};
}

// Spaces become plus signs and reserved characters percent codes, so "x&y=z/~*" turns into
// x%26y%3Dz%2F~%2A with the tilde left alone. A placeholder in double braces is kept as typed only
// if its name fits: {{tok_1}} and {{a-b.c}} stay, while {{a b}}, which has a space, and the
// single-braced {x} are encoded like other text.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestEditorParamTest,
    testing::Values(
        ParamCase{"NonAsciiValue", {row("q", "ä")}, "https://a.test/s?q=%C3%A4"},
        ParamCase{"DuplicateKeysKeepTheLaterValue",
                  {row("k", "1"), row("x", "y"), row("k", "2")},
                  "https://a.test/s?k=2&x=y"},
        ParamCase{"SpacesAndReservedCharacters", {row("a b", "x&y=z/~*")}, "https://a.test/s?a+b=x%26y%3Dz%2F~%2A"},
        ParamCase{"DisabledAndKeylessRowsLeftOut",
                  {row("on", "1"), row("off", "2", false), row("", "3")},
                  "https://a.test/s?on=1"},
        ParamCase{"NoRowLeftDropsTheQuery", {row("off", "2", false)}, "https://a.test/s"},
        ParamCase{"PlaceholderKeptAsTyped", {row("token", "{{token}}")}, "https://a.test/s?token={{token}}"},
        ParamCase{"PlaceholderAmongEncodedText",
                  {row("{{k}}", "Bearer {{tok_1}} {x} {{a b}} {{a-b.c}}")},
                  "https://a.test/s?{{k}}=Bearer+{{tok_1}}+%7Bx%7D+%7B%7Ba+b%7D%7D+{{a-b.c}}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RequestEditorTest, HeaderRows_RemovingTheLastLeavesOneBlankAndBlankKeysAreNotStored) {
    open();
    showSection(1);
    // A new request already shows one blank header line, so the first row is typed without adding
    // a line.
    ASSERT_EQ(headers()->lineCount(), 1);
    typeRow(headers(), 0, QStringLiteral("   "), QStringLiteral("dropped"));
    // The spaces around the key are trimmed on saving, while those around the value are part of it
    // and stay.
    typeRow(headers(), 1, QStringLiteral("  X-After "), QStringLiteral(" kept as typed "));
    typeRow(headers(), 2, QStringLiteral("X-Off"), QStringLiteral("0"), false);
    waitForSave();
    EXPECT_EQ(storedHeaders(),
              (std::vector<Header>{Header::create("X-After", " kept as typed "), Header::create("X-Off", "0", false)}));

    // Removes index 0 each time because the lines below move up. After three removals the table
    // must offer one blank line again.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(headers()->removeButton(0), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(editor->headerRows(), (HeaderRows{HeaderRow{}}));
    EXPECT_EQ(headers()->lineCount(), 1);
    waitForSave();
    EXPECT_TRUE(storedHeaders().empty());
}

TEST_F(RequestEditorTest, BodyType_NoneClearsTheStoredBodyButKeepsTheTextUntilReopened) {
    open();
    showSection(2);
    EXPECT_FALSE(bodyField()->isVisible());
    QTest::mouseClick(child<QPushButton>("bodyJsonChipButton"), Qt::LeftButton);
    ASSERT_TRUE(bodyField()->isVisible());
    EXPECT_EQ(jsonEditor()->placeholderText(), QStringLiteral("{\n  \"key\": \"value\"\n}"));
    QTest::keyClicks(bodyField(), QStringLiteral("{\"a\": 1}"));
    waitForSave();
    EXPECT_EQ(storedVersions().at(0).body, std::optional<std::string>("{\"a\": 1}"));
    EXPECT_EQ(storedVersions().at(0).bodyType, BodyType::json);

    QTest::mouseClick(child<QPushButton>("bodyNoneChipButton"), Qt::LeftButton);
    EXPECT_FALSE(bodyField()->isVisible());
    waitForSave();
    // The stored body must be null and not an empty string.
    EXPECT_EQ(storedVersions().at(0).body, std::nullopt);
    EXPECT_EQ(storedVersions().at(0).bodyType, BodyType::none);
    // Hidden, the field still holds the text while this editor lives.
    QTest::mouseClick(child<QPushButton>("bodyJsonChipButton"), Qt::LeftButton);
    EXPECT_EQ(bodyField()->text(), QStringLiteral("{\"a\": 1}"));
    // Goes back to None before the wait, so the reopened editor loads a request without a body.
    QTest::mouseClick(child<QPushButton>("bodyNoneChipButton"), Qt::LeftButton);
    waitForSave();

    open();
    showSection(2);
    EXPECT_EQ(editor->bodyType(), BodyType::none);
    QTest::mouseClick(child<QPushButton>("bodyJsonChipButton"), Qt::LeftButton);
    // The text lived only in the previous editor's field. The new one loads from the store, where
    // the body was cleared.
    EXPECT_EQ(bodyField()->text(), QString());
}

TEST_F(RequestEditorTest, ChoosingAMethod_IsStoredAndTheVersionListFollows) {
    open();
    // Subscribes before the method is chosen, so the change seen at the end must have reached a
    // list that was already loaded as empty.
    Subscription<VersionList> versions = scope->watch(versionListProvider(requestId()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return versions->state().shownValue() != nullptr; }, 3000));
    EXPECT_TRUE(versions->state().shownValue()->empty());

    auto* selector = child<MethodSelector>("methodSelector");
    QTest::mouseClick(selector, Qt::LeftButton);
    QMenu* menu = selector->menu();
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QWidget* entry : menu->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^methodMenuEntry_")))) {
        // Cuts off the 16 characters of "methodMenuEntry_", which leaves the method name:
        // methodMenuEntry_GET gives GET. The comparison below checks the order of the entries too.
        entries << entry->objectName().mid(16);
    }
    EXPECT_EQ(entries, (QStringList{QStringLiteral("GET"), QStringLiteral("POST"), QStringLiteral("PUT"),
                                    QStringLiteral("PATCH"), QStringLiteral("DELETE"), QStringLiteral("HEAD"),
                                    QStringLiteral("OPTIONS"), QStringLiteral("CONNECT"), QStringLiteral("TRACE")}));
    QWidget* post = menu->findChild<QWidget*>(QStringLiteral("methodMenuEntry_POST"));
    // The entry can be clicked only once the menu is on screen, so the test waits for it to show.
    ASSERT_TRUE(QTest::qWaitFor([post] { return post->isVisible(); }, 2000));
    QTest::mouseClick(post, Qt::LeftButton);
    EXPECT_EQ(editor->method(), HttpMethod::post);
    waitForSave();
    EXPECT_EQ(storedVersions().at(0).method, HttpMethod::post);
    // The list is refreshed separately from the save, so it is polled until it holds the one
    // version with the new method.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto* list = versions->state().shownValue();
            return list != nullptr && list->size() == 1 && list->front().method == HttpMethod::post;
        },
        3000));
}

TEST_F(RequestEditorTest, EditJustBeforeTheEditorGoes_IsStoredAndReadByTheNextEditor) {
    open();
    showSection(1);
    typeRow(headers(), 0, QStringLiteral("X-Late"), QStringLiteral("1"));
    // Makes sure the edit is still unsaved here; had it been written already, the test would prove
    // nothing about the hand-over.
    ASSERT_TRUE(editor->hasPendingChanges());
    // The next editor of the request is made while the old one still holds the unsaved edit.
    auto next = std::make_unique<RequestEditorScreen>(*scope, workspaceId(), requestId());
    // Ending the editor writes the pending edit at once, so the next line reads the store without
    // waiting.
    editor.reset();
    EXPECT_EQ(storedHeaders(), std::vector<Header>{Header::create("X-Late", "1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !next->isLoading(); }, 3000));
    // This editor was made before the header was stored, yet it must show it and not the older,
    // empty state.
    EXPECT_EQ(next->headerRows(), (HeaderRows{{QStringLiteral("X-Late"), QStringLiteral("1"), true}}));
}

TEST_F(RequestEditorTest, TwoEditorsSavingOneRequest_LeaveExactlyOneEditorsRows) {
    open();
    auto other = std::make_unique<RequestEditorScreen>(*scope, workspaceId(), requestId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !other->isLoading(); }, 3000));
    showSection(1);
    typeRow(headers(), 0, QStringLiteral("A1"), QStringLiteral("1"));
    typeRow(headers(), 1, QStringLiteral("A2"), QStringLiteral("2"));
    // headers() serves the fixture's own editor, so the second editor's table is looked up by its
    // object name.
    auto* otherHeaders = other->findChild<HeaderTable*>(QStringLiteral("headersHeaderTable"));
    typeRow(otherHeaders, 0, QStringLiteral("B1"), QStringLiteral("1"));
    // Both saves become due in the same quiet period.
    waitForSave();
    // The second editor gets its own wait, so both saves are over before the store is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !other->hasPendingChanges(); }, 3000));
    const auto stored = storedHeaders();
    const std::vector<Header> a{Header::create("A1", "1"), Header::create("A2", "2")};
    const std::vector<Header> b{Header::create("B1", "1")};
    // Either editor may save last, so both results are accepted. A mixture such as A1, A2 and B1,
    // or a lone A1, fails.
    EXPECT_TRUE(stored == a || stored == b) << stored.size() << " rows";
}

// The table follows the URL as it is typed, so the next table edit (Add, a row's text, its box) starts from the URL as
// it stands and never puts back a query the user has changed.
TEST_F(RequestEditorTest, QueryTypedIntoTheUrlAfterOpening_FillsTheTableAndSurvivesTableEdits) {
    AppContext::instance().requestRepository().saveVersion(RequestVersion::create(
        request.id, HttpMethod::get, "https://a.test/items?page=1", std::nullopt, BodyType::none));
    open();
    urlField()->setFocus();
    // Puts the cursor between "page=" and the 1, so typing 2 gives page=21. The cursor must then
    // stand right after the 2 and not jump to the end when the table refills.
    urlField()->setCursorPosition(int(QStringLiteral("https://a.test/items?page=").size()));
    QTest::keyClicks(urlField(), QStringLiteral("2"));
    EXPECT_EQ(urlField()->cursorPosition(), int(QStringLiteral("https://a.test/items?page=2").size()))
        << "typing never moves the cursor";
    typeUrl(QStringLiteral("&t={{token}}"));
    EXPECT_EQ(urlField()->text(), QStringLiteral("https://a.test/items?page=21&t={{token}}"));
    EXPECT_EQ(editor->queryRows(), (HeaderRows{{QStringLiteral("page"), QStringLiteral("21"), true},
                                               {QStringLiteral("t"), QStringLiteral("{{token}}"), true}}));

    showSection(0);
    // The added row is blank, so the URL stays the same until a key is typed; a key without a
    // value is then written as "u=".
    QTest::mouseClick(params()->addButton(), Qt::LeftButton);
    EXPECT_EQ(urlField()->text(), QStringLiteral("https://a.test/items?page=21&t={{token}}"));
    typeText(params()->keyField(2), QStringLiteral("u"));
    EXPECT_EQ(urlField()->text(), QStringLiteral("https://a.test/items?page=21&t={{token}}&u="));
    QTest::mouseClick(params()->enabledBox(0), Qt::LeftButton);
    EXPECT_EQ(urlField()->text(), QStringLiteral("https://a.test/items?t={{token}}&u="));

    // The unchecked row is not in the URL; editing the URL keeps it.
    typeUrl(QStringLiteral("x"));
    EXPECT_EQ(editor->queryRows(), (HeaderRows{{QStringLiteral("page"), QStringLiteral("21"), false},
                                               {QStringLiteral("t"), QStringLiteral("{{token}}"), true},
                                               {QStringLiteral("u"), QStringLiteral("x"), true}}));
    waitForSave();
    EXPECT_EQ(storedVersions().front().url, "https://a.test/items?t={{token}}&u=x");
}

// Deleted elsewhere (another window's sidebar, the command-line tool) while the editor stays open: its saves, due or
// forced, never bring the request's rows back.
TEST_F(RequestEditorTest, RequestDeletedWhileOpen_LaterEditsAreNeverStored) {
    open();
    typeUrl(QStringLiteral("https://a.test/"));
    // Deletes the request while the URL edit is still pending, so the save that comes due during
    // the wait finds no request.
    repo().remove(request.id);
    waitForSave();
    typeUrl(QStringLiteral("more"));
    // Covers the two other ways to save: the forced save here, and the one made when the editor
    // ends on the next line.
    editor->savePendingChanges();
    editor.reset();
    EXPECT_TRUE(storedVersions().empty());
    EXPECT_TRUE(storedHeaders().empty());
}

// Expected texts for one interface language. The code selects the language and also names the
// test; the sections are listed in tab order.
struct LanguageCase {
    const char* code;
    const char* send;
    std::vector<const char*> sections;
    const char* none;
    const char* addParam;
    const char* inherit;
    const char* inheritedNothing;
};

class RequestEditorLanguageTest : public EditorFixture, public testing::WithParamInterface<LanguageCase> {};

TEST_P(RequestEditorLanguageTest, Texts_FollowTheInterfaceLanguage) {
    // Set before open(), so the editor is built with this language already in place.
    AppLocalizations::setCurrentLanguage(QString::fromLatin1(GetParam().code));
    open();
    EXPECT_EQ(child<QPushButton>("sendButton")->text(), QString::fromUtf8(GetParam().send));
    EXPECT_EQ(urlField()->placeholderText(), QStringLiteral("URL"));
    // Stops the test on a different count, because the loop runs over the tabs and would otherwise
    // read past the end of the expected list.
    ASSERT_EQ(sections()->count(), static_cast<int>(GetParam().sections.size()));
    for (int i = 0; i < sections()->count(); ++i) {
        EXPECT_EQ(sections()->tabText(i), QString::fromUtf8(GetParam().sections[static_cast<size_t>(i)]));
    }
    EXPECT_EQ(child<QPushButton>("bodyNoneChipButton")->text(), QString::fromUtf8(GetParam().none));
    EXPECT_EQ(child<QPushButton>("bodyJsonChipButton")->text(), QStringLiteral("JSON"));
    EXPECT_EQ(params()->addButton()->text(), QString::fromUtf8(GetParam().addParam));
    // Nothing has been stored for this request, so the mode shown is the default, inherit, and the
    // label says that there is no authentication to inherit.
    auto* mode = child<QComboBox>("authModeComboBox");
    EXPECT_EQ(mode->currentText(), QString::fromUtf8(GetParam().inherit));
    EXPECT_EQ(child<QLabel>("authInheritedLabel")->text(), QString::fromUtf8(GetParam().inheritedNothing));
}

// "Scripts" reads the same in both languages, as do the URL and JSON texts, which the test
// therefore checks as constants.
INSTANTIATE_TEST_SUITE_P(
    Languages, RequestEditorLanguageTest,
    testing::Values(LanguageCase{"en", "Send", {"Params", "Headers", "Body", "Auth", "Scripts", "Tests", "History"}, "None",
                                 "Add Param", "Inherit", "No authentication"},
                    LanguageCase{"es", "Enviar", {"Parámetros", "Cabeceras", "Cuerpo", "Autenticación", "Scripts", "Pruebas", "Historial"},
                                 "Ninguno", "Añadir parámetro", "Heredar", "Sin autenticación"}),
    [](const auto& info) { return std::string(info.param.code); });

} // namespace
} // namespace vantiro
