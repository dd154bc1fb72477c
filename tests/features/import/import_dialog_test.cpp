/*
 * Tests the import dialog against a database in a temporary directory, from choosing a path to the
 * preview and the write. open() shows the dialog with pickers that answer from fixture members and
 * a spy on importFinished; the test then enters a path, waits until the dialog is idle and checks
 * the options view or the preview. Parsing and writing run on the global thread pool, so their
 * outcome reaches the dialog through the event loop. Tests that need a failure or a pause at an
 * exact moment pass in a controlled service, whose gates hold the worker until the test opens
 * them.
 */
#include "import_test_support.h"

#include "core/i18n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "domain/entities/workspace.h"
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/request_repository.h"
#include "domain/repositories/workspace_repository.h"
#include "features/import/import_dialog.h"
#include "features/import/import_issue_list.h"
#include "features/import/option_button.h"
#include "features/import/stat_row.h"
#include "test_paths.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace vantiro {
namespace {

using Row = std::pair<std::string, std::string>;

class ImportDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // The context is one shared instance, so anything left by an earlier test is dropped
        // before a new one is set up in this test's own directory.
        AppContext::resetForTesting();
        context = &AppContext::initialize(std::filesystem::path(dir.path().toStdString()) / "support");
        workspace = Workspace::create("W");
        // Collections are stored under a workspace id, so the workspace has to exist in the
        // database before anything is imported into it.
        context->workspaceRepository().save(workspace);
    }

    void TearDown() override {
        dialog.reset();
        // Workers still running use the services; they must end before the context goes.
        QThreadPool::globalInstance()->waitForDone();
        // deleteLater() needs an event loop to act, and none runs between tests. Sending the
        // pending deletions now destroys those objects while the context still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppContext::resetForTesting();
        // The language is global state that some tests change, so it is put back for the next one.
        AppLocalizations::setCurrentLanguage(QStringLiteral("en"));
    }

    // Takes the service as a parameter so that a test can pass a controlled one; the overload
    // below uses the context's own. The database manager stays the context's in both cases.
    void open(ImportService& service) {
        dialog =
            std::make_unique<ImportDialog>(service, context->databaseManager(), QString::fromStdString(workspace.id));
        // The lambdas read pickedFile and pickedDirectory when a picker is called, so a test may
        // set them after open().
        dialog->setPickers(
            {[this](QWidget*) { return answer(pickedFile); }, [this](QWidget*) { return answer(pickedDirectory); }});
        finished = std::make_unique<QSignalSpy>(dialog.get(), &ImportDialog::importFinished);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void open() { open(context->importService()); }

    std::optional<QString> answer(const std::optional<QString>& picked) {
        // Counted before the possible throw, so failed calls are included. The return value
        // nullopt stands for a picker that the user closed without choosing.
        ++pickerCalls;
        if (pickerError) {
            throw std::runtime_error(pickerError->toStdString());
        }
        return picked;
    }

    template <typename T> T* find(const char* name) const { return dialog->findChild<T*>(QString::fromUtf8(name)); }
    // A widget that does not exist counts as not visible. isVisible() also asks the parents, so a
    // label inside a hidden view gives false even if it was never hidden itself.
    bool visible(const char* name) const {
        auto* widget = find<QWidget>(name);
        return widget != nullptr && widget->isVisible();
    }

    void typeAndGo(const QString& path) {
        auto* field = find<QLineEdit>("pathLineEdit");
        // The field may still hold the path of an earlier attempt; without clearing it, the new
        // keys would be added to the old text.
        field->clear();
        QTest::keyClicks(field, path);
        QTest::mouseClick(find<QPushButton>("goButton"), Qt::LeftButton);
    }

    // True means that no work is running, not that it succeeded. It also returns at once if
    // nothing was started, so the tests check the resulting view as well.
    [[nodiscard]] bool waitUntilIdle() const {
        return QTest::qWaitFor([this] { return !dialog->isLoading(); }, 10000);
    }

    void clickImport() { QTest::mouseClick(find<QPushButton>("confirmButton"), Qt::LeftButton); }

    // Collects label and value of the rows that take part in the preview. isVisibleTo() leaves out
    // rows that are hidden themselves, and does not depend on the dialog being on screen.
    std::vector<Row> statRows() const {
        std::vector<Row> rows;
        for (StatRow* row : dialog->findChildren<StatRow*>()) {
            if (row->isVisibleTo(dialog.get())) {
                rows.emplace_back(row->label().toStdString(), row->value().toStdString());
            }
        }
        return rows;
    }

    // Reads the issues from the list widget and not from the result, so a test sees what reached
    // the screen.
    std::vector<std::string> issueMessages() const {
        std::vector<std::string> messages;
        for (const ImportIssue& issue : find<ImportIssueList>("issueList")->issues()) {
            messages.push_back(issue.message);
        }
        return messages;
    }

    std::vector<Collection> storedCollections() const {
        return context->collectionRepository().getByWorkspaceId(workspace.id);
    }

    // Members are destroyed in reverse order, so declaring the directory first makes it outlive
    // the dialog and the spy.
    QTemporaryDir dir;
    AppContext* context = nullptr;
    // Merely an initial value; SetUp() replaces it with the workspace that is saved.
    Workspace workspace = Workspace::createDefault();
    std::unique_ptr<ImportDialog> dialog;
    std::unique_ptr<QSignalSpy> finished;
    std::optional<QString> pickedFile;
    std::optional<QString> pickedDirectory;
    std::optional<QString> pickerError;
    int pickerCalls = 0;
};

// ---- The preview of each kind of outcome -------------------------------------------------------------------

enum class Route { TypedPath, FilePicker, FolderPicker };

// One chosen path and the preview it must lead to. `rows` lists the counts in the order of the row
// widgets, and kinds that were not found have no row: the environment file expects a single one.
struct PreviewCase {
    const char* name;
    const char* path; // under the test data's imports folder
    Route route;
    const char* header;
    std::vector<Row> rows;
    bool errorsHeading;
    bool warningsHeading;
    std::vector<std::string> issues; // "{path}" stands for the chosen path
    bool importOffered;
};

class ImportDialogPreviewTest : public ImportDialogTest, public testing::WithParamInterface<PreviewCase> {};

TEST_P(ImportDialogPreviewTest, ShowsHeaderCountsIssuesAndActions) {
    const PreviewCase& c = GetParam();
    const QString path = testDataPath(c.path);
    open();
    // The three routes must end in the same preview. For the pickers the answer is set first and
    // the button is clicked afterwards, as the click asks for the answer immediately.
    switch (c.route) {
    case Route::TypedPath:
        typeAndGo(QStringLiteral("  ") + path + QStringLiteral(" ")); // the typed path is trimmed
        break;
    case Route::FilePicker:
        pickedFile = path;
        QTest::mouseClick(find<OptionButton>("importCollectionOptionButton"), Qt::LeftButton);
        break;
    case Route::FolderPicker:
        pickedDirectory = path;
        QTest::mouseClick(find<OptionButton>("selectFolderOptionButton"), Qt::LeftButton);
        break;
    }
    ASSERT_TRUE(waitUntilIdle());

    ASSERT_TRUE(visible("previewView"));
    EXPECT_FALSE(visible("optionsView"));
    EXPECT_FALSE(visible("progressView"));
    EXPECT_EQ(find<QLabel>("previewHeaderLabel")->text(), QString::fromUtf8(c.header));
    EXPECT_EQ(statRows(), c.rows);
    // The section around the issues appears only when there is something to list, while its two
    // headings depend on the kinds of issue present.
    EXPECT_EQ(visible("issueSection"), !c.issues.empty());
    EXPECT_EQ(visible("errorsHeadingLabel"), c.errorsHeading);
    EXPECT_EQ(visible("warningsHeadingLabel"), c.warningsHeading);
    std::vector<std::string> expected;
    for (const std::string& issue : c.issues) {
        QString text = QString::fromStdString(issue);
        expected.push_back(text.replace(QStringLiteral("{path}"), path).toStdString());
    }
    EXPECT_EQ(issueMessages(), expected);
    EXPECT_TRUE(visible("cancelButton"));
    EXPECT_EQ(visible("confirmButton"), c.importOffered);
    // This label is for a write that failed. A path that could not be recognised is reported as an
    // issue in the list instead.
    EXPECT_FALSE(visible("previewErrorLabel"));
    // Showing a preview does not end the dialog, so nothing may be reported until the user
    // confirms or cancels.
    EXPECT_TRUE(finished->isEmpty());
}

// The data folder differs between machines, so the test fills in {path} before comparing.
const std::string kUndetected = "Unable to detect import format from path: {path}";

// An unrecognised path still produces a result, one that contains an error. It therefore ends in
// the preview under "Import failed" and without an Import button, unlike a missing or malformed
// file, which returns to the options view. A warning, as for the unsupported auth type, leaves the
// import available.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ImportDialogPreviewTest,
    testing::Values(PreviewCase{"DirectoryWithoutCollectionFile",
                                "dialog/not-a-collection",
                                Route::FolderPicker,
                                "Import failed",
                                {},
                                true,
                                false,
                                {kUndetected},
                                false},
                    PreviewCase{"SingleBruFile",
                                "bruno/shop-bru/first.bru",
                                Route::FilePicker,
                                "Import failed",
                                {},
                                true,
                                false,
                                {kUndetected},
                                false},
                    PreviewCase{
                        "PostmanWithUnsupportedAuth",
                        "dialog/unsupported-auth.postman_collection.json",
                        Route::TypedPath,
                        "Ready to import",
                        {{"Collections", "1"}, {"Requests", "3"}, {"Folders", "1"}},
                        false,
                        true,
                        {"Auth type \"ntlm\" is not fully supported during import. The request was imported without "
                         "authentication headers."},
                        true},
                    PreviewCase{"PostmanEnvironment",
                                "postman/staging.postman_environment.json",
                                Route::FilePicker,
                                "Ready to import",
                                {{"Environments", "1"}},
                                false,
                                false,
                                {},
                                true}),
    [](const testing::TestParamInfo<PreviewCase>& info) { return std::string(info.param.name); });

// ---- The options view ---------------------------------------------------------------------------------------

TEST_F(ImportDialogTest, SpacesOnlyPath_DoesNothing) {
    open();
    typeAndGo(QStringLiteral("   "));
    // Return in the path field is the second way to start an import, so it has to ignore a blank
    // path just as the Go button does.
    QTest::keyClick(find<QLineEdit>("pathLineEdit"), Qt::Key_Return);
    EXPECT_FALSE(dialog->isLoading());
    EXPECT_TRUE(visible("optionsView"));
    EXPECT_FALSE(visible("errorLabel"));
    EXPECT_EQ(dialog->result(), nullptr);
}

TEST_F(ImportDialogTest, UnreadableFile_ReturnsToTheOptionsWithItsErrorInTheErrorColour) {
    open();
    const QString path = testDataPath("dialog/broken.postman_collection.json");
    typeAndGo(path);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(visible("optionsView"));
    EXPECT_FALSE(visible("previewView"));
    ASSERT_TRUE(visible("errorLabel"));
    auto* error = find<QLabel>("errorLabel");
    // Just the start is compared, since the rest depends on the position and wording given by the
    // JSON parser. The next two checks make sure that no exception name from the code or the
    // library shows up in the text.
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("The file is not valid JSON: line ")));
    EXPECT_FALSE(error->text().contains(QStringLiteral("Exception"))) << error->text().toStdString();
    EXPECT_FALSE(error->text().contains(QStringLiteral("json.exception"))) << error->text().toStdString();
    EXPECT_EQ(error->palette().color(QPalette::WindowText), AppTheme::current().colors().error);
    EXPECT_FALSE(visible("confirmButton"));

    // The options are live again: a good path now leads to the preview, and the old error goes.
    typeAndGo(testDataPath("postman/staging.postman_environment.json"));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(visible("previewView"));
    EXPECT_FALSE(visible("previewErrorLabel"));
}

// A file to create in the temporary directory, or none at all, and the sentence the user must then
// read in the given language.
struct TypedPathErrorCase {
    const char* language;
    const char* fileName;
    const char* content; // null: the file does not exist
    const char* expected; // {path} stands for the typed path
};

class ImportDialogTypedPathErrorTest : public ImportDialogTest, public testing::WithParamInterface<TypedPathErrorCase> {};

// What went wrong, said in the interface's language in the options view, where the path can be corrected.
TEST_P(ImportDialogTypedPathErrorTest, ShowsASentenceInTheOptionsView) {
    const TypedPathErrorCase& c = GetParam();
    // Set before open(), so that the dialog is built in the language under test.
    AppLocalizations::setCurrentLanguage(QString::fromUtf8(c.language));
    const QString path = dir.filePath(QString::fromUtf8(c.fileName));
    if (c.content != nullptr) {
        // The file object lives just in this block. Its destructor closes the file and flushes the
        // content before the dialog reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
    }
    open();
    typeAndGo(path);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(visible("optionsView"));
    ASSERT_TRUE(visible("errorLabel"));
    EXPECT_EQ(find<QLabel>("errorLabel")->text(), QString::fromUtf8(c.expected).replace(QStringLiteral("{path}"), path));
}

// The position can be checked by hand. The second line begins with a space, the name "item" with
// its quotes takes columns 2 to 7, the colon is at 8, a space at 9 and the bracket at 10, so the
// stray comma is at column 11. In Spanish the sentence around it is translated, while the parser's
// own words stay English.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportDialogTypedPathErrorTest,
    testing::Values(TypedPathErrorCase{"en", "missing.json", nullptr, "File not found: {path}"},
                    TypedPathErrorCase{"es", "missing.json", nullptr, "Archivo no encontrado: {path}"},
                    TypedPathErrorCase{"en", "broken.postman_collection.json",
                                       "{\"info\": {\"schema\": \"postman/collection/v2.1\"},\n \"item\": [,]}",
                                       "The file is not valid JSON: line 2, column 11: syntax error while parsing value "
                                       "- unexpected ','; expected '[', '{', or a literal"},
                    TypedPathErrorCase{"es", "broken.postman_collection.json",
                                       "{\"info\": {\"schema\": \"postman/collection/v2.1\"},\n \"item\": [,]}",
                                       "El archivo no es JSON válido: línea 2, columna 11: syntax error while parsing "
                                       "value - unexpected ','; expected '[', '{', or a literal"}),
    [](const auto& info) {
        // Parameter names must be unique in googletest. Two languages combined with null or given
        // content yield four different names.
        return std::string(info.param.language) + (info.param.content == nullptr ? "_Missing" : "_InvalidJson");
    });

TEST_F(ImportDialogTest, Pickers_CancellingChangesNothingAndAFailureIsShown) {
    open();
    // Neither picked path is set, so both pickers answer as if they had been cancelled. The count
    // below proves that they were asked; without it, dead buttons would pass too.
    QTest::mouseClick(find<OptionButton>("importCollectionOptionButton"), Qt::LeftButton);
    QTest::mouseClick(find<OptionButton>("selectFolderOptionButton"), Qt::LeftButton);
    EXPECT_EQ(pickerCalls, 2);
    EXPECT_FALSE(dialog->isLoading());
    EXPECT_TRUE(visible("optionsView"));
    EXPECT_FALSE(visible("errorLabel"));

    // From here the picker throws. The exception must be caught inside the click handling and
    // turned into the label's text, with the options still usable.
    pickerError = QStringLiteral("portal unavailable");
    QTest::mouseClick(find<OptionButton>("selectFolderOptionButton"), Qt::LeftButton);
    ASSERT_TRUE(visible("errorLabel"));
    EXPECT_EQ(find<QLabel>("errorLabel")->text(), QStringLiteral("File picker error: portal unavailable"));
    EXPECT_TRUE(visible("optionsView"));
}

// ---- Texts in both languages ----------------------------------------------------------------------------------

struct LanguageCase {
    const char* language;
    const char* title;
    const char* fileTitle;
    const char* folderTitle;
    const char* success;
    std::vector<const char*> rowLabels;
    const char* warnings;
    const char* cancel;
    const char* import;
};

class ImportDialogLanguageTest : public ImportDialogTest, public testing::WithParamInterface<LanguageCase> {};

TEST_P(ImportDialogLanguageTest, TextsFollowTheLanguageAndSomeStayEnglish) {
    const LanguageCase& c = GetParam();
    AppLocalizations::setCurrentLanguage(QString::fromUtf8(c.language));
    open();
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(find<QLabel>("titleLabel")->text(), QString::fromUtf8(c.title));
    // These stay English in both languages.
    EXPECT_EQ(find<QLabel>("promptLabel")->text(), QStringLiteral("Select a file or folder to import:"));
    EXPECT_EQ(find<OptionButton>("importCollectionOptionButton")->subtitle(),
              QStringLiteral("Bruno (.bru), Postman (.json), OpenCollection (.yml)"));
    EXPECT_EQ(find<OptionButton>("selectFolderOptionButton")->subtitle(), QStringLiteral("Bruno collection folder"));
    EXPECT_EQ(find<QLabel>("orLabel")->text(), QStringLiteral("or"));
    EXPECT_EQ(find<QPushButton>("goButton")->text(), QStringLiteral("Go"));
    EXPECT_EQ(find<QLineEdit>("pathLineEdit")->placeholderText(), QStringLiteral("/path/to/collection.json"));
    // These follow the language.
    EXPECT_EQ(find<OptionButton>("importCollectionOptionButton")->title(), QString::fromUtf8(c.fileTitle));
    EXPECT_EQ(find<OptionButton>("selectFolderOptionButton")->title(), QString::fromUtf8(c.folderTitle));
    EXPECT_EQ(find<QPushButton>("cancelButton")->text(), QString::fromUtf8(c.cancel));

    typeAndGo(testDataPath("postman/staging.postman_environment.json"));
    // The header, the row labels and the final captions depend on the preview, so they are checked
    // once an import has reached it.
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(find<QLabel>("previewHeaderLabel")->text(), QString::fromUtf8(c.success));
    std::vector<std::string> labels;
    for (const Row& row : statRows()) {
        labels.push_back(row.first);
    }
    // Turns the C strings into std::string, so that the comparison is by content.
    const std::vector<std::string> expected(c.rowLabels.begin(), c.rowLabels.end());
    EXPECT_EQ(labels, expected);
    // This import has no warnings, so the heading is hidden. find() returns hidden widgets too,
    // which allows its text to be checked anyway.
    EXPECT_EQ(find<QLabel>("warningsHeadingLabel")->text(), QString::fromUtf8(c.warnings));
    EXPECT_EQ(find<QPushButton>("confirmButton")->text(), QString::fromUtf8(c.import));
}

INSTANTIATE_TEST_SUITE_P(Languages, ImportDialogLanguageTest,
                         testing::Values(LanguageCase{"en",
                                                      "Import from other clients",
                                                      "Import Collection",
                                                      "Select Folder",
                                                      "Ready to import",
                                                      {"Environments"},
                                                      "Warnings",
                                                      "Cancel",
                                                      "Import"},
                                         LanguageCase{"es",
                                                      "Importar desde otros clientes",
                                                      "Importar Colección",
                                                      "Seleccionar Carpeta",
                                                      "Listo para importar",
                                                      {"Entornos"},
                                                      "Advertencias",
                                                      "Cancelar",
                                                      "Importar"}),
                         [](const testing::TestParamInfo<LanguageCase>& info) {
                             return std::string(info.param.language);
                         });

// ---- Confirming -----------------------------------------------------------------------------------------------

TEST_F(ImportDialogTest, Confirming_WritesOnceEvenWhenPressedAgainAndReportsTrue) {
    open();
    typeAndGo(testDataPath("dialog/unsupported-auth.postman_collection.json"));
    ASSERT_TRUE(waitUntilIdle());
    auto* importButton = find<QPushButton>("confirmButton");
    clickImport();
    // While the write runs the actions stay, but pressing Import again (even bypassing the disabled look)
    // must not write the same result a second time.
    EXPECT_TRUE(importButton->isVisible());
    EXPECT_FALSE(importButton->isEnabled());
    clickImport();
    // A mouse click on a disabled button has no effect, so it would not reach the handler.
    // Emitting the signal directly does, and shows that the handler itself refuses a second write.
    emit importButton->clicked();
    emit importButton->clicked();

    ASSERT_TRUE(QTest::qWaitFor([this] { return !finished->isEmpty(); }, 10000));
    // The order matters: first let the workers end, then process the events they posted. Checking
    // the count before that could miss a second report still on its way.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents(); // a second write, had one started, has ended and reported by now
    ASSERT_EQ(finished->size(), 1);
    EXPECT_TRUE(finished->at(0).at(0).toBool());
    EXPECT_FALSE(dialog->isVisible());

    const std::vector<Collection> collections = storedCollections();
    // Checks the stored data and not just the signal: a doubled write would leave two collections.
    ASSERT_EQ(collections.size(), 1U);
    EXPECT_EQ(collections[0].name, "Billing");
    EXPECT_EQ(context->requestRepository().getByCollectionId(collections[0].id).size(), 3U);
}

TEST_F(ImportDialogTest, PersistFailure_LeavesTheDatabaseAsBeforeAndTheConfirmationCanBeRetried) {
    ControlledImportService controlled(*context);
    // The failure is placed in the folder repository, so it happens within the write and not
    // before it.
    controlled.folders.m_mode = ControlledFolderRepository::Mode::Fail;
    // Row counts taken beforehand let the test see whether any table kept something of the failed
    // write, not just the one for collections.
    const std::vector<int> before = tableCounts(context->databaseManager());
    open(controlled.service);
    typeAndGo(testDataPath("dialog/unsupported-auth.postman_collection.json"));
    ASSERT_TRUE(waitUntilIdle());
    clickImport();
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_EQ(tableCounts(context->databaseManager()), before);
    EXPECT_TRUE(dialog->isVisible());
    // A failed write does not finish the dialog. It stays open with the preview, the counts and
    // the button, so the user can try again.
    EXPECT_TRUE(finished->isEmpty());
    EXPECT_TRUE(visible("previewView"));
    EXPECT_EQ(find<QLabel>("previewHeaderLabel")->text(), QStringLiteral("Ready to import")) << "nothing was written";
    ASSERT_TRUE(visible("previewErrorLabel"));
    EXPECT_EQ(find<QLabel>("previewErrorLabel")->text(), QStringLiteral("disk I/O error"));
    EXPECT_EQ(statRows().size(), 3U);
    auto* importButton = find<QPushButton>("confirmButton");
    EXPECT_TRUE(importButton->isVisible());
    EXPECT_TRUE(importButton->isEnabled());

    // The path is not entered again: the second attempt uses the result already parsed, which has
    // to survive the failure unchanged.
    controlled.folders.m_mode = ControlledFolderRepository::Mode::Pass;
    clickImport();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !finished->isEmpty(); }, 10000));
    EXPECT_TRUE(finished->at(0).at(0).toBool());
    ASSERT_EQ(storedCollections().size(), 1U);
    EXPECT_EQ(context->requestRepository().getByCollectionId(storedCollections()[0].id).size(), 3U);
}

TEST_F(ImportDialogTest, DatabaseUseWhileAWriteRuns_WaitsAndIsNotCaughtInTheImportsRollback) {
    ControlledImportService controlled(*context);
    // The folder repository first stops at its gate and then fails, so the test can act while the
    // transaction is open and still get a rollback.
    controlled.folders.m_mode = ControlledFolderRepository::Mode::WaitThenFail;
    open(controlled.service);
    typeAndGo(testDataPath("dialog/unsupported-auth.postman_collection.json"));
    ASSERT_TRUE(waitUntilIdle());
    clickImport();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controlled.folders.m_gate.entered(); }, 10000));

    // The write is now inside its transaction, holding the connection. A write of the UI thread has to wait
    // for it, and must then be its own: the import rolls back, the workspace stays.
    std::thread opener([&controlled] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        controlled.folders.m_gate.open();
    });
    const Workspace meanwhile = Workspace::create("Saved meanwhile");
    context->workspaceRepository().save(meanwhile);
    opener.join();

    ASSERT_TRUE(waitUntilIdle());
    // The two writes must part ways here: nothing of the import is left, while the workspace saved
    // in between is found, and no transaction remains open.
    EXPECT_TRUE(storedCollections().empty());
    EXPECT_TRUE(context->workspaceRepository().getById(meanwhile.id).has_value());
    EXPECT_FALSE(context->databaseManager().inTransaction());
    EXPECT_EQ(find<QLabel>("previewErrorLabel")->text(), QStringLiteral("disk I/O error"));
}

// ---- Cancelling while something runs --------------------------------------------------------------------------

TEST_F(ImportDialogTest, CancelWhileImporting_ClosesWithFalseAndDropsTheResult) {
    ControlledImportService controlled(*context, /*holdParsing=*/true);
    open(controlled.service);
    typeAndGo(testDataPath("dialog/unsupported-auth.postman_collection.json"));
    // Once the gate has been entered, the worker is held inside parsing and the dialog stays in
    // its loading state for as long as the checks need.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controlled.parseGate.entered(); }, 10000));
    EXPECT_TRUE(dialog->isLoading());
    EXPECT_TRUE(visible("progressView"));
    EXPECT_FALSE(visible("optionsView"));
    EXPECT_TRUE(visible("cancelButton"));
    EXPECT_FALSE(visible("confirmButton"));

    QTest::mouseClick(find<QPushButton>("cancelButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // Cancelling does not wait for the worker. The dialog closes and reports false immediately,
    // although parsing is still held.
    ASSERT_EQ(finished->size(), 1);
    EXPECT_FALSE(finished->at(0).at(0).toBool());

    // The gate has to be opened before waitForDone(), which would otherwise wait forever for the
    // held worker. processEvents() then delivers what the worker posted, and the late result must
    // be ignored.
    controlled.parseGate.open();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->result(), nullptr);
    EXPECT_EQ(finished->size(), 1);
    EXPECT_TRUE(storedCollections().empty());
}

// A write can outlast its dialog. The two cases differ in whether the dialog object still exists
// when the write ends.
struct CancelWhileWritingCase {
    const char* name;
    bool dialogDeleted; // as the main window's dialog is, once closed
};

class CancelWhileWritingTest : public ImportDialogTest, public testing::WithParamInterface<CancelWhileWritingCase> {};

// The finished write is announced to whoever shows the lists, so they reload without waiting for another change.
TEST_P(CancelWhileWritingTest, ClosesWithFalseAndTheFinishedWriteIsStillAnnounced) {
    ControlledImportService controlled(*context);
    controlled.folders.m_mode = ControlledFolderRepository::Mode::WaitThenPass;
    open(controlled.service);
    int announced = 0;
    std::size_t collectionsWhenAnnounced = 0;
    // The handler touches locals of the test and not the dialog, so it can run after the dialog
    // has been deleted. Reading the collections inside it shows that the data is already stored
    // when the announcement is made.
    dialog->setWrittenHandler([&] {
        ++announced;
        collectionsWhenAnnounced = storedCollections().size();
    });
    typeAndGo(testDataPath("dialog/unsupported-auth.postman_collection.json"));
    ASSERT_TRUE(waitUntilIdle());
    clickImport();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controlled.folders.m_gate.entered(); }, 10000));
    EXPECT_TRUE(visible("progressView"));

    QTest::mouseClick(find<QPushButton>("cancelButton"), Qt::LeftButton);
    ASSERT_EQ(finished->size(), 1);
    EXPECT_FALSE(finished->at(0).at(0).toBool());
    if (GetParam().dialogDeleted) {
        // The spy watches the dialog, so it is dropped first. From here on `finished` is null,
        // which the check further down takes into account.
        finished.reset();
        dialog.reset();
    }

    controlled.folders.m_gate.open();
    // The announcement arrives through the event loop, so this wait has to process events. The
    // pool is drained afterwards to catch a second announcement.
    ASSERT_TRUE(QTest::qWaitFor([&] { return announced > 0; }, 10000));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(collectionsWhenAnnounced, 1U);
    if (finished) {
        EXPECT_EQ(finished->size(), 1);
    }
    // Cancelling during parsing leaves nothing behind, but a write that has begun is completed and
    // kept, even though the dialog reported false.
    EXPECT_EQ(storedCollections().size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelWhileWritingTest,
                         testing::Values(CancelWhileWritingCase{"DialogKept", false},
                                         CancelWhileWritingCase{"DialogDeleted", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Real collections -----------------------------------------------------------------------------------------

// Every real export reaches a resting dialog: a preview that lists each of the result's issues, or the options
// view with the failure's text. What each file yields is the pipeline's business; here nothing may hang, crash
// or lose an issue on the way to the screen.
TEST_F(ImportDialogTest, RealCollections_EachEndsInAPreviewOrAnErrorText) {
    const std::filesystem::path corpus(VANTIRO_CORPUS_DIR);
    // The corpus is optional: without the directory the test is skipped, and a missing subfolder
    // is passed over. A corpus directory that yields no paths at all counts as a failure.
    if (!std::filesystem::is_directory(corpus)) {
        GTEST_SKIP() << "no corpus at " << corpus;
    }
    std::vector<std::filesystem::path> paths;
    for (const char* kind : {"postman", "postman-env", "bruno"}) {
        if (std::filesystem::is_directory(corpus / kind)) {
            for (const auto& entry : std::filesystem::directory_iterator(corpus / kind)) {
                paths.push_back(entry.path());
            }
        }
    }
    // directory_iterator gives no particular order. Sorting makes runs comparable.
    std::sort(paths.begin(), paths.end());
    ASSERT_FALSE(paths.empty());
    for (const std::filesystem::path& path : paths) {
        // Adds the path to the message of any check that fails in this round, as the checks are
        // the same for all files.
        SCOPED_TRACE(path.string());
        open();
        typeAndGo(QString::fromStdString(path.string()));
        ASSERT_TRUE(waitUntilIdle());
        // A null result means that the import ended in an error text. A result with errors still
        // belongs to the preview, where the Import button is then missing.
        if (const ImportResult* result = dialog->result()) {
            EXPECT_TRUE(visible("previewView"));
            EXPECT_EQ(find<ImportIssueList>("issueList")->issues(), result->issues);
            EXPECT_EQ(visible("confirmButton"), !result->hasErrors());
        } else {
            EXPECT_TRUE(visible("optionsView"));
            EXPECT_TRUE(visible("errorLabel"));
            EXPECT_FALSE(find<QLabel>("errorLabel")->text().isEmpty());
        }
        // Each path gets a new dialog, so no view, text or result can carry over from the file
        // before.
        dialog.reset();
    }
}

} // namespace
} // namespace vantiro
