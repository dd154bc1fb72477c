#include "app/app_startup.h"

#include "app/startup_failure_view.h"
#include "app/vantiro_app.h"
#include "app/window_state_listener.h"
#include "core/di/app_context.h"
#include "core/errors/unhandled_error_handler.h"
#include "core/i18n/app_localizations.h"
#include "core/preferences/preference_keys.h"
#include "core/preferences/preferences.h"
#include "core/router/app_router.h"
#include "data/database/database_manager.h"
#include "domain/repositories/workspace_repository.h"
#include "providers/active_workspace_id.h"
#include "providers/provider_scope.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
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

// Enough of a file's state to tell whether start-up changed it: whether it exists, its size and its last change.
struct FileStamp {
    bool exists{};
    qint64 size{};
    QDateTime modified;

    static FileStamp of(const QString& path) {
        const QFileInfo info(path);
        return info.exists() ? FileStamp{true, info.size(), info.lastModified()} : FileStamp{};
    }
    bool operator==(const FileStamp&) const = default;
};

QString databasePathFor(const QString& applicationSupportDir) {
    const DatabaseManager locator(QFile::encodeName(applicationSupportDir).toStdString());
    return QFile::decodeName(QByteArray::fromStdString(locator.getDatabasePath().string()));
}

// Start-up stopped before the application object existed, so nothing has chosen the interface language yet.
void useStoredLanguage(const Preferences& preferences, const QLocale& systemLocale) {
    std::optional<QLocale> saved;
    if (const std::optional<QString> language = preferences.getString(PreferenceKeys::kLanguage)) {
        saved = QLocale(*language);
    }
    AppLocalizations::setCurrentLanguage(VantiroApp::languageCode(VantiroApp::resolveLocale(saved, systemLocale)));
}

} // namespace

std::unique_ptr<VantiroApp> AppStartup::run(QMainWindow& window, ProviderScope& scope, Preferences& preferences,
                                            const QString& applicationSupportDir, const QLocale& systemLocale) {
    const QString databasePath = databasePathFor(applicationSupportDir);
    const FileStamp before = FileStamp::of(databasePath);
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
        const std::exception_ptr error = std::current_exception();
        UnhandledErrorHandler::report(error);
        // A blank window would leave the user guessing: say what failed, where the file is and that it is intact.
        useStoredLanguage(preferences, systemLocale);
        StartupFailureView::Failure failure{UnhandledErrorHandler::errorText(error), databasePath,
                                            before.exists && FileStamp::of(databasePath) == before};
        window.setWindowTitle(VantiroApp::title());
        window.setCentralWidget(new StartupFailureView(std::move(failure), &window));
        return nullptr;
    }
}

QString AppStartup::defaultApplicationSupportDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString AppStartup::chooseWorkspace(Preferences& preferences) {
    WorkspaceRepository& repository = AppContext::instance().workspaceRepository();
    // A stored id whose workspace is gone (deleted by another tool, a copied settings file, a restored database)
    // counts as no id: showing it would file everything created afterwards under a workspace nobody can reach.
    if (const std::optional<QString> stored = preferences.getString(PreferenceKeys::kLastWorkspaceId)) {
        if (repository.getById(stored->toStdString())) {
            return *stored;
        }
    }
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
    const auto x = storedCoordinate(preferences, PreferenceKeys::kWindowX);
    const auto y = storedCoordinate(preferences, PreferenceKeys::kWindowY);
    const auto width = storedCoordinate(preferences, PreferenceKeys::kWindowWidth);
    const auto height = storedCoordinate(preferences, PreferenceKeys::kWindowHeight);
    // The normal geometry goes first even when the window then starts maximised: it is what un-maximising
    // returns to, and the last place and size the user gave the window.
    if (x && y && width && height) {
        window.move(*x, *y);
        window.resize(*width, *height);
    }
    if (preferences.getBool(PreferenceKeys::kWindowMaximized).value_or(false)) {
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    }
}

} // namespace vantiro
