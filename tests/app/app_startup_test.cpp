#include "app/app_startup.h"
#include "app/in_memory_preferences.h"
#include "app/vantiro_app.h"
#include "core/di/app_context.h"
#include "core/i18n/app_localizations.h"
#include "domain/repositories/workspace_repository.h"
#include "features/home/main_screen.h"
#include "message_capture.h"
#include "providers/active_workspace_id.h"
#include "providers/provider_scope.h"

#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace vantiro {
namespace {

const QString kLastWorkspaceId = QStringLiteral("last_workspace_id");

class AppStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        AppContext::resetForTesting();
        ActiveWorkspaceId::setInitialWorkspaceId(std::nullopt);
    }
    void TearDown() override {
        window.reset();
        app.reset();
        AppContext::resetForTesting();
        AppLocalizations::setCurrentLanguage(QStringLiteral("en"));
    }

    QString directory() const { return m_dir.path(); }
    QString supportDir() const { return m_dir.path() + QStringLiteral("/support"); }

    // Stores workspaces before start-up, as an earlier run would have.
    void storeWorkspaces(const std::vector<Workspace>& workspaces) {
        AppContext::initialize(QFile::encodeName(supportDir()).toStdString());
        for (const Workspace& workspace : workspaces) {
            AppContext::instance().workspaceRepository().save(workspace);
        }
    }

    void start(const QLocale& systemLocale = QLocale(QLocale::English, QLocale::UnitedStates)) {
        window = std::make_unique<QMainWindow>();
        app = AppStartup::run(*window, scope, preferences, supportDir(), systemLocale);
    }

    static std::vector<Workspace> storedWorkspaces() { return AppContext::instance().workspaceRepository().getAll(); }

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
    older.createdAt = newer.createdAt - std::chrono::hours(1);
    storeWorkspaces({newer, older});
    start();
    EXPECT_EQ(storedWorkspaces().size(), 2u);
    EXPECT_EQ(preferences.getString(kLastWorkspaceId), QString::fromStdString(newer.id));
    EXPECT_EQ(ActiveWorkspaceId::initialWorkspaceId(), QString::fromStdString(newer.id));
}

TEST_F(AppStartupTest, StoredLastWorkspace_IsUsedUncheckedAndNothingIsCreated) {
    preferences.setString(kLastWorkspaceId, QStringLiteral("no-such-workspace"));
    preferences.clearWrites();
    start();
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(storedWorkspaces().empty());
    EXPECT_EQ(ActiveWorkspaceId::initialWorkspaceId(), QStringLiteral("no-such-workspace"));
    EXPECT_FALSE(preferences.writes().contains(kLastWorkspaceId));
}

TEST_F(AppStartupTest, SavedSpanishOnAnEnglishSystem_StartsInSpanish) {
    preferences.setString(QStringLiteral("language"), QStringLiteral("es"));
    start(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(VantiroApp::languageCode(app->locale()), QStringLiteral("es"));
    EXPECT_EQ(AppLocalizations::current().languageCode(), QStringLiteral("es"));
    EXPECT_TRUE(app->hasQtTranslations()) << "Qt's own Spanish texts are installed with the product";
}

TEST_F(AppStartupTest, DatabaseCannotBeOpened_ReportsAndStopsBeforeAnyScreen) {
    // The database lies in the parent of the support directory; make that parent a plain file.
    QFile blocker(directory() + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    test_support::MessageCapture capture;
    window = std::make_unique<QMainWindow>();
    app = AppStartup::run(*window, scope, preferences, blocker.fileName() + QStringLiteral("/support"));
    EXPECT_EQ(app, nullptr);
    EXPECT_EQ(window->centralWidget(), nullptr);
    EXPECT_FALSE(AppContext::isInitialized());
    EXPECT_FALSE(preferences.contains(kLastWorkspaceId));
    ASSERT_FALSE(capture.messages().isEmpty());
    EXPECT_TRUE(capture.messages().front().startsWith(QStringLiteral("Unhandled error: ")));
}

} // namespace
} // namespace vantiro
