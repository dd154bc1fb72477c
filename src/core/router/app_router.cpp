/*
 * Keeps a fixed table of pages keyed by path and builds the starting one: create() fills the
 * table, find() looks a path up by exact comparison, and buildInitialPage() runs the builder
 * stored with the match.
 */
#include "core/router/app_router.h"

#include "features/home/main_screen.h"

#include <stdexcept>

namespace vantiro {

AppRouter::AppRouter(std::vector<Route> routes, QString initialLocation)
    : m_routes(std::move(routes)), m_initialLocation(std::move(initialLocation)) {}

AppRouter AppRouter::create() {
    std::vector<Route> routes;
    routes.push_back(Route{QStringLiteral("/"), QStringLiteral("home"), [](ProviderScope& scope, QWidget* parent) {
                               return static_cast<QWidget*>(new MainScreen(scope, parent));
                           }});
    return AppRouter(std::move(routes), QStringLiteral("/"));
}

// The pointer refers into m_routes, so it must not be kept longer than this router.
const AppRouter::Route* AppRouter::find(const QString& path) const {
    for (const Route& route : m_routes) {
        if (route.path == path) {
            return &route;
        }
    }
    return nullptr;
}

QWidget* AppRouter::buildInitialPage(ProviderScope& scope, QWidget* parent) const {
    const Route* route = find(m_initialLocation);
    if (route == nullptr) {
        throw std::logic_error("No route for the initial location");
    }
    return route->build(scope, parent);
}

} // namespace vantiro
