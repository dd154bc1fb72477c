#pragma once

#include "providers/tab_data.h"

#include <optional>
#include <vector>

namespace vantiro {

/// The open tabs of one workspace, left to right, and the position of the active one. The active index is
/// stored as given and may lie outside the list; readers check it.
struct WorkspaceTabState {
    std::vector<TabData> tabs;
    int activeTabIndex = 0;

    [[nodiscard]] WorkspaceTabState copyWith(std::optional<std::vector<TabData>> newTabs,
                                             std::optional<int> newActiveTabIndex = std::nullopt) const {
        WorkspaceTabState copy = *this;
        if (newTabs) {
            copy.tabs = std::move(*newTabs);
        }
        if (newActiveTabIndex) {
            copy.activeTabIndex = *newActiveTabIndex;
        }
        return copy;
    }

    friend bool operator==(const WorkspaceTabState&, const WorkspaceTabState&) = default;
};

} // namespace vantiro
