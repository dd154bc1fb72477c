#pragma once

#include "providers/provider.h"
#include "providers/value_holder.h"
#include "providers/workspace_tab_state.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vantiro {

/// The open tabs of every workspace, in memory only. Each change replaces the whole map (other workspaces'
/// entries untouched) and notifies the watchers. A workspace holds at most one tab per request, one
/// environments tab and one settings tab.
class WorkspaceTabs final : public ValueHolder<std::map<QString, WorkspaceTabState>> {
public:
    WorkspaceTabs();

    /// The workspace's tabs; empty when it has none.
    [[nodiscard]] std::vector<TabData> tabsFor(const QString& workspaceId) const;
    /// The workspace's active index; 0 when it has no entry.
    [[nodiscard]] int activeTabIndexFor(const QString& workspaceId) const;
    /// The tab at the active index; nothing without tabs or when the index lies outside the list.
    [[nodiscard]] std::optional<TabData> activeTabFor(const QString& workspaceId) const;

    /// Activates the request's tab, or appends a new one and activates it. An existing tab keeps its title.
    void openRequestTab(const QString& workspaceId, const QString& requestId, const QString& title);
    void openEnvironmentsTab(const QString& workspaceId, const QString& title);
    void openSettingsTab(const QString& workspaceId, const QString& title);
    /// Activates the settings tab of the folder (or collection), or appends a new one and activates it.
    void openFolderSettingsTab(const QString& workspaceId, const QString& folderId, const QString& title);
    void openCollectionSettingsTab(const QString& workspaceId, const QString& collectionId, const QString& title);
    /// Activates the runner tab of the folder (or collection), or appends a new one and activates it.
    void openFolderRunnerTab(const QString& workspaceId, const QString& folderId, const QString& title);
    void openCollectionRunnerTab(const QString& workspaceId, const QString& collectionId, const QString& title);
    /// Gives the settings and runner tabs of this folder or collection a new title (after a rename), in every
    /// workspace.
    void retitleScopeTabs(const QString& scopeId, const QString& title);
    /// Stores the index as given, without checking it.
    void setActiveTab(const QString& workspaceId, int index);
    /// Removes the tab at `index` (an index outside the list changes nothing). The tab that was active stays
    /// active; closing the active tab activates its right-hand neighbour, or the last tab.
    void closeTab(const QString& workspaceId, int index);
    /// Closes the tab of every one of these requests, in every workspace, as closeTab does one at a time (the active
    /// tab stays active when it is not among them). Call it once the requests are deleted, whether one alone or
    /// with their folder or collection: each closing editor then finds its request gone and stores nothing.
    void closeRequestTabs(const std::set<QString>& requestIds);
    /// Closes the settings and runner tabs of these folders and collections, in every workspace, as closeRequestTabs
    /// does.
    void closeScopeTabs(const std::set<QString>& scopeIds);
    /// Gives every tab with this id the response; notifies even when no tab has the id.
    void updateTabResponse(const QString& workspaceId, const QString& tabId, SharedHttpResponse response);

private:
    void updateWorkspace(const QString& workspaceId,
                         const std::function<std::optional<WorkspaceTabState>(const WorkspaceTabState&)>& update);
    void openSingletonTab(const QString& workspaceId, TabType type, const QString& id, const QString& title);
    void openScopeTab(const QString& workspaceId, TabType type, const QString& scopeId, const QString& title);
    void closeTabsWhere(const std::function<bool(const TabData&)>& closes);
};

extern const Provider<WorkspaceTabs> workspaceTabsProvider;

} // namespace vantiro
