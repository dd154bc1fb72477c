#pragma once

#include <QLocale>
#include <QString>

#include <memory>

class QMainWindow;
class QWidget;

namespace vantiro {

class Preferences;
class ProviderScope;
class VantiroApp;

/// Brings the application up in the main window, in order: the application context (database, repositories,
/// services), the preferences, the saved language, the workspace to show, the restored window geometry, the
/// window-state listener, the initial workspace, the router, the locale and the application object.
class AppStartup final {
public:
    AppStartup() = delete;

    /// Runs start-up. When a step fails (the database cannot be opened or migrated, for instance), the error is
    /// reported like any unhandled error, the later steps do not run and nullptr is returned; the window then
    /// shows a StartupFailureView (what failed, the database file's path, whether the file was left unchanged,
    /// Quit and Open Folder), and the program goes on until it is closed.
    [[nodiscard]] static std::unique_ptr<VantiroApp> run(QMainWindow& window, ProviderScope& scope,
                                                         Preferences& preferences, const QString& applicationSupportDir,
                                                         const QLocale& systemLocale = QLocale::system());

    /// The platform's application-support directory of this application; the database lies in its parent.
    [[nodiscard]] static QString defaultApplicationSupportDir();

    /// The stored "last_workspace_id" when that workspace exists; otherwise (no id, or the id of a workspace that
    /// is gone) the newest workspace, or a new unnamed workspace when there is none, which is then recorded.
    [[nodiscard]] static QString chooseWorkspace(Preferences& preferences);

    /// Applies the stored place and size only when all four are stored, then maximises the window when it was
    /// maximised, so that un-maximising returns to the stored normal geometry.
    static void restoreWindowState(const Preferences& preferences, QWidget& window);
};

} // namespace vantiro
