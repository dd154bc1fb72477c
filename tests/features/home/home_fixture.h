/*
 * Gives the home screen tests a running main screen and helpers to find and operate its widgets. A
 * test calls seed() first, which creates the database and the workspaces, and then start(), which
 * builds the scope and the screen on top of them. The lookups go by object name and return null
 * when nothing fits, so callers check the result before using it. Pop-ups appear with a delay,
 * which is why the waiting helpers poll for up to three seconds.
 */
#pragma once

#include "core/di/app_context.h"
#include "core/i18n/app_localizations.h"
#include "core/preferences/in_memory_preferences.h"
#include "domain/entities/workspace.h"
#include "domain/repositories/workspace_repository.h"
#include "features/home/main_screen.h"
#include "features/home/selector_button.h"
#include "features/home/selector_menu.h"
#include "providers/active_workspace_id.h"
#include "providers/provider_scope.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace vantiro {

// A main screen over a fresh database in a temporary directory, started as the application starts:
// with the given workspaces stored (oldest first) and the first of them active.
class HomeFixture : public testing::Test {
protected:
    // The screen was built on the scope, so it goes first. The initial workspace id and the
    // language are process-wide and would otherwise carry over into the next test.
    void TearDown() override {
        screen.reset();
        // Pop-ups and dialogs are released with deleteLater; let that happen before the scope goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scope.reset();
        AppContext::resetForTesting();
        ActiveWorkspaceId::setInitialWorkspaceId(std::nullopt);
        AppLocalizations::setCurrentLanguage(QStringLiteral("en"));
    }

    // Stores workspaces named `names`, each one second newer than the one before; returns them.
    std::vector<Workspace> seed(const std::vector<std::string>& names) {
        AppContext::resetForTesting();
        AppContext::initialize(std::filesystem::path(dir.path().toStdString()) / "support");
        std::vector<Workspace> stored;
        // The base lies an hour back, so adding a second per workspace gives a fixed order without
        // reaching into the future.
        const DateTime base = currentDateTime() - std::chrono::hours(1);
        for (size_t i = 0; i < names.size(); ++i) {
            // An empty name asks for the default workspace instead of a named one.
            Workspace workspace = names[i].empty() ? Workspace::createDefault() : Workspace::create(names[i]);
            workspace.createdAt = base + std::chrono::seconds(static_cast<int>(i));
            AppContext::instance().workspaceRepository().save(workspace);
            stored.push_back(workspace);
        }
        return stored;
    }

    void start(const std::optional<std::string>& activeId) {
        // Set before the scope and the screen exist, so that the active workspace is already known
        // when they are built. No id means starting without one.
        ActiveWorkspaceId::setInitialWorkspaceId(activeId ? std::optional<QString>(QString::fromStdString(*activeId))
                                                          : std::nullopt);
        scope = std::make_unique<ProviderScope>();
        scope->provide<Preferences>(preferences);
        screen = std::make_unique<MainScreen>(*scope);
        screen->resize(1100, 700);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }

    // Also finds hidden widgets; use findVisible where a closed pop-up of the same name may still
    // exist.
    template <typename T> T* find(const char* name) const { return screen->findChild<T*>(QString::fromUtf8(name)); }

    // The visible widget of that name, if any (closed pop-ups linger until deleted).
    template <typename T> T* findVisible(const char* name) const {
        for (T* candidate : screen->findChildren<T*>(QString::fromUtf8(name))) {
            if (candidate->isVisible()) {
                return candidate;
            }
        }
        return nullptr;
    }

    template <typename T> T* waitFor(const char* name) const {
        T* found = nullptr;
        // The lambda stores each lookup in `found`, so the widget that ended the wait is the one
        // returned. A timeout gives null.
        const bool appeared = QTest::qWaitFor([&] { return (found = findVisible<T>(name)) != nullptr; }, 3000);
        return appeared ? found : nullptr;
    }

    SelectorButton* workspaceButton() const { return find<SelectorButton>("workspaceSelectorButton"); }

    void waitForWorkspaceName(const QString& expected) {
        // A timeout is recorded as a failure but does not stop the test.
        EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceButton()->text() == expected; }, 3000))
            << "selector reads " << workspaceButton()->text().toStdString();
    }

    SelectorMenu* openMenu(QWidget* button, const char* menuName) {
        QTest::mouseClick(button, Qt::LeftButton);
        return waitFor<SelectorMenu>(menuName);
    }

    std::vector<Workspace> storedWorkspaces() const { return AppContext::instance().workspaceRepository().getAll(); }

    std::optional<QString> activeId() const { return scope->find(activeWorkspaceIdProvider)->state(); }

    // Declared ahead of the scope and the screen, the directory and the preferences are destroyed
    // after them.
    QTemporaryDir dir;
    InMemoryPreferences preferences;
    std::unique_ptr<ProviderScope> scope;
    std::unique_ptr<MainScreen> screen;
};

} // namespace vantiro
