/*
 * Maps the kind of a sidebar row to the ordered entries of its menu and to the menu's object name.
 * Both functions keep no state: entries are built anew on each call from the current localized
 * texts, so a menu should be asked for when it is opened, not kept across a change of language.
 */
#include "widgets/sidebar_menu.h"

#include "core/i18n/app_localizations.h"
#include "core/i18n/runner_texts.h"
#include "core/i18n/tool_texts.h"

namespace vantiro::sidebar_menu {

std::vector<Entry> entriesFor(SidebarModel::RowKind kind) {
    const AppLocalizations& texts = AppLocalizations::current();
    const ToolTexts& tools = ToolTexts::current();
    // These four entries are used by more than one kind of row, so their value, text and icon are
    // the same wherever they appear.
    const Entry rename{Action::Rename, QStringLiteral("rename"), texts.rename(), QString()};
    const Entry remove{Action::Delete, QStringLiteral("delete"), texts.deleteAction(), QString()};
    const Entry settings{Action::Settings, QStringLiteral("settings"), texts.settings(), QStringLiteral("gear")};
    const Entry run{Action::Run, QStringLiteral("run"), RunnerTexts::current().run, QStringLiteral("play")};
    switch (kind) {
    case SidebarModel::RowKind::Collection:
        // Same as a folder's list apart from the extra entry that makes a request from curl.
        return {{Action::NewRequest, QStringLiteral("add_request"), texts.newRequest(), QStringLiteral("plus")},
                {Action::NewRequestFromCurl, QStringLiteral("add_request_from_curl"), tools.newRequestFromCurl,
                 QString()},
                {Action::NewFolder, QStringLiteral("add_folder"), texts.newFolder(), QStringLiteral("folder")},
                run,
                settings,
                rename,
                remove};
    case SidebarModel::RowKind::Folder:
        return {{Action::NewRequest, QStringLiteral("add_request"), texts.newRequest(), QStringLiteral("plus")},
                {Action::NewFolder, QStringLiteral("add_folder"), texts.newFolder(), QStringLiteral("folder")},
                run,
                settings,
                rename,
                remove};
    // A request holds no other rows, so nothing that adds, runs or configures is offered.
    case SidebarModel::RowKind::Request:
        return {{Action::CopyAsCurl, QStringLiteral("copy_curl"), tools.copyAsCurl, QString()},
                {Action::CopyAsCurlResolved, QStringLiteral("copy_curl_resolved"), tools.copyAsCurlResolved, QString()},
                rename,
                remove};
    case SidebarModel::RowKind::NoRequests:
        // The placeholder row has no menu: the result is an empty list, which callers must expect.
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
    // The placeholder row also ends up here, although entriesFor() gives it no entries.
    default:
        return QStringLiteral("requestMenu");
    }
}

} // namespace vantiro::sidebar_menu
