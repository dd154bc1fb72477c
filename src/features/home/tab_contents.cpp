/*
 * Keeps a map from tab id to page widget and matches it to the tab list on each setTabs() call:
 * pages of closed tabs are disposed, missing ones are created, and then one page is shown. Pages
 * whose id is still listed are left untouched, which preserves their state. The placeholder and
 * the blank page live outside the map, so they survive clear() and there is something to show
 * without an active tab. Every removal from the map goes through disposePage(), which settles
 * pending work before the widget is deleted.
 */
#include "features/home/tab_contents.h"

#include "features/environments/environment_editor_screen.h"
#include "features/home/empty_editor_placeholder.h"
#include "features/request_editor/request_editor_screen.h"
#include "features/runner/runner_screen.h"
#include "features/scope_settings/scope_settings_screen.h"
#include "features/settings/settings_screen.h"

#include <set>

namespace vantiro {

TabContents::TabContents(ProviderScope& scope, QWidget* parent) : QStackedWidget(parent), m_scope(scope) {
    setObjectName(QStringLiteral("tabContentStackedWidget"));
    m_emptyPlaceholder = new EmptyEditorPlaceholder(this);
    m_emptyPlaceholder->setObjectName(QStringLiteral("emptyEditorPlaceholder"));
    addWidget(m_emptyPlaceholder);
    m_noActiveTabPage = new QWidget(this);
    m_noActiveTabPage->setObjectName(QStringLiteral("noActiveTabPage"));
    addWidget(m_noActiveTabPage);
    setCurrentWidget(m_emptyPlaceholder);
}

TabContents::~TabContents() {
    // Pages go before the scope their editors watch; each stores its pending edits on the way.
    clear();
}

void TabContents::setTabs(const QString& workspaceId, const std::vector<TabData>& tabs, int activeIndex) {
    if (workspaceId != m_workspaceId) {
        // The order matters: clear() also empties the stored id, and createPage() below reads the
        // new one.
        clear();
        m_workspaceId = workspaceId;
    }
    std::set<QString> open;
    for (const TabData& tab : tabs) {
        open.insert(tab.id);
    }
    // With pages for a and b and tabs b and c, this loop disposes a, the next creates c, and b
    // stays as it is.
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (open.count(it->first) == 0) {
            disposePage(it->second);
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    for (const TabData& tab : tabs) {
        // The lookup also means that two tabs with the same id would share one page.
        if (m_pages.count(tab.id) == 0) {
            QWidget* page = createPage(tab);
            addWidget(page);
            m_pages.emplace(tab.id, page);
        }
    }

    if (tabs.empty()) {
        setCurrentWidget(m_emptyPlaceholder);
    } else if (activeIndex >= 0 && activeIndex < static_cast<int>(tabs.size())) {
        // The lookup cannot miss, since the loop above has given every listed tab an entry.
        setCurrentWidget(m_pages.at(tabs[static_cast<size_t>(activeIndex)].id));
    } else {
        setCurrentWidget(m_noActiveTabPage);
    }
}

void TabContents::clear() {
    for (auto& [id, page] : m_pages) {
        disposePage(page);
    }
    m_pages.clear();
    m_workspaceId.clear();
    setCurrentWidget(m_emptyPlaceholder);
}

QWidget* TabContents::pageFor(const QString& tabId) const {
    const auto it = m_pages.find(tabId);
    return it == m_pages.end() ? nullptr : it->second;
}

QWidget* TabContents::createPage(const TabData& tab) {
    QWidget* page = nullptr;
    switch (tab.type) {
    case TabType::Request:
        // A request tab without a request id gets a placeholder of its own, separate from the
        // permanent one, because disposePage() will delete it.
        if (tab.requestId) {
            page = new RequestEditorScreen(m_scope, m_workspaceId, *tab.requestId, this);
        } else {
            page = new EmptyEditorPlaceholder(this);
            page->setObjectName(QStringLiteral("emptyEditorPlaceholder"));
        }
        break;
    case TabType::Environments:
        // Takes the workspace from the tab itself, unlike the request, scope and runner pages,
        // which use the stored id.
        page = new EnvironmentEditorScreen(m_scope, tab.workspaceId, this);
        page->setObjectName(QStringLiteral("environmentsTabContent"));
        break;
    case TabType::Settings:
        page = new SettingsScreen(m_scope, this);
        page->setObjectName(QStringLiteral("settingsTabContent"));
        break;
    case TabType::FolderSettings:
    case TabType::CollectionSettings:
        // Folder and collection share one screen and differ only in the kind passed. A missing
        // scope id is handed on as an empty string.
        page = new ScopeSettingsScreen(m_scope, m_workspaceId,
                                       tab.type == TabType::FolderSettings ? ScopeSettingsScreen::Kind::folder
                                                                           : ScopeSettingsScreen::Kind::collection,
                                       tab.scopeId.value_or(QString()), this);
        break;
    case TabType::FolderRunner:
    case TabType::CollectionRunner:
        page = new RunnerScreen(m_scope, m_workspaceId,
                                tab.type == TabType::FolderRunner ? RunnerScreen::Scope::folder
                                                                  : RunnerScreen::Scope::collection,
                                tab.scopeId.value_or(QString()), this);
        break;
    }
    return page;
}

void TabContents::disposePage(QWidget* page) {
    // The edits are stored now, so an editor opened next for the same request reads them; the widget itself
    // goes once the event that closed its tab has been handled.
    if (auto* editor = qobject_cast<RequestEditorScreen*>(page)) {
        editor->savePendingChanges();
    } else if (auto* settings = qobject_cast<ScopeSettingsScreen*>(page)) {
        settings->savePendingChanges();
    } else if (auto* runner = qobject_cast<RunnerScreen*>(page)) {
        // The run stops now rather than when the page is finally deleted.
        runner->stop(RunnerScreen::StopMode::cancelInFlight);
    }
    // Removal from the stack does not delete the page or change its parent, so it is still owned
    // by this widget until the deferred deletion runs.
    removeWidget(page);
    page->hide();
    page->deleteLater();
}

} // namespace vantiro
