#pragma once

#include "providers/active_environment.h"
#include "providers/active_network_settings.h"
#include "providers/active_workspace_id.h"
#include "providers/environment_list.h"
#include "providers/subscription.h"
#include "providers/workspace_list.h"
#include "providers/workspace_tabs.h"

#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

#include <optional>

class QStackedWidget;
class QToolButton;

namespace vantiro {

class AppTheme;

class ProviderScope;
class ResponsePanelDock;
class SelectorButton;
class SelectorMenu;
class Sidebar;
class SidebarDivider;
class TabContents;
class TabStrip;

// The application's one page: the top bar with the workspace and environment selectors, the
// collection sidebar with its resize divider, and the work area with the tab strip and the content
// of the active tab. It owns no data: everything it shows comes from the state holders, and every
// user action is handed to them.
class MainScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainScreen)

public:
    static constexpr int kInitialSidebarWidth = 280;
    static constexpr int kMinSidebarWidth = 200;
    static constexpr int kMaxSidebarWidth = 400;

    explicit MainScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~MainScreen() override;

    [[nodiscard]] int sidebarWidth() const { return m_sidebarWidth; }
    [[nodiscard]] ResponsePanelDock* responsePanelDock() const { return m_responseDock; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildTopBar();
    void buildBody();
    void addKeyboardShortcuts();
    void applyTheme();

    [[nodiscard]] std::optional<QString> activeWorkspaceId() const;
    [[nodiscard]] std::optional<Workspace> activeWorkspace() const;

    void onActiveWorkspaceChanged();
    void refreshWorkspaceSelector();
    void refreshEnvironmentSelector();
    void refreshTabs();
    void resizeSidebar(int deltaX);

    void openWorkspaceMenu();
    void openWorkspaceActionsMenu();
    void openEnvironmentMenu();
    void chooseWorkspace(const QString& value);
    void chooseEnvironment(const QString& value);

    void createWorkspace();
    void renameActiveWorkspace();
    // The active workspace's cookie jar.
    void openCookies();
    // Every send of the active workspace.
    void openHistory();
    void deleteActiveWorkspace();
    void afterWorkspaceDeleted(const QString& deletedId);
    void createCollection();
    void openSettingsTab();
    void openImportDialog();
    void openRequestTab(const QString& requestId, const QString& name);

    ProviderScope& m_scope;
    int m_sidebarWidth = kInitialSidebarWidth;

    Subscription<ActiveWorkspaceId> m_activeId;
    // Keeps the active workspace's network settings on the HTTP service for as long as the window lives.
    Subscription<ActiveNetworkSettings> m_networkSettings;
    Subscription<WorkspaceList> m_workspaces;
    Subscription<WorkspaceTabs> m_tabs;
    // Holders of the active workspace; watched anew when it changes.
    QString m_watchedWorkspaceId;
    Subscription<EnvironmentList> m_environments;
    Subscription<ActiveEnvironment> m_activeEnvironment;

    QWidget* m_topBar = nullptr;
    SelectorButton* m_workspaceButton = nullptr;
    QToolButton* m_workspaceActionsButton = nullptr;
    SelectorButton* m_environmentButton = nullptr;
    QToolButton* m_importButton = nullptr;
    QToolButton* m_settingsButton = nullptr;
    QPointer<SelectorMenu> m_openMenu;

    QStackedWidget* m_body = nullptr;
    QWidget* m_progressPage = nullptr;
    QWidget* m_workspacePage = nullptr;
    Sidebar* m_sidebar = nullptr;
    SidebarDivider* m_divider = nullptr;
    TabStrip* m_tabStrip = nullptr;
    TabContents* m_tabContents = nullptr;
    const AppTheme* m_appliedTheme = nullptr;
    ResponsePanelDock* m_responseDock = nullptr;
};

} // namespace vantiro
