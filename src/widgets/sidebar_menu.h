#pragma once

#include "widgets/sidebar_model.h"

#include <QString>

#include <vector>

namespace vantiro {

// What a sidebar row's menu offers, by the kind of row: the one place that decides the entries, their
// order and texts. The sidebar builds the menu from these and carries out the chosen action.
namespace sidebar_menu {

enum class Action {
    NewRequest,
    NewRequestFromCurl,
    NewFolder,
    CopyAsCurl,
    CopyAsCurlResolved,
    Run,
    Settings,
    Rename,
    Delete
};

struct Entry {
    Action action;
    QString value; // the QAction's data, stable for tests and scripts
    QString text;
    QString iconName; // empty: no icon
};

[[nodiscard]] std::vector<Entry> entriesFor(SidebarModel::RowKind kind);
// "collectionMenu", "folderMenu" or "requestMenu".
[[nodiscard]] QString objectNameFor(SidebarModel::RowKind kind);

} // namespace sidebar_menu
} // namespace vantiro
