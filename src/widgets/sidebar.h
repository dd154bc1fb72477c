#pragma once

#include "providers/collection_list.h"
#include "providers/request_list.h"
#include "providers/subscription.h"
#include "providers/version_list.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <set>
#include <unordered_map>

class QKeyEvent;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class QTreeView;

namespace vantiro {

class AppTheme;
class CurlRequestActions;

class ProviderScope;
class SidebarDelegate;
class SidebarModel;

// The left-hand panel of the main window: the workspace's collections, each expandable into its
// requests with their method badges. It is a tree view over SidebarModel fed by the state holders;
// only expanded collections watch their request lists and only rows near the viewport watch their
// versions, so a collection of thousands of requests opens without loading thousands of holders.
class Sidebar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Sidebar)

public:
    explicit Sidebar(ProviderScope& scope, QWidget* parent = nullptr);
    ~Sidebar() override;

    void setWorkspaceId(const QString& workspaceId);
    [[nodiscard]] const QString& workspaceId() const { return m_workspaceId; }
    // The request of the active tab, drawn selected.
    void setSelectedRequestId(const std::optional<QString>& requestId);

    [[nodiscard]] bool isExpanded(const QString& collectionId) const { return m_expanded.contains(collectionId); }
    // Same as a tap on the collection's row.
    void toggleCollection(const QString& collectionId);
    [[nodiscard]] QTreeView* treeView() const { return m_tree; }
    [[nodiscard]] SidebarModel* model() const { return m_model; }
    // Request rows whose versions are watched right now (those on or near the screen).
    [[nodiscard]] int watchedVersionCount() const { return static_cast<int>(m_versions.size()); }
    // The collection a shown request belongs to, else the current row's collection, else the first one.
    [[nodiscard]] std::optional<QString> currentCollectionId(const std::optional<QString>& requestId) const;
    void openNewRequestDialog(const QString& collectionId);
    [[nodiscard]] CurlRequestActions* curlActions() const { return m_curlActions; }

signals:
    void createCollectionRequested();
    void requestSelected(const QString& requestId, const QString& requestName);
    void collectionSelected(const QString& collectionId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildLoadingPage();
    void buildErrorPage();
    void buildEmptyPage();
    void buildListPage();
    void applyTheme();

    void refreshCollections();
    void refreshRequests(const QString& collectionId);
    void refreshMethod(const QString& requestId);
    void reapplyExpansion();
    void scheduleVisibleUpdate();
    void updateWatchedVersions();

    bool handleKey(QKeyEvent* event);
    void tapRow(const QModelIndex& index);
    void openRowMenu(const QModelIndex& index, const QPoint& globalPosition);
    void openRenameCollectionDialog(const QString& collectionId);
    void openDeleteCollectionDialog(const QString& collectionId);
    void openRenameRequestDialog(const QString& collectionId, const QString& requestId);
    void openDeleteRequestDialog(const QString& collectionId, const QString& requestId);
    // Closes the open tabs of requests just deleted; their pending edits are dropped.
    void closeDeletedRequestTabs(const std::set<QString>& requestIds);

    [[nodiscard]] std::optional<Collection> findCollection(const QString& collectionId) const;
    [[nodiscard]] std::optional<HttpRequest> findRequest(const QString& collectionId, const QString& requestId) const;

    ProviderScope& m_scope;
    CurlRequestActions* m_curlActions = nullptr;
    QString m_workspaceId;
    std::optional<QString> m_selectedRequestId;

    Subscription<CollectionList> m_collections;
    std::unordered_map<QString, Subscription<RequestList>> m_requestLists;
    std::unordered_map<QString, Subscription<VersionList>> m_versions;
    QSet<QString> m_expanded;
    QTimer m_visibleTimer;

    QStackedWidget* m_pages = nullptr;
    QWidget* m_loadingPage = nullptr;
    QLabel* m_errorLabel = nullptr;
    QWidget* m_emptyPage = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_emptyText = nullptr;
    QWidget* m_listPage = nullptr;
    QLabel* m_headerLabel = nullptr;
    QToolButton* m_addCollectionButton = nullptr;
    QTreeView* m_tree = nullptr;
    SidebarModel* m_model = nullptr;
    SidebarDelegate* m_delegate = nullptr;
    QPersistentModelIndex m_pressedIndex;
    const AppTheme* m_appliedTheme = nullptr;
};

} // namespace vantiro
