#include "app/app_startup.h"

#include "app/preference_keys.h"
#include "app/preferences.h"
#include "app/unhandled_error_handler.h"
#include "app/vantiro_app.h"
#include "app/window_state_listener.h"
#include "core/di/app_context.h"
#include "core/router/app_router.h"
#include "domain/repositories/workspace_repository.h"
#include "providers/active_workspace_id.h"
#include "providers/provider_scope.h"

#include <QFile>
#include <QMainWindow>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace vantiro {

namespace {

// Geometry is stored as real numbers; a value a window cannot take counts as missing.
std::optional<int> storedCoordinate(const Preferences& preferences, const QString& key) {
    const std::optional<double> value = preferences.getDouble(key);
    if (!value || !std::isfinite(*value) || std::abs(*value) > double(std::numeric_limits<int>::max() / 2)) {
        return std::nullopt;
    }
    return int(std::lround(*value));
}

} // namespace

std::unique_ptr<VantiroApp> AppStartup::run(QMainWindow& window, ProviderScope& scope, Preferences& preferences,
                                            const QString& applicationSupportDir, const QLocale& systemLocale) {
    try {
        AppContext::initialize(QFile::encodeName(applicationSupportDir).toStdString());
        scope.provide<Preferences>(preferences);
        const std::optional<QString> language = preferences.getString(PreferenceKeys::kLanguage);
        const QString workspaceId = chooseWorkspace(preferences);
        restoreWindowState(preferences, window);
        // Registered only after the restore, so restoring writes nothing back.
        new WindowStateListener(window, preferences);
        ActiveWorkspaceId::setInitialWorkspaceId(workspaceId);
        const AppRouter router = AppRouter::create();
        std::optional<QLocale> locale;
        if (language) {
            locale = QLocale(*language);
        }
        return std::make_unique<VantiroApp>(window, scope, router, locale, systemLocale);
    } catch (...) {
        UnhandledErrorHandler::report(std::current_exception());
        return nullptr;
    }
}

QString AppStartup::defaultApplicationSupportDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString AppStartup::chooseWorkspace(Preferences& preferences) {
    if (const std::optional<QString> stored = preferences.getString(PreferenceKeys::kLastWorkspaceId)) {
        return *stored;
    }
    WorkspaceRepository& repository = AppContext::instance().workspaceRepository();
    const std::vector<Workspace> workspaces = repository.getAll();
    QString chosen;
    if (!workspaces.empty()) {
        chosen = QString::fromStdString(workspaces.front().id);
    } else {
        const Workspace workspace = Workspace::createDefault();
        repository.save(workspace);
        chosen = QString::fromStdString(workspace.id);
    }
    preferences.setString(PreferenceKeys::kLastWorkspaceId, chosen);
    return chosen;
}

void AppStartup::restoreWindowState(const Preferences& preferences, QWidget& window) {
    if (preferences.getBool(PreferenceKeys::kWindowMaximized).value_or(false)) {
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
        return;
    }
    const auto x = storedCoordinate(preferences, PreferenceKeys::kWindowX);
    const auto y = storedCoordinate(preferences, PreferenceKeys::kWindowY);
    const auto width = storedCoordinate(preferences, PreferenceKeys::kWindowWidth);
    const auto height = storedCoordinate(preferences, PreferenceKeys::kWindowHeight);
    if (!x || !y || !width || !height) {
        return;
    }
    window.move(*x, *y);
    window.resize(*width, *height);
}

} // namespace vantiro
