#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace vantiro {

class ProviderScope;

/// The application's pages by path. There is one: "/" named "home", the main screen. Everything else (tabs,
/// dialogs, the environment editor, settings) opens inside the main screen.
class AppRouter final {
public:
    struct Route {
        QString path;
        QString name;
        std::function<QWidget*(ProviderScope& scope, QWidget* parent)> build;
    };

    [[nodiscard]] static AppRouter create();

    [[nodiscard]] const std::vector<Route>& routes() const { return m_routes; }
    [[nodiscard]] const QString& initialLocation() const { return m_initialLocation; }
    /// The route of a path, or nullptr.
    [[nodiscard]] const Route* find(const QString& path) const;
    /// Builds the page of the initial location as a child of `parent`.
    [[nodiscard]] QWidget* buildInitialPage(ProviderScope& scope, QWidget* parent) const;

private:
    AppRouter(std::vector<Route> routes, QString initialLocation);

    std::vector<Route> m_routes;
    QString m_initialLocation;
};

} // namespace vantiro
