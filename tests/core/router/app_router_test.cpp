/*
 * Checks the route table and the page built for its start location. Building that page creates
 * widgets, so a QApplication must exist before these tests run.
 */
#include "core/preferences/in_memory_preferences.h"
#include "core/router/app_router.h"
#include "features/home/main_screen.h"
#include "providers/provider_scope.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace vantiro {
namespace {

TEST(AppRouterTest, HasOneHomeRouteAtTheRootAndStartsThere) {
    const AppRouter router = AppRouter::create();
    ASSERT_EQ(router.routes().size(), 1u);
    EXPECT_EQ(router.routes().front().path, QStringLiteral("/"));
    EXPECT_EQ(router.routes().front().name, QStringLiteral("home"));
    EXPECT_EQ(router.initialLocation(), QStringLiteral("/"));
    EXPECT_EQ(router.find(QStringLiteral("/settings")), nullptr);
}

// Locals are destroyed in reverse order, so the window deletes its child page while the scope and
// the preferences it was given still exist.
TEST(AppRouterTest, InitialPage_IsTheMainScreenAsAChildOfTheWindow) {
    InMemoryPreferences preferences;
    ProviderScope scope;
    scope.provide<Preferences>(preferences);
    QWidget window;
    QWidget* page = AppRouter::create().buildInitialPage(scope, &window);
    EXPECT_NE(qobject_cast<MainScreen*>(page), nullptr);
    EXPECT_EQ(page->parent(), &window);
}

} // namespace
} // namespace vantiro
