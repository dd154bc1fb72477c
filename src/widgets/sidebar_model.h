#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>
#include <vector>

namespace vantiro {

// The sidebar's tree: collections as top-level rows, each with its requests as children once they
// have been loaded. It holds only what the rows show; the lists come from the state holders.
class SidebarModel final : public QAbstractItemModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidebarModel)

public:
    enum class RowKind { Collection, Request, NoRequests };
    enum class LoadState { Loading, Loaded, Failed };

    enum Role {
        KindRole = Qt::UserRole + 1, // RowKind as int
        IdRole,                      // collection or request identifier
        MethodRole,                  // request rows: method text of the first version ("GET" until known)
        SelectedRole,                // request rows: the request of the active tab
        ExpandedRole,                // collection rows: whether the collection is expanded
    };

    struct Row {
        QString id;
        QString name;
    };

    explicit SidebarModel(QObject* parent = nullptr);
    ~SidebarModel() override;

    // Replaces the collection rows. Requests already loaded for collections that remain are kept.
    void setCollections(const QVector<Row>& collections);
    // The requests of one collection; while loading or failed the collection has no child rows, and
    // a loaded empty list shows a single "no requests" row.
    void setRequests(const QString& collectionId, LoadState state, const QVector<Row>& requests);
    // Method of a request's first version; an empty text means not known yet, shown as "GET".
    void setRequestMethod(const QString& requestId, const QString& method);
    void setSelectedRequestId(const std::optional<QString>& requestId);
    void setExpanded(const QString& collectionId, bool expanded);

    [[nodiscard]] QModelIndex collectionIndex(const QString& collectionId) const;
    [[nodiscard]] QModelIndex requestIndex(const QString& requestId) const;
    [[nodiscard]] QString collectionName(const QString& collectionId) const;
    [[nodiscard]] QString methodFor(const QString& requestId) const;
    [[nodiscard]] int collectionCount() const;

    [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex& child) const override;
    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct CollectionNode {
        QString id;
        QString name;
        int row = 0;
        bool expanded = false;
        LoadState state = LoadState::Loading;
        QVector<Row> requests;
        // Number of child rows shown: the requests, one "no requests" row, or none.
        [[nodiscard]] int childCount() const;
    };

    [[nodiscard]] CollectionNode* nodeOf(const QModelIndex& index) const;
    void reindexRequests(CollectionNode* node);
    void unindexRequests(const CollectionNode* node);

    std::vector<std::unique_ptr<CollectionNode>> m_collections;
    // Requests of the loaded collections, to find a row from an identifier without a scan.
    QHash<QString, std::pair<CollectionNode*, int>> m_requestRows;
    QHash<QString, QString> m_methods;
    std::optional<QString> m_selectedRequestId;
};

} // namespace vantiro
