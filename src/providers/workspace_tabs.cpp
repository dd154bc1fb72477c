/*
 * Keeps a map from workspace id to its tabs and active index, and changes it by copying, editing
 * and storing the copy through setState. Changes to one workspace go through updateWorkspace,
 * which hands the current state to a callback and stores what it returns. Retitling, and closing
 * tabs by request or scope, walk the whole map instead and store it at most once, so watchers hear
 * one change however many tabs were touched. The open methods share one pattern: look for a
 * matching tab, activate it if found, otherwise append a new one and activate that.
 */
#include "providers/workspace_tabs.h"

#include <algorithm>

namespace vantiro {

const Provider<WorkspaceTabs> workspaceTabsProvider{[](ProviderScope&) { return std::make_unique<WorkspaceTabs>(); }};

// The map starts empty; a workspace gets its entry with the first change stored for it.
WorkspaceTabs::WorkspaceTabs() : ValueHolder({}) {}

// Returns a copy, so the caller's list does not follow later changes.
std::vector<TabData> WorkspaceTabs::tabsFor(const QString& workspaceId) const {
    const auto it = state().find(workspaceId);
    return it == state().end() ? std::vector<TabData>{} : it->second.tabs;
}

int WorkspaceTabs::activeTabIndexFor(const QString& workspaceId) const {
    const auto it = state().find(workspaceId);
    return it == state().end() ? 0 : it->second.activeTabIndex;
}

std::optional<TabData> WorkspaceTabs::activeTabFor(const QString& workspaceId) const {
    const auto it = state().find(workspaceId);
    if (it == state().end()) {
        return std::nullopt;
    }
    const WorkspaceTabState& tabs = it->second;
    // setActiveTab stores indexes unchecked, so the range is tested here before the list is read:
    // with three tabs, index 3 or -1 yields nothing.
    if (tabs.activeTabIndex < 0 || tabs.activeTabIndex >= int(tabs.tabs.size())) {
        return std::nullopt;
    }
    return tabs.tabs[std::size_t(tabs.activeTabIndex)];
}

// Runs the callback on a copy of the workspace's state and stores its answer. An empty answer
// means no change: nothing is stored and no watcher is notified. The callback must return the
// complete new state, because it replaces the old entry as a whole.
void WorkspaceTabs::updateWorkspace(
    const QString& workspaceId,
    const std::function<std::optional<WorkspaceTabState>(const WorkspaceTabState&)>& update) {
    const auto it = state().find(workspaceId);
    // A workspace without an entry is treated as having no tabs and active index 0, so callbacks
    // need no special case for it.
    const WorkspaceTabState current = it == state().end() ? WorkspaceTabState{} : it->second;
    std::optional<WorkspaceTabState> next = update(current);
    if (!next) {
        return;
    }
    auto map = state();
    map[workspaceId] = std::move(*next);
    setState(std::move(map));
}

void WorkspaceTabs::openRequestTab(const QString& workspaceId, const QString& requestId, const QString& title) {
    updateWorkspace(workspaceId, [&](const WorkspaceTabState& current) -> std::optional<WorkspaceTabState> {
        // Both type and request id must match. An existing tab is only activated; the title passed
        // in is then ignored.
        const auto found = std::find_if(current.tabs.begin(), current.tabs.end(), [&](const TabData& tab) {
            return tab.type == TabType::Request && tab.requestId == requestId;
        });
        if (found != current.tabs.end()) {
            return current.copyWith(std::nullopt, int(found - current.tabs.begin()));
        }
        std::vector<TabData> tabs = current.tabs;
        // The tab id is derived from the request id, so request "42" gets "request_42";
        // updateTabResponse finds tabs by this id.
        tabs.push_back(TabData{QStringLiteral("request_") + requestId, TabType::Request, requestId, title, workspaceId,
                               nullptr, std::nullopt});
        // The new tab is last, so its index is one less than the new size: the third tab gets
        // index 2.
        const int active = int(tabs.size()) - 1;
        return current.copyWith(std::move(tabs), active);
    });
}

// The search goes by type alone, which is what limits a workspace to one tab of that type; the id
// is used just for a newly appended tab.
void WorkspaceTabs::openSingletonTab(const QString& workspaceId, TabType type, const QString& id,
                                     const QString& title) {
    updateWorkspace(workspaceId, [&](const WorkspaceTabState& current) -> std::optional<WorkspaceTabState> {
        const auto found = std::find_if(current.tabs.begin(), current.tabs.end(),
                                        [type](const TabData& tab) { return tab.type == type; });
        if (found != current.tabs.end()) {
            return current.copyWith(std::nullopt, int(found - current.tabs.begin()));
        }
        std::vector<TabData> tabs = current.tabs;
        tabs.push_back(TabData{id, type, std::nullopt, title, workspaceId, nullptr, std::nullopt});
        const int active = int(tabs.size()) - 1;
        return current.copyWith(std::move(tabs), active);
    });
}

void WorkspaceTabs::openEnvironmentsTab(const QString& workspaceId, const QString& title) {
    openSingletonTab(workspaceId, TabType::Environments, QStringLiteral("environments"), title);
}

void WorkspaceTabs::openSettingsTab(const QString& workspaceId, const QString& title) {
    openSingletonTab(workspaceId, TabType::Settings, QStringLiteral("settings"), title);
}

void WorkspaceTabs::openFolderSettingsTab(const QString& workspaceId, const QString& folderId, const QString& title) {
    openScopeTab(workspaceId, TabType::FolderSettings, folderId, title);
}

void WorkspaceTabs::openCollectionSettingsTab(const QString& workspaceId, const QString& collectionId,
                                              const QString& title) {
    openScopeTab(workspaceId, TabType::CollectionSettings, collectionId, title);
}

void WorkspaceTabs::openFolderRunnerTab(const QString& workspaceId, const QString& folderId, const QString& title) {
    openScopeTab(workspaceId, TabType::FolderRunner, folderId, title);
}

void WorkspaceTabs::openCollectionRunnerTab(const QString& workspaceId, const QString& collectionId,
                                            const QString& title) {
    openScopeTab(workspaceId, TabType::CollectionRunner, collectionId, title);
}

// Matches on type and scope id together, so the settings tab and the runner tab of one folder can
// be open side by side. The four public methods for settings and runner tabs differ only in the
// type they pass.
void WorkspaceTabs::openScopeTab(const QString& workspaceId, TabType type, const QString& scopeId,
                                 const QString& title) {
    updateWorkspace(workspaceId, [&](const WorkspaceTabState& current) -> std::optional<WorkspaceTabState> {
        const auto found = std::find_if(current.tabs.begin(), current.tabs.end(), [&](const TabData& tab) {
            return tab.type == type && tab.scopeId == scopeId;
        });
        if (found != current.tabs.end()) {
            return current.copyWith(std::nullopt, int(found - current.tabs.begin()));
        }
        std::vector<TabData> tabs = current.tabs;
        // Collection settings keep this default. For scope "7" the ids are "collection_7",
        // "folder_7" and, for both runner types, "run_7".
        QString prefix = QStringLiteral("collection_");
        if (type == TabType::FolderSettings) {
            prefix = QStringLiteral("folder_");
        } else if (type == TabType::FolderRunner || type == TabType::CollectionRunner) {
            prefix = QStringLiteral("run_");
        }
        tabs.push_back(TabData{prefix + scopeId, type, std::nullopt, title, workspaceId, nullptr, scopeId});
        const int active = int(tabs.size()) - 1;
        return current.copyWith(std::move(tabs), active);
    });
}

void WorkspaceTabs::retitleScopeTabs(const QString& scopeId, const QString& title) {
    auto map = state();
    bool changed = false;
    for (auto& [workspaceId, current] : map) {
        for (TabData& tab : current.tabs) {
            // Tabs without a scope id never match, since an empty optional differs from any
            // string. Comparing the title as well keeps a rename to the same text from notifying
            // watchers.
            if (tab.scopeId == scopeId && tab.title != title) {
                tab.title = title;
                changed = true;
            }
        }
    }
    if (changed) {
        setState(std::move(map));
    }
}

void WorkspaceTabs::setActiveTab(const QString& workspaceId, int index) {
    updateWorkspace(workspaceId, [index](const WorkspaceTabState& current) -> std::optional<WorkspaceTabState> {
        return current.copyWith(std::nullopt, index);
    });
}

void WorkspaceTabs::closeTab(const QString& workspaceId, int index) {
    updateWorkspace(workspaceId, [index](const WorkspaceTabState& current) -> std::optional<WorkspaceTabState> {
        // The callback returns nothing for a bad index, so updateWorkspace leaves the map alone.
        if (index < 0 || index >= int(current.tabs.size())) {
            return std::nullopt;
        }
        std::vector<TabData> tabs = current.tabs;
        tabs.erase(tabs.begin() + index);
        const int left = int(tabs.size());
        const int active = current.activeTabIndex;
        // The active index is corrected after the removal. With tabs A B C and C active (2),
        // closing A leaves two tabs, so 2 becomes 1, still C. With B active (1), closing A gives
        // 0, still B; closing B keeps 1, which is now C.
        int next = active;
        if (left == 0) {
            next = 0;
        } else if (active >= left) {
            next = left - 1;
        } else if (index < active) {
            next = active - 1;
        }
        return current.copyWith(std::move(tabs), next);
    });
}

void WorkspaceTabs::closeRequestTabs(const std::set<QString>& requestIds) {
    closeTabsWhere([&requestIds](const TabData& tab) {
        // The request id is optional, so it is tested before it is dereferenced.
        return tab.type == TabType::Request && tab.requestId && requestIds.count(*tab.requestId) > 0;
    });
}

void WorkspaceTabs::closeScopeTabs(const std::set<QString>& scopeIds) {
    closeTabsWhere([&scopeIds](const TabData& tab) { return tab.scopeId && scopeIds.count(*tab.scopeId) > 0; });
}

// Removes the matching tabs from every workspace in one pass and stores the map once at the end,
// or not at all when nothing matched. The predicate sees each tab once, in order from left to
// right.
void WorkspaceTabs::closeTabsWhere(const std::function<bool(const TabData&)>& deleted) {
    auto map = state();
    bool changed = false;
    for (auto& [workspaceId, current] : map) {
        std::vector<TabData> tabs;
        // Counts down once for each closed tab left of the old active one. With five tabs and 3
        // active, closing 1 and 3 gives 2, and the tab now at 2 is the old tab 4, the right-hand
        // neighbour.
        int next = current.activeTabIndex;
        for (int i = 0; i < int(current.tabs.size()); ++i) {
            // Compared against the old active index, not the running one, because i counts
            // positions in the old list.
            const TabData& tab = current.tabs[std::size_t(i)];
            if (!deleted(tab)) {
                tabs.push_back(tab);
            } else if (i < current.activeTabIndex) {
                --next;
            }
        }
        // Equal sizes mean nothing was closed here, so this workspace's entry keeps its index as
        // it was.
        if (tabs.size() == current.tabs.size()) {
            continue;
        }
        // A closed active tab hands over to its right-hand neighbour, which now sits at its index.
        const int left = int(tabs.size());
        if (left == 0) {
            next = 0;
        } else if (next >= left) {
            // Reached when the active tab and all tabs to its right were closed; the last
            // remaining tab takes over.
            next = left - 1;
        }
        current = current.copyWith(std::move(tabs), next);
        changed = true;
    }
    if (changed) {
        setState(std::move(map));
    }
}

void WorkspaceTabs::updateTabResponse(const QString& workspaceId, const QString& tabId, SharedHttpResponse response) {
    updateWorkspace(workspaceId, [&](const WorkspaceTabState& current) -> std::optional<WorkspaceTabState> {
        std::vector<TabData> tabs = current.tabs;
        for (TabData& tab : tabs) {
            if (tab.id == tabId) {
                // Works on a copied list, so the stored state stays untouched until
                // updateWorkspace replaces it.
                tab = tab.withResponse(response);
            }
        }
        // No index is passed, so the active tab stays as it was; a response arriving for a
        // background tab does not bring it forward.
        return current.copyWith(std::move(tabs));
    });
}

} // namespace vantiro
