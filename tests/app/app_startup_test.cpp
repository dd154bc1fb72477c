/*
 * Runs the application's start-up against a temporary directory and in-memory preferences, then
 * checks what it leaves behind: the chosen workspace, the language and the widget in the window. A
 * test first prepares preferences, stored workspaces or a bad database file, then starts the
 * application and reads the results through the process-wide context, the provider scope and the
 * window. Because the context, the initial workspace id and the current language are shared by the
 * whole process, the fixture resets them around each test. Two parameterized suites cover a stored
 * workspace id that no longer exists and a damaged database file.
 */
#include "app/app_startup.h"
#include "app/startup_failure_view.h"
#include "app/vantiro_app.h"
#include "core/di/app_context.h"
#include "core/i18n/app_localizations.h"
#include "core/preferences/in_memory_preferences.h"
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/workspace_repository.h"
#include "features/home/main_screen.h"
#include "message_capture.h"
#include "providers/active_workspace_id.h"
#include "providers/collection_list.h"
#include "providers/provider_scope.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace vantiro {
namespace {

const QString kLastWorkspaceId = QStringLiteral("last_workspace_id");

// Holds one start-up per test. Workspaces and preferences that the start should find have to be in
// place before start() is called.
class AppStartupTest : public ::testing::Test {
protected:
    // The context and the initial id are process-wide, so values left by an earlier test could
    // pass for results of this one.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        AppContext::resetForTesting();
        ActiveWorkspaceId::setInitialWorkspaceId(std::nullopt);
    }
    void TearDown() override {
        // The window goes first, so its widgets are destroyed while the application object and the
        // context still exist.
        window.reset();
        app.reset();
        AppContext::resetForTesting();
        // The language is global too, and the Spanish cases change it.
        AppLocalizations::setCurrentLanguage(QStringLiteral("en"));
    }

    QString directory() const { return m_dir.path(); }
    // The database is placed beside this directory, not in it, so it ends up directly under
    // directory().
    QString supportDir() const { return m_dir.path() + QStringLiteral("/support"); }

    // Stores workspaces before start-up, as an earlier run would have.
    void storeWorkspaces(const std::vector<Workspace>& workspaces) {
        // Uses the same support path as start(), so both work on the same database. encodeName
        // turns the path into the bytes the file system expects. The context stays initialized
        // when start() follows.
        AppContext::initialize(QFile::encodeName(supportDir()).toStdString());
        for (const Workspace& workspace : workspaces) {
            AppContext::instance().workspaceRepository().save(workspace);
        }
    }

    // The system locale is fixed to US English by default, so results don't depend on the machine.
    // After a failed start-up `app` is null, while the window still exists and shows the failure.
    void start(const QLocale& systemLocale = QLocale(QLocale::English, QLocale::UnitedStates)) {
        window = std::make_unique<QMainWindow>();
        app = AppStartup::run(*window, scope, preferences, supportDir(), systemLocale);
    }

    // Reads through the process-wide context, which start() or storeWorkspaces() must have set up
    // by then.
    static std::vector<Workspace> storedWorkspaces() { return AppContext::instance().workspaceRepository().getAll(); }

    // TearDown resets the two pointers below, so the window and the application are gone before
    // the scope and the preferences are destroyed.
    InMemoryPreferences preferences;
    ProviderScope scope;
    std::unique_ptr<VantiroApp> app;
    std::unique_ptr<QMainWindow> window;

private:
    QTemporaryDir m_dir;
};

TEST_F(AppStartupTest, FirstRun_CreatesOneUnnamedWorkspaceRecordsItAndShowsTheMainScreen) {
    start();
    ASSERT_NE(app, nullptr);
    // Nothing was stored and SetUp cleared the initial id, so the ids compared below can come from
    // this start alone. The same id must show up in the database, the preferences, the initial
    // value and the provider's state.
    const auto workspaces = storedWorkspaces();
    ASSERT_EQ(workspaces.size(), 1u);
    EXPECT_EQ(workspaces.front().name, "");
    const QString id = QString::fromStdString(workspaces.front().id);
    EXPECT_EQ(preferences.getString(kLastWorkspaceId), id);
    EXPECT_EQ(ActiveWorkspaceId::initialWorkspaceId(), id);
    EXPECT_EQ(scope.watch(activeWorkspaceIdProvider)->state(), id);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantiro"));
    EXPECT_NE(qobject_cast<MainScreen*>(window->centralWidget()), nullptr);
    EXPECT_TRUE(QFile::exists(directory() + QStringLiteral("/vantiro.db"))) << "beside the support directory";
}

TEST_F(AppStartupTest, NoLastWorkspaceButSomeStored_PicksTheNewestWithoutCreating) {
    Workspace older = Workspace::create("Older");
    Workspace newer = Workspace::create("Newer");
    // Back-dating by an hour fixes the order, however close together the two create() calls ran.
    older.createdAt = newer.createdAt - std::chrono::hours(1);
    // The newer one is saved first, so a choice of the last one saved would fail the test.
    storeWorkspaces({newer, older});
    start();
    EXPECT_EQ(storedWorkspaces().size(), 2u);
    EXPECT_EQ(preferences.getString(kLastWorkspaceId), QString::fromStdString(newer.id));
    EXPECT_EQ(ActiveWorkspaceId::initialWorkspaceId(), QString::fromStdString(newer.id));
}

TEST_F(AppStartupTest, StoredLastWorkspaceThatExists_IsUsedAndNothingIsCreatedOrWritten) {
    Workspace older = Workspace::create("Older");
    Workspace newer = Workspace::create("Newer");
    older.createdAt = newer.createdAt - std::chrono::hours(1);
    storeWorkspaces({newer, older});
    // The older workspace is the one recorded, so a start that ignored the record and took the
    // newest would be noticed.
    preferences.setString(kLastWorkspaceId, QString::fromStdString(older.id));
    // Forgets the write made by the line above; what writes() holds afterwards comes from the
    // start-up.
    preferences.clearWrites();
    start();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(storedWorkspaces().size(), 2u);
    EXPECT_EQ(ActiveWorkspaceId::initialWorkspaceId(), QString::fromStdString(older.id));
    EXPECT_FALSE(preferences.writes().contains(kLastWorkspaceId));
}

// A stored id whose workspace is gone falls back as if no id were stored, and what is created afterwards lands in
// a workspace that exists.
struct StaleIdCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    bool otherWorkspaceStored;
};

class StaleLastWorkspaceTest : public AppStartupTest, public ::testing::WithParamInterface<StaleIdCase> {};

TEST_P(StaleLastWorkspaceTest, FallsBackRecordsTheNewIdAndLeavesNothingUnreachable) {
    // Stays empty when no other workspace is stored; the checks below use that to tell the two
    // cases apart.
    std::optional<Workspace> other;
    if (GetParam().otherWorkspaceStored) {
        other = Workspace::create("Kept");
        storeWorkspaces({*other});
    }
    // Has the form of an id but belongs to no stored workspace.
    preferences.setString(kLastWorkspaceId, QStringLiteral("3f0c8a59-0000-4000-8000-000000000000"));
    start();
    ASSERT_NE(app, nullptr);

    const auto workspaces = storedWorkspaces();
    // One workspace is expected in both cases: the kept one, or the one created because none was
    // left.
    ASSERT_EQ(workspaces.size(), 1u);
    if (other) {
        EXPECT_EQ(workspaces.front().id, other->id) << "the newest stored workspace is chosen, none is created";
    } else {
        EXPECT_EQ(workspaces.front().name, "") << "a new unnamed workspace is created";
    }
    const QString chosen = QString::fromStdString(workspaces.front().id);
    EXPECT_EQ(preferences.getString(kLastWorkspaceId), chosen);
    EXPECT_EQ(scope.watch(activeWorkspaceIdProvider)->state(), chosen);

    // A collection created in the active workspace can be found again through the workspaces that exist.
    const QString activeId = *scope.watch(activeWorkspaceIdProvider)->state();
    scope.watch(collectionListProvider(activeId))->createCollection(QStringLiteral("Orders"), activeId);
    // Counts by going through the workspaces that exist. A collection filed under the stale id
    // would belong to none of them, and the sum would be 0 instead of 1.
    std::size_t reachable = 0;
    for (const Workspace& workspace : storedWorkspaces()) {
        reachable += AppContext::instance().collectionRepository().getByWorkspaceId(workspace.id).size();
    }
    EXPECT_EQ(reachable, 1u);
    // The selector names the workspace instead of showing it as missing.
    auto* screen = qobject_cast<MainScreen*>(window->centralWidget());
    ASSERT_NE(screen, nullptr);
    auto* selector = screen->findChild<QAbstractButton*>(QStringLiteral("workspaceSelectorButton"));
    ASSERT_NE(selector, nullptr);
    // The button shows a placeholder until the workspaces are loaded, so its text means nothing
    // before that changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return selector->text() != QStringLiteral("Loading..."); }));
    // A workspace with an empty name is shown as "Untitled", although the stored name stays empty.
    EXPECT_EQ(selector->text(), other ? QStringLiteral("Kept") : QStringLiteral("Untitled"));
}

INSTANTIATE_TEST_SUITE_P(Cases, StaleLastWorkspaceTest,
                         ::testing::Values(StaleIdCase{"AnotherWorkspaceStored", true},
                                           StaleIdCase{"NoWorkspaceLeft", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppStartupTest, SavedSpanishOnAnEnglishSystem_StartsInSpanish) {
    // The saved language differs from the system's, so Spanish can come only from the preference.
    preferences.setString(QStringLiteral("language"), QStringLiteral("es"));
    start(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(VantiroApp::languageCode(app->locale()), QStringLiteral("es"));
    EXPECT_EQ(AppLocalizations::current().languageCode(), QStringLiteral("es"));
    EXPECT_TRUE(app->hasQtTranslations()) << "Qt's own Spanish texts are installed with the product";
}

TEST_F(AppStartupTest, DatabaseCannotBeOpened_ReportsAndShowsTheFailureInsteadOfAScreen) {
    // The database lies in the parent of the support directory; make that parent a plain file.
    QFile blocker(directory() + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Has to exist before the start-up runs, because the error is printed during that call.
    test_support::MessageCapture capture;
    window = std::make_unique<QMainWindow>();
    // Calls run() directly, since start() would pass the fixture's own, usable support directory.
    app = AppStartup::run(*window, scope, preferences, blocker.fileName() + QStringLiteral("/support"));
    EXPECT_EQ(app, nullptr);
    EXPECT_EQ(qobject_cast<MainScreen*>(window->centralWidget()), nullptr);
    auto* failure = qobject_cast<StartupFailureView*>(window->centralWidget());
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->failure().databasePath, blocker.fileName() + QStringLiteral("/vantiro.db"));
    EXPECT_FALSE(failure->failure().fileUnchanged) << "there was no file to leave unchanged";
    // The label is left out altogether, not just hidden or empty.
    EXPECT_EQ(failure->findChild<QLabel*>(QStringLiteral("unchangedLabel")), nullptr);
    EXPECT_FALSE(AppContext::isInitialized());
    // No workspace could be chosen, so none may be recorded for the next run.
    EXPECT_FALSE(preferences.contains(kLastWorkspaceId));
    ASSERT_FALSE(capture.messages().isEmpty());
    EXPECT_TRUE(capture.messages().front().startsWith(QStringLiteral("Unhandled error: ")));
}

// A damaged database file: the window says what failed, where the file is and that it was left as it was, in the
// interface language, and offers Quit and Open Folder. The file is byte for byte what it was.
struct DamagedFileCase {
    const char* name;
    // Without a value nothing is saved, and the US English locale that start() passes decides the
    // language.
    std::optional<QString> savedLanguage;
    QString heading;
    QString unchanged;
};

class DamagedDatabaseTest : public AppStartupTest, public ::testing::WithParamInterface<DamagedFileCase> {};

TEST_P(DamagedDatabaseTest, ShowsWhatFailedWithThePathAndLeavesTheFileByteIdentical) {
    // 15 characters and then 4096 bytes of 0x5a make 4111 bytes. The start looks like SQLite's
    // header, but a real header has a zero as its 16th byte.
    QByteArray damaged("SQLite format 3");
    damaged.append(QByteArray(4096, '\x5a'));
    const QString path = directory() + QStringLiteral("/vantiro.db");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    if (GetParam().savedLanguage) {
        preferences.setString(QStringLiteral("language"), *GetParam().savedLanguage);
    }
    // The error is printed while start() runs, so the capture has to be in place before it.
    test_support::MessageCapture capture;
    start();
    EXPECT_EQ(app, nullptr);
    ASSERT_FALSE(capture.messages().isEmpty());
    EXPECT_TRUE(capture.messages().front().startsWith(QStringLiteral("Unhandled error: ")));

    auto* view = qobject_cast<StartupFailureView*>(window->centralWidget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("headingLabel"))->text(), GetParam().heading);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("pathLabel"))->text(), QDir::toNativeSeparators(path));
    EXPECT_FALSE(view->findChild<QLabel*>(QStringLiteral("errorLabel"))->text().isEmpty());
    auto* unchanged = view->findChild<QLabel*>(QStringLiteral("unchangedLabel"));
    ASSERT_NE(unchanged, nullptr);
    EXPECT_EQ(unchanged->text(), GetParam().unchanged);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantiro"));

    QString openedFolder;
    // Replaces the action behind the button: the test records the folder instead of opening a file
    // manager.
    view->setFolderOpener([&](const QString& folder) { openedFolder = folder; });
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("openFolderButton")), Qt::LeftButton);
    // Compared as QDir, so that two spellings of the same directory count as equal.
    EXPECT_EQ(QDir(openedFolder), QDir(directory()));

    // The window must be on screen first, or the check for invisibility after Quit would hold
    // without any click.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("quitButton")), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible()) << "Quit closes the window, which ends the program";

    // Read at the very end, so the comparison covers the start-up, both buttons and the closing of
    // the window.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
    // SQLite keeps these files beside a database while it writes to it; one left here would show
    // that a write had begun.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedDatabaseTest,
    ::testing::Values(DamagedFileCase{"English", std::nullopt, QStringLiteral("Vantiro could not start"),
                                      QStringLiteral("The file was left unchanged.")},
                      DamagedFileCase{"SavedSpanish", QStringLiteral("es"), QStringLiteral("Vantiro no pudo iniciarse"),
                                      QStringLiteral("El archivo no se ha modificado.")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantiro
