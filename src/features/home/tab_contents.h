#pragma once

#include "providers/tab_data.h"

#include <QStackedWidget>
#include <QString>

#include <map>
#include <vector>

namespace vantiro {

class ProviderScope;

// The work area under the tab strip: one page per open tab of the shown workspace, made when its tab opens and
// kept, with everything typed into it, while the tab stays open; only the active tab's page is shown. A page
// whose tab closes (or whose workspace is no longer shown) is disposed, which stores its pending edits first.
class TabContents final : public QStackedWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TabContents)

public:
    explicit TabContents(ProviderScope& scope, QWidget* parent = nullptr);
    ~TabContents() override;

    // Brings the pages in line with the workspace's tabs and shows the active one: the placeholder without
    // tabs, an empty page when the active index lies outside the list.
    void setTabs(const QString& workspaceId, const std::vector<TabData>& tabs, int activeIndex);
    // No workspace shown: every page is disposed.
    void clear();

    // The live page of a tab, or nullptr.
    [[nodiscard]] QWidget* pageFor(const QString& tabId) const;
    [[nodiscard]] int pageCount() const { return static_cast<int>(m_pages.size()); }

private:
    [[nodiscard]] QWidget* createPage(const TabData& tab);
    void disposePage(QWidget* page);

    ProviderScope& m_scope;
    QString m_workspaceId;
    std::map<QString, QWidget*> m_pages;
    QWidget* m_emptyPlaceholder = nullptr;
    QWidget* m_noActiveTabPage = nullptr;
};

} // namespace vantiro
