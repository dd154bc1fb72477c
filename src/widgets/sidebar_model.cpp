#include "widgets/sidebar_model.h"

#include <algorithm>

namespace vantiro {

namespace {

const QString kFallbackMethod = QStringLiteral("GET");

} // namespace

int SidebarModel::CollectionNode::childCount() const {
    if (state != LoadState::Loaded) {
        return 0;
    }
    return requests.isEmpty() ? 1 : static_cast<int>(requests.size());
}

SidebarModel::SidebarModel(QObject* parent) : QAbstractItemModel(parent) {}

SidebarModel::~SidebarModel() = default;

void SidebarModel::setCollections(const QVector<Row>& collections) {
    const bool sameOrder =
        std::equal(m_collections.begin(), m_collections.end(), collections.begin(), collections.end(),
                   [](const std::unique_ptr<CollectionNode>& node, const Row& row) { return node->id == row.id; });
    if (sameOrder) {
        for (int i = 0; i < collections.size(); ++i) {
            CollectionNode& node = *m_collections[static_cast<size_t>(i)];
            if (node.name != collections[i].name) {
                node.name = collections[i].name;
                const QModelIndex changed = createIndex(i, 0, nullptr);
                emit dataChanged(changed, changed, {Qt::DisplayRole});
            }
        }
        return;
    }

    beginResetModel();
    std::vector<std::unique_ptr<CollectionNode>> previous = std::move(m_collections);
    m_collections.clear();
    m_collections.reserve(static_cast<size_t>(collections.size()));
    for (int i = 0; i < collections.size(); ++i) {
        const Row& row = collections[i];
        auto kept = std::find_if(previous.begin(), previous.end(),
                                 [&row](const auto& node) { return node && node->id == row.id; });
        std::unique_ptr<CollectionNode> node;
        if (kept != previous.end()) {
            node = std::move(*kept);
        } else {
            node = std::make_unique<CollectionNode>();
            node->id = row.id;
        }
        node->name = row.name;
        node->row = i;
        m_collections.push_back(std::move(node));
    }
    for (const auto& gone : previous) {
        if (gone) {
            unindexRequests(gone.get());
        }
    }
    endResetModel();
}

void SidebarModel::setRequests(const QString& collectionId, LoadState state, const QVector<Row>& requests) {
    const QModelIndex parentIndex = collectionIndex(collectionId);
    if (!parentIndex.isValid()) {
        return;
    }
    CollectionNode* node = m_collections[static_cast<size_t>(parentIndex.row())].get();
    const QVector<Row> shown = state == LoadState::Loaded ? requests : QVector<Row>();

    const bool bothHaveRequests =
        node->state == LoadState::Loaded && state == LoadState::Loaded && !node->requests.isEmpty() && !shown.isEmpty();
    if (!bothHaveRequests) {
        // Switching between no rows, the "no requests" row and a list: replace the children wholesale.
        if (node->state == state && node->requests.isEmpty() && shown.isEmpty()) {
            return;
        }
        const int oldCount = node->childCount();
        if (oldCount > 0) {
            beginRemoveRows(parentIndex, 0, oldCount - 1);
            unindexRequests(node);
            node->requests.clear();
            node->state = LoadState::Loading;
            endRemoveRows();
        }
        const int newCount = state != LoadState::Loaded ? 0 : std::max(1, static_cast<int>(shown.size()));
        if (newCount > 0) {
            beginInsertRows(parentIndex, 0, newCount - 1);
        }
        node->state = state;
        node->requests = shown;
        reindexRequests(node);
        if (newCount > 0) {
            endInsertRows();
        }
        return;
    }

    // Both old and new lists have requests: keep the rows they share at either end, so a refresh
    // after one added, renamed or deleted request does not rebuild (and scroll away from) the rest.
    const QVector<Row>& old = node->requests;
    const qsizetype oldSize = old.size();
    const qsizetype newSize = shown.size();
    qsizetype prefix = 0;
    while (prefix < oldSize && prefix < newSize && old[prefix].id == shown[prefix].id) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < oldSize - prefix && suffix < newSize - prefix &&
           old[oldSize - 1 - suffix].id == shown[newSize - 1 - suffix].id) {
        ++suffix;
    }
    const int first = static_cast<int>(prefix);
    const int removeLast = static_cast<int>(oldSize - suffix - 1);
    const int insertLast = static_cast<int>(newSize - suffix - 1);

    unindexRequests(node);
    if (removeLast >= first) {
        beginRemoveRows(parentIndex, first, removeLast);
        node->requests.remove(first, removeLast - first + 1);
        endRemoveRows();
    }
    if (insertLast >= first) {
        beginInsertRows(parentIndex, first, insertLast);
        node->requests.insert(first, insertLast - first + 1, Row());
        std::copy(shown.begin() + first, shown.begin() + insertLast + 1, node->requests.begin() + first);
        endInsertRows();
    }
    // The kept rows may have been renamed.
    int changedFirst = -1;
    int changedLast = -1;
    for (int i = 0; i < node->requests.size(); ++i) {
        if (node->requests[i].name != shown[i].name) {
            node->requests[i].name = shown[i].name;
            changedFirst = changedFirst < 0 ? i : changedFirst;
            changedLast = i;
        }
    }
    reindexRequests(node);
    if (changedFirst >= 0) {
        emit dataChanged(index(changedFirst, 0, parentIndex), index(changedLast, 0, parentIndex), {Qt::DisplayRole});
    }
}

void SidebarModel::setRequestMethod(const QString& requestId, const QString& method) {
    const QString previous = methodFor(requestId);
    if (method.isEmpty()) {
        m_methods.remove(requestId);
    } else {
        m_methods.insert(requestId, method);
    }
    if (methodFor(requestId) == previous) {
        return;
    }
    const QModelIndex changed = requestIndex(requestId);
    if (changed.isValid()) {
        emit dataChanged(changed, changed, {MethodRole});
    }
}

void SidebarModel::setSelectedRequestId(const std::optional<QString>& requestId) {
    if (requestId == m_selectedRequestId) {
        return;
    }
    const std::optional<QString> previous = m_selectedRequestId;
    m_selectedRequestId = requestId;
    for (const auto& id : {previous, requestId}) {
        if (id) {
            const QModelIndex changed = requestIndex(*id);
            if (changed.isValid()) {
                emit dataChanged(changed, changed, {SelectedRole});
            }
        }
    }
}

void SidebarModel::setExpanded(const QString& collectionId, bool expanded) {
    const QModelIndex changed = collectionIndex(collectionId);
    if (!changed.isValid()) {
        return;
    }
    CollectionNode& node = *m_collections[static_cast<size_t>(changed.row())];
    if (node.expanded != expanded) {
        node.expanded = expanded;
        emit dataChanged(changed, changed, {ExpandedRole});
    }
}

QModelIndex SidebarModel::collectionIndex(const QString& collectionId) const {
    for (const auto& node : m_collections) {
        if (node->id == collectionId) {
            return createIndex(node->row, 0, nullptr);
        }
    }
    return {};
}

QModelIndex SidebarModel::requestIndex(const QString& requestId) const {
    const auto found = m_requestRows.constFind(requestId);
    if (found == m_requestRows.constEnd()) {
        return {};
    }
    return createIndex(found->second, 0, found->first);
}

QString SidebarModel::collectionName(const QString& collectionId) const {
    const QModelIndex found = collectionIndex(collectionId);
    return found.isValid() ? m_collections[static_cast<size_t>(found.row())]->name : QString();
}

QString SidebarModel::methodFor(const QString& requestId) const {
    return m_methods.value(requestId, kFallbackMethod);
}

int SidebarModel::collectionCount() const {
    return static_cast<int>(m_collections.size());
}

QModelIndex SidebarModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) {
        return {};
    }
    if (!parent.isValid()) {
        return row < collectionCount() ? createIndex(row, 0, nullptr) : QModelIndex();
    }
    CollectionNode* node = nodeOf(parent);
    if (node == nullptr || parent.internalPointer() != nullptr || row >= node->childCount()) {
        return {};
    }
    return createIndex(row, 0, node);
}

QModelIndex SidebarModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalPointer() == nullptr) {
        return {};
    }
    const auto* node = static_cast<const CollectionNode*>(child.internalPointer());
    return createIndex(node->row, 0, nullptr);
}

int SidebarModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return collectionCount();
    }
    if (parent.internalPointer() != nullptr) {
        return 0;
    }
    const CollectionNode* node = nodeOf(parent);
    return node != nullptr ? node->childCount() : 0;
}

int SidebarModel::columnCount(const QModelIndex& /*parent*/) const {
    return 1;
}

bool SidebarModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return !m_collections.empty();
    }
    // A collection can always be expanded; its requests arrive after it is.
    return parent.internalPointer() == nullptr;
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    if (index.internalPointer() == nullptr) {
        const CollectionNode* node = nodeOf(index);
        if (node == nullptr) {
            return {};
        }
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return node->name;
        case KindRole:
            return static_cast<int>(RowKind::Collection);
        case IdRole:
            return node->id;
        case ExpandedRole:
            return node->expanded;
        default:
            return {};
        }
    }
    const auto* node = static_cast<const CollectionNode*>(index.internalPointer());
    if (node->requests.isEmpty()) {
        return role == KindRole ? QVariant(static_cast<int>(RowKind::NoRequests)) : QVariant();
    }
    if (index.row() >= node->requests.size()) {
        return {};
    }
    const Row& request = node->requests[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return request.name;
    case KindRole:
        return static_cast<int>(RowKind::Request);
    case IdRole:
        return request.id;
    case MethodRole:
        return methodFor(request.id);
    case SelectedRole:
        return m_selectedRequestId.has_value() && *m_selectedRequestId == request.id;
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Telling the view that request rows never have children spares it a hasChildren call per row.
    return index.internalPointer() == nullptr ? Qt::ItemIsEnabled : (Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
}

SidebarModel::CollectionNode* SidebarModel::nodeOf(const QModelIndex& index) const {
    if (!index.isValid()) {
        return nullptr;
    }
    if (index.internalPointer() != nullptr) {
        return static_cast<CollectionNode*>(index.internalPointer());
    }
    if (index.row() < 0 || index.row() >= collectionCount()) {
        return nullptr;
    }
    return m_collections[static_cast<size_t>(index.row())].get();
}

void SidebarModel::reindexRequests(CollectionNode* node) {
    m_requestRows.reserve(m_requestRows.size() + node->requests.size());
    for (int i = 0; i < node->requests.size(); ++i) {
        m_requestRows.insert(node->requests[i].id, {node, i});
    }
}

void SidebarModel::unindexRequests(const CollectionNode* node) {
    for (const Row& request : node->requests) {
        const auto found = m_requestRows.constFind(request.id);
        if (found != m_requestRows.constEnd() && found->first == node) {
            m_requestRows.erase(found);
        }
    }
}

} // namespace vantiro
