#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>
#include <vector>

namespace vantiro {

// The sidebar's tree: collections as top-level rows, each with its folders (at any depth) and
// requests once they have been loaded. Within a level folders come first, then requests, each by
// sort order, ties in the order the lists give them (the storage orders those by name). A folder whose parent is
// missing or lies on a cycle of parents is shown at its collection's root, so nothing stored is ever hidden. It holds
// only what the rows show; the lists come from the state holders, and moves dropped on it are handed on as
// moveRequested().
class SidebarModel final : public QAbstractItemModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidebarModel)

public:
    enum class RowKind { Collection, Request, NoRequests, Folder };
    enum class LoadState { Loading, Loaded, Failed };

    enum Role {
        KindRole = Qt::UserRole + 1, // RowKind as int
        IdRole,                      // collection, folder or request identifier
        MethodRole,                  // request rows: method text of the first version ("GET" until known)
        SelectedRole,                // request rows: the request of the active tab
        ExpandedRole,                // collection and folder rows: whether the row is expanded
        CountRole,                   // collection and folder rows: number of requests below, at any depth
        CollectionIdRole,            // every row: the collection it belongs to
        MatchWordsRole,              // rows whose name matches the filter: the filter's words (QStringList)
    };

    // A collection, folder or request as the lists give it. `parentId` is a folder's parent folder or
    // a request's folder (empty: the collection's root); `sortOrder` orders folders and requests.
    struct Row {
        QString id;
        QString name;
        QString parentId = {};
        int sortOrder = 0;
    };

    // The folders and requests of one collection.
    struct Contents {
        QVector<Row> folders;
        QVector<Row> requests;
    };

    static const QString kMimeType;

    explicit SidebarModel(QObject* parent = nullptr);
    ~SidebarModel() override;

    // Replaces the collection rows. Contents already loaded for collections that remain are kept.
    void setCollections(const QVector<Row>& collections);
    // The folders and requests of one collection; while loading or failed the collection has no child
    // rows, and a loaded collection without either shows a single "no requests" row. Rows that stay
    // keep their identity, so the view keeps its place and what is expanded.
    void setContents(const QString& collectionId, LoadState state, const QVector<Row>& folders,
                     const QVector<Row>& requests);
    void setRequests(const QString& collectionId, LoadState state, const QVector<Row>& requests) {
        setContents(collectionId, state, {}, requests);
    }
    // Every collection's contents at once (those missing from `contents` become empty), in one reset:
    // what the filter shows is built from the whole workspace.
    void setAllContents(const QHash<QString, Contents>& contents);
    // Method of a request's first version; an empty text means not known yet, shown as "GET".
    void setRequestMethod(const QString& requestId, const QString& method);
    // The first version's URL, searched by the filter.
    void setRequestUrl(const QString& requestId, const QString& url);
    void setSelectedRequestId(const std::optional<QString>& requestId);
    // Collections and folders, by id; remembered for rows that are not there yet. While filtering every
    // row starts expanded, and what is closed then is forgotten with the filter.
    void setExpanded(const QString& id, bool expanded);
    [[nodiscard]] bool isExpanded(const QString& id) const;
    // The expanded rows kept outside the filter.
    [[nodiscard]] QStringList expandedIds() const { return QStringList(m_expanded.begin(), m_expanded.end()); }

    // Shows only requests whose name, URL or method contains every word of `text` (case-insensitive),
    // with the folders and collections that lead to them, and folders whose own name contains every
    // word with all they hold. An empty or blank text shows everything again.
    void setFilter(const QString& text);
    [[nodiscard]] bool isFiltering() const { return !m_filterWords.isEmpty(); }
    [[nodiscard]] const QStringList& filterWords() const { return m_filterWords; }

    [[nodiscard]] QModelIndex collectionIndex(const QString& collectionId) const;
    [[nodiscard]] QModelIndex folderIndex(const QString& folderId) const;
    [[nodiscard]] QModelIndex requestIndex(const QString& requestId) const;
    [[nodiscard]] QString collectionName(const QString& collectionId) const;
    [[nodiscard]] QString methodFor(const QString& requestId) const;
    [[nodiscard]] int collectionCount() const;
    [[nodiscard]] QString collectionIdAt(int row) const;
    // Names from the collection down to the row itself ("Collection", "Folder", "Sub", "Request").
    [[nodiscard]] QStringList pathOf(const QModelIndex& index) const;

    [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex& child) const override;
    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Drag and drop: a request or folder row travels as its kind and id; it may land on a collection
    // or folder (at the end of it) or between two rows (at that place). A folder never lands in itself
    // or below itself.
    [[nodiscard]] QStringList mimeTypes() const override;
    [[nodiscard]] QMimeData* mimeData(const QModelIndexList& indexes) const override;
    [[nodiscard]] Qt::DropActions supportedDropActions() const override;
    [[nodiscard]] Qt::DropActions supportedDragActions() const override;
    [[nodiscard]] bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                       const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // A drop asks to move the folder or request `id` into `folderId` (empty: the root) of
    // `collectionId`, at `position` among the folders (or requests) there.
    void moveRequested(vantiro::SidebarModel::RowKind kind, const QString& id, const QString& collectionId,
                       const QString& folderId, int position);

private:
    struct Node;
    struct Spec;

    [[nodiscard]] Node* nodeOf(const QModelIndex& index) const;
    [[nodiscard]] QModelIndex indexOf(const Node* node) const;
    [[nodiscard]] int shownChildCount(const Node* node) const;
    [[nodiscard]] Node* shownChild(const Node* node, int row) const;
    [[nodiscard]] const Node* collectionOf(const Node* node) const;

    void applyContents(Node* collection, LoadState state, const QVector<Row>& folders, const QVector<Row>& requests);
    void syncLevel(Node* parent, const std::vector<Spec>& wanted);
    std::unique_ptr<Node> buildNode(Node* parent, const Spec& spec);
    void renumber(Node* parent);
    void index(Node* node);
    void unindex(const Node* node);
    static int countRequests(Node* node);
    void applyFilter();
    bool matchesAll(const QString& text) const;
    bool filterNode(Node* node, bool parentMatched);
    struct DropPlace;
    [[nodiscard]] std::optional<DropPlace> dropPlace(const QMimeData* data, int row, const QModelIndex& parent) const;

    std::vector<std::unique_ptr<Node>> m_collections;
    std::vector<Node*> m_shownCollections; // while filtering
    // Rows by identifier, to find one without a scan.
    QHash<QString, Node*> m_requests;
    QHash<QString, Node*> m_folders;
    QHash<QString, QString> m_methods;
    QHash<QString, QString> m_urls;
    QSet<QString> m_expanded;
    QSet<QString> m_collapsedWhileFiltering;
    QSet<QString> m_nameMatches; // while filtering: folders and requests whose own name matches
    QStringList m_filterWords;
    std::optional<QString> m_selectedRequestId;
    // Inside a reset the levels change without row signals.
    bool m_resetting = false;
};

} // namespace vantiro
