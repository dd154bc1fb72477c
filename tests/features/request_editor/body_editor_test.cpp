/*
 * Drives the request body editor through its widgets and checks what ends up in the stored
 * request. A test may first write a body with storeBody, then calls open(), shows the body
 * section, picks a kind by clicking its chip, and types into that kind's editor or table. After
 * waitForSave it compares stored() with the expected text. Two parameterized suites run the same
 * steps over one stored body per case and over interface languages. Widgets are found by object
 * name, so the names here must match those set in the editor.
 */
#include "editor_fixture.h"

#include "domain/entities/body_content.h"
#include "features/request_editor/body_editor.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QStackedWidget>

namespace vantiro {
namespace {

// Builds a chip's object name by upper-casing the first letter of the kind's name: "json" would
// give "bodyJsonChipButton". The length is passed explicitly, so the name need not end in a null
// character. An empty name would break the access to name[0].
QString chipName(BodyType type) {
    QString name = QString::fromLatin1(toName(type).data(), static_cast<qsizetype>(toName(type).size()));
    name[0] = name[0].toUpper();
    return QStringLiteral("body") + name + QStringLiteral("ChipButton");
}

class BodyEditorTest : public EditorFixture {
protected:
    BodyEditor* body() const { return child<BodyEditor>("bodyPage"); }
    QPushButton* chip(BodyType type) const { return child<QPushButton>(chipName(type).toUtf8().constData()); }
    ScriptCodeEditor* codeEditor(const char* name) const { return child<ScriptCodeEditor>(name); }
    // Any kind other than multipartForm gets the URL-encoded table, so call it only with the two
    // form kinds.
    HeaderTable* formTable(BodyType type) const {
        return child<HeaderTable>(type == BodyType::multipartForm ? "multipartFormHeaderTable"
                                                                  : "formUrlEncodedHeaderTable");
    }
    QLabel* label(const char* name) const { return child<QLabel>(name); }

    // Clicks the real chip instead of setting the kind in code, so the switch runs the same signal
    // handling as a user's click.
    void choose(BodyType type) const { QTest::mouseClick(chip(type), Qt::LeftButton); }
    // Sends the text key by key at the current cursor position. It adds to what the editor holds
    // rather than replacing it.
    static void type(ScriptCodeEditor* editor, const QString& text) {
        editor->scintilla()->setFocus();
        QTest::keyClicks(editor->scintilla(), text);
    }
    // The body as the next editor of the request reads it.
    RequestVersion stored() const { return storedVersions().at(0); }

    // Writes straight to the repository, bypassing the editor, so call it before open(). The fixed
    // URL is the one that later typeUrl calls extend.
    void storeBody(BodyType kind, const std::string& text) {
        repo().saveVersion(RequestVersion::create(request.id, HttpMethod::post, "https://a.test/x", text, kind));
    }
};

// Every kind keeps what was entered in it while the others are edited, and the stored body is the chosen kind's.
TEST_F(BodyEditorTest, SwitchingKinds_KeepsWhatEachKindHad) {
    // A real file is needed because the editor shows its size: 2048 bytes is 2 * 1024, hence the
    // "2 KB" expected below. It is closed before the editor looks at it, so that buffered bytes
    // are on disk.
    const QString file = dir.filePath(QStringLiteral("upload.bin"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(2048, 'x'));
    out.close();
    open();
    showSection(2);
    // Stands in for the file dialog, which would otherwise block the test waiting for a user.
    body()->setFilePicker([&file](const QString&) { return file; });

    choose(BodyType::json);
    type(codeEditor("jsonBodyEditor"), QStringLiteral("{\"a\": 1}"));
    choose(BodyType::text);
    type(codeEditor("textBodyEditor"), QStringLiteral("plain"));
    choose(BodyType::xml);
    type(codeEditor("xmlBodyEditor"), QStringLiteral("<a/>"));
    choose(BodyType::formUrlEncoded);
    typeRow(formTable(BodyType::formUrlEncoded), 0, QStringLiteral("u"), QStringLiteral("1"));
    choose(BodyType::multipartForm);
    typeRow(formTable(BodyType::multipartForm), 0, QStringLiteral("m"), QStringLiteral("2"));
    choose(BodyType::graphql);
    type(codeEditor("graphqlQueryEditor"), QStringLiteral("{ me }"));
    // Deliberately unfinished JSON. The variables are stored as a string inside the body, so text
    // that does not parse must survive too, with its quotes escaped.
    type(codeEditor("graphqlVariablesEditor"), QStringLiteral("{\"half\": "));
    choose(BodyType::binary);
    QTest::mouseClick(child<QPushButton>("bodyChooseFileButton"), Qt::LeftButton);
    EXPECT_EQ(label("bodyFileNameLabel")->text(), QStringLiteral("upload.bin"));
    EXPECT_TRUE(label("bodyFileSizeLabel")->text().startsWith(QStringLiteral("2 KB"))) << label("bodyFileSizeLabel")->text().toStdString();
    // Ending on none checks that the stored body is absent (nullopt), not an empty string,
    // although six other kinds still hold text and a file is chosen.
    choose(BodyType::none);
    waitForSave();
    EXPECT_EQ(stored().bodyType, BodyType::none);
    EXPECT_EQ(stored().body, std::nullopt);

    const struct {
        BodyType kind;
        std::string body;
    } expected[] = {
        {BodyType::json, R"({"a": 1})"},
        {BodyType::text, "plain"},
        {BodyType::xml, "<a/>"},
        {BodyType::formUrlEncoded, R"([{"key":"u","value":"1","enabled":true,"type":"text"}])"},
        {BodyType::multipartForm, R"([{"key":"m","value":"2","enabled":true,"type":"text"}])"},
        {BodyType::graphql, R"({"query":"{ me }","variables":"{\"half\": "})"},
        {BodyType::binary, BodyContent::writeBinary({file.toStdString()})},
    };
    // Nothing is typed in this loop, so each text must come from what its editor kept. The editor
    // is compared before the save and the repository after it, which tells a lost text from a
    // wrong write.
    for (const auto& [kind, text] : expected) {
        SCOPED_TRACE(std::string(toValue(kind)));
        choose(kind);
        EXPECT_EQ(editor->bodyType(), kind);
        EXPECT_EQ(editor->bodyText().toStdString(), text);
        waitForSave();
        EXPECT_EQ(stored().bodyType, kind);
        EXPECT_EQ(stored().body, text);
    }
}

// One stored body and where it should appear once opened. The name becomes the suffix of the
// generated test's name, so it must be unique and made of letters, digits or underscores.
struct StoredBodyCase {
    const char* name;
    BodyType kind;
    std::string body;
    // What the kind's editor shows: an editor's text or a table's first key.
    const char* shownIn;
    // UTF-8 text, decoded with fromUtf8 before it is compared with the widget.
    const char* shown;
};

class BodyEditorStoredTest : public BodyEditorTest, public testing::WithParamInterface<StoredBodyCase> {};

// A stored body opens in its kind's editor, survives an edit elsewhere byte for byte, and when the editor writes it
// again (after a switch away and back) it is the same text, which the next editor reads the same.
TEST_P(BodyEditorStoredTest, StoredBody_OpensInItsEditorAndIsWrittenBackEqual) {
    const StoredBodyCase& c = GetParam();
    storeBody(c.kind, c.body);
    open();
    showSection(2);
    EXPECT_TRUE(chip(c.kind)->isChecked());
    EXPECT_TRUE(body()->note().isEmpty()) << body()->note().toStdString();
    const QString shownIn = QString::fromLatin1(c.shownIn);
    // The ending of the object name selects the check: "bodyFileNameLabel" is read as a label,
    // "multipartFormHeaderTable" as a table, and "jsonBodyEditor" falls through to the code
    // editors.
    if (shownIn.endsWith(QStringLiteral("Label"))) {
        EXPECT_EQ(label(c.shownIn)->text(), QString::fromUtf8(c.shown));
        // The file is gone: said under it.
        EXPECT_EQ(label("bodyFileNoteLabel")->text(), QStringLiteral("File not found"));
    } else if (shownIn.endsWith(QStringLiteral("Table"))) {
        auto* table = child<HeaderTable>(c.shownIn);
        // Stops the test here when no row was loaded, since keyField(0) below needs one.
        ASSERT_GT(table->lineCount(), 0);
        EXPECT_EQ(table->keyField(0)->text(), QString::fromUtf8(c.shown));
    } else {
        EXPECT_EQ(codeEditor(c.shownIn)->text(), QString::fromUtf8(c.shown));
    }

    // Editing the URL saves a new state of the request, and the body has to be carried along in it
    // unchanged.
    typeUrl(QStringLiteral("/y"));
    waitForSave();
    EXPECT_EQ(stored().body, c.body);

    // Both clicks come before the wait, so the checks read the state after the return and not the
    // moment without a body.
    choose(BodyType::none);
    choose(c.kind);
    waitForSave();
    EXPECT_EQ(stored().bodyType, c.kind);
    EXPECT_EQ(stored().body, c.body);
    // Opening again loads the text just written, which closes the circle from storage to editor
    // and back.
    open();
    EXPECT_EQ(editor->bodyType(), c.kind);
    EXPECT_EQ(editor->bodyText().toStdString(), c.body);
}

// Bodies are compared as text, so key order and spacing in the JSON matter. The "café" key is
// split into three literals because a raw string does not interpret \x escapes. The Graphql case
// holds variables that are cut off, and the Binary case shows only "file.bin" of a path that is
// not expected to exist.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BodyEditorStoredTest,
    testing::Values(
        StoredBodyCase{"Json", BodyType::json, "{\n  \"name\": \"{{user}}\"\n}", "jsonBodyEditor",
                       "{\n  \"name\": \"{{user}}\"\n}"},
        StoredBodyCase{"Text", BodyType::text, "h\xC3\xA9llo {{x}}", "textBodyEditor", "h\xC3\xA9llo {{x}}"},
        StoredBodyCase{"Xml", BodyType::xml, "<a b=\"1\">\xE2\x82\xAC</a>", "xmlBodyEditor",
                       "<a b=\"1\">\xE2\x82\xAC</a>"},
        StoredBodyCase{"FormUrlEncoded", BodyType::formUrlEncoded,
                       R"([{"key":"caf)"
                       "\xC3\xA9"
                       R"(","value":"{{v}}","enabled":true,"type":"text"},{"key":"off","value":"1","enabled":false,"type":"text"}])",
                       "formUrlEncodedHeaderTable", "caf\xC3\xA9"},
        StoredBodyCase{"MultipartForm", BodyType::multipartForm,
                       R"([{"key":"doc","value":"/tmp/a b.pdf","enabled":true,"type":"file","contentType":"application/pdf"},)"
                       R"({"key":"t","value":"x","enabled":false,"type":"text"}])",
                       "multipartFormHeaderTable", "doc"},
        StoredBodyCase{"Graphql", BodyType::graphql, R"({"query":"query { a }","variables":"{\"id\": "})",
                       "graphqlQueryEditor", "query { a }"},
        StoredBodyCase{"Binary", BodyType::binary, R"({"path":"/nowhere/file.bin"})", "bodyFileNameLabel", "file.bin"}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows entered in the tables are stored as the form's JSON expects: a disabled row, a file row with its content
// type; a blank line is not a field.
TEST_F(BodyEditorTest, FormRows_DisabledAndFileRowsAreStoredAsFields) {
    open();
    showSection(2);
    body()->setFilePicker([](const QString&) { return QStringLiteral("/data/photo.png"); });
    choose(BodyType::formUrlEncoded);
    HeaderTable* form = formTable(BodyType::formUrlEncoded);
    // Checked before typing, while the table has no rows.
    EXPECT_TRUE(form->showsEmptyState());
    typeRow(form, 0, QStringLiteral("a"), QStringLiteral("1"));
    typeRow(form, 1, QStringLiteral("b"), QStringLiteral("2"), false);
    // Adds a third, blank line. The expected body still has two fields, so the blank one must be
    // dropped when the table is written.
    QTest::mouseClick(form->addButton(), Qt::LeftButton);
    waitForSave();
    EXPECT_EQ(stored().body, std::optional<std::string>(R"([{"key":"a","value":"1","enabled":true,"type":"text"},)"
                                                        R"({"key":"b","value":"2","enabled":false,"type":"text"}])"));

    choose(BodyType::multipartForm);
    HeaderTable* parts = formTable(BodyType::multipartForm);
    // The value stays empty because the file button fills it further down.
    typeRow(parts, 0, QStringLiteral("photo"), QString());
    ASSERT_NE(parts->typeBox(0), nullptr);
    EXPECT_FALSE(parts->fileButton(0)->isVisible());
    // Qt emits activated only for a user's choice, not when the index is set in code, so the
    // signal is emitted directly. Index 1 turns the row into a file row, which makes its file
    // button visible.
    emit parts->typeBox(0)->activated(1);
    ASSERT_TRUE(parts->fileButton(0)->isVisible());
    // The click runs the picker set at the top, and the path it returns lands in the row's value
    // field.
    QTest::mouseClick(parts->fileButton(0), Qt::LeftButton);
    EXPECT_EQ(parts->valueField(0)->text(), QStringLiteral("/data/photo.png"));
    typeText(parts->contentTypeField(0), QStringLiteral("image/png"));
    typeRow(parts, 1, QStringLiteral("note"), QStringLiteral("hi"), false);
    waitForSave();
    EXPECT_EQ(stored().bodyType, BodyType::multipartForm);
    // Reading the stored text back into fields compares their meaning, not the JSON's spelling.
    // The file row carries its content type, while the text row must have none (nullopt), not an
    // empty one.
    const std::vector<FormField> fields = BodyContent::readFields(*stored().body);
    EXPECT_EQ(fields, (std::vector<FormField>{
                          {"photo", "/data/photo.png", true, FormField::Type::file, "image/png"},
                          {"note", "hi", false, FormField::Type::text, std::nullopt},
                      }));
    // The two tables keep their own rows.
    choose(BodyType::formUrlEncoded);
    // The form table was filled before the multipart one, and its first key must still be there
    // after the switch.
    EXPECT_EQ(form->keyField(0)->text(), QStringLiteral("a"));
}

// A multipart table lines up with the header table: check box, key and value columns start at the same places.
TEST_F(BodyEditorTest, MultipartTable_AlignsWithTheHeaderGrid) {
    // Each table needs a row at index 0 to measure: this header supplies one, and the stored field
    // below supplies the other.
    repo().saveRequestHeader(request.id, Header::create("Accept", "*/*"));
    storeBody(BodyType::multipartForm, R"([{"key":"k","value":"v"}])");
    open();
    showSection(1);
    // Maps the left edges of the check box, key field and remove button to the window, because
    // positions relative to two different parents could not be compared.
    const auto columnsOf = [](HeaderTable* table) {
        const QWidget* top = table->window();
        return std::array<int, 3>{table->enabledBox(0)->mapTo(top, QPoint()).x(),
                                  table->keyField(0)->mapTo(top, QPoint()).x(),
                                  table->removeButton(0)->mapTo(top, QPoint()).x()};
    };
    // Measured while the header section is showing, before the switch to the body section, so each
    // table is laid out when it is read.
    const auto headerColumns = columnsOf(headers());
    showSection(2);
    EXPECT_EQ(columnsOf(formTable(BodyType::multipartForm)), headerColumns);
}

// A kind this version does not know, or a form that does not parse, opens with a note and what can be read, and
// stays stored as it was until the body itself is edited.
TEST_F(BodyEditorTest, UnknownKind_OpensWithANoteAndIsNotOverwrittenUntilTheBodyIsEdited) {
    RequestVersion version =
        RequestVersion::create(request.id, HttpMethod::post, "https://a.test/x", std::string("\x01raw"), BodyType::none);
    // Set on the version after create, which was given the kind none, so the unknown name is the
    // only trace of the real kind.
    version.unknownBodyType = "msgpack";
    repo().saveVersion(version);
    open();
    showSection(2);
    EXPECT_TRUE(body()->note().contains(QStringLiteral("\"msgpack\""))) << body()->note().toStdString();
    EXPECT_TRUE(label("bodyNoteLabel")->isVisible());
    // No chip may claim the body, none included, even though that is the bodyType the version was
    // created with.
    for (const BodyType kind : kAllBodyTypes) {
        EXPECT_FALSE(chip(kind)->isChecked()) << toValue(kind);
    }
    EXPECT_EQ(codeEditor("textBodyEditor")->text(), QStringLiteral("\x01raw"));
    EXPECT_TRUE(codeEditor("textBodyEditor")->isVisible());

    // Two edits outside the body, to the URL and to a header, must both leave the unknown kind and
    // its text alone.
    typeUrl(QStringLiteral("/more"));
    showSection(1);
    typeRow(headers(), 0, QStringLiteral("X-A"), QStringLiteral("1"));
    waitForSave();
    EXPECT_EQ(stored().unknownBodyType, std::optional<std::string>("msgpack"));
    EXPECT_EQ(stored().body, std::optional<std::string>("\x01raw"));
    EXPECT_EQ(stored().url, "https://a.test/x/more");

    showSection(2);
    codeEditor("textBodyEditor")->scintilla()->setCursorPosition(0, 4);
    type(codeEditor("textBodyEditor"), QStringLiteral("!"));
    waitForSave();
    EXPECT_TRUE(body()->note().isEmpty());
    EXPECT_TRUE(chip(BodyType::text)->isChecked());
    // The first edit of the body turns it into a plain text one: the unknown name is cleared and
    // the kind becomes text, keeping the control character.
    EXPECT_EQ(stored().unknownBodyType, std::nullopt);
    EXPECT_EQ(stored().bodyType, BodyType::text);
    EXPECT_EQ(stored().body, std::optional<std::string>("\x01raw!"));
}

TEST_F(BodyEditorTest, MalformedForm_OpensWithANoteAndKeepsItsTextUntilTheBodyIsEdited) {
    // An array cut off after its first key, so not even one field can be read and the table below
    // stays empty.
    storeBody(BodyType::multipartForm, "[{\"key\": ");
    open();
    showSection(2);
    EXPECT_TRUE(chip(BodyType::multipartForm)->isChecked());
    EXPECT_TRUE(body()->note().contains(QStringLiteral("not valid JSON"))) << body()->note().toStdString();
    EXPECT_TRUE(formTable(BodyType::multipartForm)->showsEmptyState());
    // Saves the request while the table is empty. Writing the body from the table at this point
    // would replace the broken text with an empty form.
    typeUrl(QStringLiteral("/more"));
    waitForSave();
    EXPECT_EQ(stored().bodyType, BodyType::multipartForm);
    EXPECT_EQ(stored().body, std::optional<std::string>("[{\"key\": "));

    // The text is not lost: it waits under Text.
    choose(BodyType::text);
    EXPECT_EQ(codeEditor("textBodyEditor")->text(), QStringLiteral("[{\"key\": "));
    EXPECT_TRUE(body()->note().isEmpty());
    waitForSave();
    EXPECT_EQ(stored().bodyType, BodyType::text);
}

// Invalid JSON is marked under the editor (sending stays possible); Format pretty-prints valid JSON, placeholders
// where values go included, as one undoable edit that is saved.
TEST_F(BodyEditorTest, Json_InvalidTextIsMarkedAndFormatPrettyPrints) {
    open();
    showSection(2);
    choose(BodyType::json);
    ScriptCodeEditor* json = codeEditor("jsonBodyEditor");
    QLabel* note = label("bodyJsonNoteLabel");
    auto* format = child<QPushButton>("bodyFormatButton");
    EXPECT_FALSE(note->isVisible());
    type(json, QStringLiteral("{\"a\": 1,"));
    EXPECT_TRUE(note->isVisible());
    // The typed text has 8 characters, so column 9 is just past its end, where the parser still
    // wanted more. Columns count from 1.
    EXPECT_EQ(note->text(), QStringLiteral("Invalid JSON at line 1, column 9"));
    EXPECT_FALSE(format->isEnabled());
    json->scintilla()->setText(QStringLiteral("{\n  \"\u00e9\": ]"));
    EXPECT_EQ(note->text(), QStringLiteral("Invalid JSON at line 2, column 8"));
    EXPECT_TRUE(child<QPushButton>("sendButton")->isEnabled());

    // Names as the resolver reads them: a dynamic value, a hyphen.
    json->scintilla()->setText(QStringLiteral("{\"a\":{{$guid}},\"b\":[1,\"{{s-1}}\"]}"));
    EXPECT_FALSE(note->isVisible());
    // Pairs of start and length, counted from 0. {{$guid}} starts at 5 and has 9 characters;
    // {{s-1}} starts at 23, after its opening quote at 22, and has 7.
    EXPECT_EQ(json->markedPlaceholders(), (QVector<QPair<int, int>>{{5, 9}, {23, 7}}));
    ASSERT_TRUE(format->isEnabled());
    QTest::mouseClick(format, Qt::LeftButton);
    // The bare {{$guid}} must come out unquoted and the quoted {{s-1}} must keep its quotes, so
    // formatting changes only the whitespace.
    const QString pretty = QStringLiteral("{\n  \"a\": {{$guid}},\n  \"b\": [\n    1,\n    \"{{s-1}}\"\n  ]\n}");
    EXPECT_EQ(json->text(), pretty);
    waitForSave();
    EXPECT_EQ(stored().body, pretty.toStdString());
    // A single undo has to bring back the whole compact text, which fails if the formatting is
    // recorded as several steps.
    json->scintilla()->undo();
    EXPECT_EQ(json->text(), QStringLiteral("{\"a\":{{$guid}},\"b\":[1,\"{{s-1}}\"]}"));
}

// A pasted curl command's body (a multipart form) lands in its kind's table; the JSON typed before stays.
TEST_F(BodyEditorTest, AppliedFields_FillTheirKindAndKeepTheOthers) {
    open();
    showSection(2);
    choose(BodyType::json);
    type(codeEditor("jsonBodyEditor"), QStringLiteral("{}"));
    // Starts from the editor's current fields and changes only the body's kind and text, so the
    // rest is applied back as it was.
    RequestFields fields = editor->fields();
    fields.bodyType = BodyType::multipartForm;
    // "@x" is stored as a plain text value here, since the field's type is text and not file.
    fields.bodyText = QString::fromStdString(BodyContent::writeFields({{"f", "@x", true, FormField::Type::text, {}}}));
    editor->applyFields(fields);
    EXPECT_TRUE(chip(BodyType::multipartForm)->isChecked());
    EXPECT_EQ(formTable(BodyType::multipartForm)->keyField(0)->text(), QStringLiteral("f"));
    // The table must write back the same JSON that was applied, before any save takes place.
    EXPECT_EQ(editor->fields().bodyText, fields.bodyText);
    waitForSave();
    EXPECT_EQ(stored().body, fields.bodyText.toStdString());
    choose(BodyType::json);
    EXPECT_EQ(codeEditor("jsonBodyEditor")->text(), QStringLiteral("{}"));
}

// Every body editor draws its text at the body's size, the plain ones (no highlighting) included.
TEST_F(BodyEditorTest, CodeEditors_DrawAtTheBodyTextSize) {
    open();
    for (const char* name : {"jsonBodyEditor", "textBodyEditor", "xmlBodyEditor", "graphqlQueryEditor",
                             "graphqlVariablesEditor"}) {
        QsciScintilla* view = codeEditor(name)->scintilla();
        // Scintilla reports this size in hundredths of a point, so the bounds 900 and 1100 mean 9
        // to 11 points. The argument is style number 0, and the UL suffix makes it an exact match
        // for the integer overload instead of a possible null pointer.
        const long hundredths = view->SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL, 0UL);
        EXPECT_GE(hundredths, 900) << name;
        EXPECT_LE(hundredths, 1100) << name;
    }
}

// A language code and the chip texts expected in it, listed in the order of kAllBodyTypes because
// they are matched by index.
struct KindLabelCase {
    const char* code;
    std::vector<const char*> labels;
};

class BodyEditorLanguageTest : public BodyEditorTest, public testing::WithParamInterface<KindLabelCase> {};

TEST_P(BodyEditorLanguageTest, KindChips_FollowTheInterfaceLanguage) {
    // Set before open(), so the editor is built with the language already in place.
    AppLocalizations::setCurrentLanguage(QString::fromLatin1(GetParam().code));
    open();
    // Stops the test if a kind was added without its label, since the loop would otherwise read
    // past the end of the labels.
    ASSERT_EQ(GetParam().labels.size(), kAllBodyTypes.size());
    for (size_t i = 0; i < kAllBodyTypes.size(); ++i) {
        EXPECT_EQ(chip(kAllBodyTypes[i])->text(), QString::fromUtf8(GetParam().labels[i]));
    }
}

// A new body kind needs a label in both lists, at its position in kAllBodyTypes. The language code
// also serves as the test's name suffix.
INSTANTIATE_TEST_SUITE_P(
    Languages, BodyEditorLanguageTest,
    testing::Values(KindLabelCase{"en",
                                  {"None", "JSON", "Text", "XML", "Form URL-encoded", "Multipart Form", "GraphQL",
                                   "Binary File"}},
                    KindLabelCase{"es",
                                  {"Ninguno", "JSON", "Texto", "XML", "Formulario URL-encoded", "Formulario multipart",
                                   "GraphQL", "Archivo binario"}}),
    [](const auto& info) { return std::string(info.param.code); });

} // namespace
} // namespace vantiro
