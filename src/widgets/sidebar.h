#pragma once

#include "providers/collection_list.h"
#include "providers/folder_list.h"
#include "providers/request_list.h"
#include "providers/sidebar_reveal.h"
#include "providers/subscription.h"
#include "providers/version_list.h"
#include "providers/workspace_outline.h"
#include "widgets/sidebar_menu.h"
#include "widgets/sidebar_model.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <set>
#include <unordered_map>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QToolButton;
class QTreeView;

namespace vantiro {

class AppTheme;
class CurlRequestActions;

class ProviderScope;
class QuickOpenPopup;
class SidebarDelegate;

// The left-hand panel of the main window: the workspace's collections, each expandable into its
// folders and requests (with their method badges), a filter above them, and the folder operations of
// the rows' menus, keys and drag and drop. It is a tree view over SidebarModel fed by the state
// holders; only expanded collections watch their lists and only rows near the viewport watch their
// versions, so a collection of thousands of requests opens without loading thousands of holders.
// What is expanded is kept per workspace in the preferences.
class Sidebar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Sidebar)

public:
    explicit Sidebar(ProviderScope& scope, QWidget* parent = nullptr);
    ~Sidebar() override;

    void setWorkspaceId(const QString& workspaceId);
    [[nodiscard]] const QString& workspaceId() const { return m_workspaceId; }
    // The request of the active tab, drawn selected and revealed (its collection and folders opened).
    void setSelectedRequestId(const std::optional<QString>& requestId);

    // Collections and folders, by id.
    [[nodiscard]] bool isExpanded(const QString& id) const { return m_model->isExpanded(id); }
    void setExpanded(const QString& id, bool expanded);
    // Same as a tap on the collection's row.
    void toggleCollection(const QString& collectionId);
    // Opens the collection and folders that lead to the request and scrolls to its row once loaded.
    void revealRequest(const QString& requestId);
    // Opens the collection and folders of `path` (ids from the collection down) but the last, and
    // scrolls to the last once its row is there.
    void revealPath(const QStringList& path);
    // Puts the keyboard in the filter field.
    void focusFilter();
    // Opens the quick-open popup over the window (Ctrl+P); what it chooses is reported as requestSelected.
    void openQuickOpen();
    [[nodiscard]] QuickOpenPopup* quickOpenPopup() const;

    [[nodiscard]] QTreeView* treeView() const { return m_tree; }
    [[nodiscard]] SidebarModel* model() const { return m_model; }
    [[nodiscard]] QLineEdit* filterField() const { return m_filterField; }
    // Request rows whose versions are watched right now (those on or near the screen).
    [[nodiscard]] int watchedVersionCount() const { return static_cast<int>(m_versions.size()); }
    // The collection a shown request belongs to, else the current row's collection, else the first one.
    [[nodiscard]] std::optional<QString> currentCollectionId(const std::optional<QString>& requestId) const;
    // Asks for a name and creates the request in the folder (or the collection's root), opened in a tab.
    void openNewRequestDialog(const QString& collectionId, const QString& folderId = QString());
    [[nodiscard]] CurlRequestActions* curlActions() const { return m_curlActions; }

    // The preferences key under which a workspace's expanded rows are kept.
    [[nodiscard]] static QString expandedPreferenceKey(const QString& workspaceId);

signals:
    void createCollectionRequested();
    void requestSelected(const QString& requestId, const QString& requestName);
    void collectionSelected(const QString& collectionId);
    // The row's menu entry "Settings", or a double click on a folder's or collection's row.
    void scopeSettingsRequested(bool collection, const QString& id, const QString& name);
    // The row's menu entry "Run": opens the runner for the folder's or collection's requests.
    void runRequested(bool collection, const QString& id, const QString& name);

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
    void watchExpandedCollections();
    void watchContents(const QString& collectionId);
    void refreshContents(const QString& collectionId);
    void refreshOutline();
    void refreshMethod(const QString& requestId);
    void invalidateContents(QStringList collectionIds);
    void reapplyExpansion();
    void expandInserted(const QModelIndex& parent, int first, int last);
    void syncViewExpansion(const QModelIndex& index, bool expanded);
    void finishReveal();
    void scheduleVisibleUpdate();
    void updateWatchedVersions();
    void loadExpandedState();
    // Writes the expand state on the next turn of the event loop, once for a burst of changes.
    void saveExpandedState();
    void writeExpandedState();

    void applyFilter(const QString& text);
    void updateFilterPage();

    bool handleKey(QKeyEvent* event);
    void tapRow(const QModelIndex& index);
    void startDrag(const QModelIndex& index);
    void moveRow(SidebarModel::RowKind kind, const QString& id, const QString& collectionId, const QString& folderId,
                 int position);

    void openRowMenu(const QModelIndex& index, const QPoint& globalPosition);
    void runRowAction(sidebar_menu::Action action, const QModelIndex& index);
    void openNewFolderDialog(const QString& collectionId, const QString& parentFolderId);
    void openRenameCollectionDialog(const QString& collectionId);
    void openDeleteCollectionDialog(const QString& collectionId);
    void openRenameFolderDialog(const QString& collectionId, const QString& folderId, const QString& name);
    void openDeleteFolderDialog(const QString& collectionId, const QString& folderId, const QString& name);
    void openRenameRequestDialog(const QString& collectionId, const QString& requestId);
    void openDeleteRequestDialog(const QString& collectionId, const QString& requestId);
    // Closes the open tabs of requests just deleted; their pending edits are dropped.
    void closeDeletedRequestTabs(const std::set<QString>& requestIds);
    // Closes the settings tabs of a folder about to be deleted and of every folder inside it, or of a collection
    // and all its folders (`folderId` empty).
    void closeDeletedScopeTabs(const QString& collectionId, const QString& folderId);

    [[nodiscard]] std::optional<Collection> findCollection(const QString& collectionId) const;
    [[nodiscard]] std::optional<HttpRequest> findRequest(const QString& collectionId, const QString& requestId) const;
    [[nodiscard]] QModelIndex rowIndex(const QString& id) const;

    ProviderScope& m_scope;
    CurlRequestActions* m_curlActions = nullptr;
    QString m_workspaceId;
    std::optional<QString> m_selectedRequestId;
    // A row to scroll to once it exists.
    std::optional<QString> m_pendingReveal;
    // A request this sidebar just created and opened: it stays where it was made, unrevealed.
    std::optional<QString> m_createdRequestId;
    Subscription<SidebarReveal> m_revealRequests;

    Subscription<CollectionList> m_collections;
    std::unordered_map<QString, Subscription<RequestList>> m_requestLists;
    std::unordered_map<QString, Subscription<FolderList>> m_folderLists;
    std::unordered_map<QString, Subscription<VersionList>> m_versions;
    // While the filter has text: every folder and request of the workspace, with their URLs.
    Subscription<WorkspaceOutline> m_outline;
    QTimer m_visibleTimer;
    QTimer m_saveTimer;
    // Set while the sidebar itself expands or collapses view rows, so the view's signals are not
    // taken for the user's.
    bool m_syncingView = false;

    QStackedWidget* m_pages = nullptr;
    QWidget* m_loadingPage = nullptr;
    QLabel* m_errorLabel = nullptr;
    QWidget* m_emptyPage = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_emptyText = nullptr;
    QWidget* m_listPage = nullptr;
    QLabel* m_headerLabel = nullptr;
    QToolButton* m_addCollectionButton = nullptr;
    QLineEdit* m_filterField = nullptr;
    QStackedWidget* m_listStack = nullptr;
    QLabel* m_noMatchesLabel = nullptr;
    QTreeView* m_tree = nullptr;
    SidebarModel* m_model = nullptr;
    SidebarDelegate* m_delegate = nullptr;
    QPointer<QuickOpenPopup> m_quickOpen;
    QPersistentModelIndex m_pressedIndex;
    QPoint m_pressPosition;
    const AppTheme* m_appliedTheme = nullptr;
};

} // namespace vantiro
