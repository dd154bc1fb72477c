#include "widgets/sidebar_menu.h"

#include "core/i18n/app_localizations.h"

namespace vantiro::sidebar_menu {

std::vector<Entry> entriesFor(SidebarModel::RowKind kind) {
    const AppLocalizations& texts = AppLocalizations::current();
    const Entry rename{Action::Rename, QStringLiteral("rename"), texts.rename(), QString()};
    const Entry remove{Action::Delete, QStringLiteral("delete"), texts.deleteAction(), QString()};
    switch (kind) {
    case SidebarModel::RowKind::Collection:
    case SidebarModel::RowKind::Folder:
        return {{Action::NewRequest, QStringLiteral("add_request"), texts.newRequest(), QStringLiteral("plus")},
                {Action::NewFolder, QStringLiteral("add_folder"), texts.newFolder(), QStringLiteral("folder")},
                rename,
                remove};
    case SidebarModel::RowKind::Request:
        return {rename, remove};
    case SidebarModel::RowKind::NoRequests:
        break;
    }
    return {};
}

QString objectNameFor(SidebarModel::RowKind kind) {
    switch (kind) {
    case SidebarModel::RowKind::Collection:
        return QStringLiteral("collectionMenu");
    case SidebarModel::RowKind::Folder:
        return QStringLiteral("folderMenu");
    default:
        return QStringLiteral("requestMenu");
    }
}

} // namespace vantiro::sidebar_menu
