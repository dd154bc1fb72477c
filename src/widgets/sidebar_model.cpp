/*
 * Holds the sidebar's tree of collections, folders and requests and presents it to Qt views,
 * optionally narrowed by a filter. Flat lists are turned into a wanted tree of Specs, and
 * syncLevel() brings the existing Nodes in line with it, emitting only the row changes needed.
 * Model indexes point at Nodes, and two hashes find folders and requests by id, so both must
 * follow each insertion and removal. While filtering, rows are numbered by separate shown lists,
 * which are recomputed inside a model reset. Drops do not change the tree; they are only announced
 * through moveRequested.
 */
#include "widgets/sidebar_model.h"

#include <QMimeData>

#include <algorithm>
#include <functional>
#include <limits>

namespace vantiro {

namespace {

// Reported for requests whose method has not been set.
const QString kFallbackMethod = QStringLiteral("GET");
// The tags are written by mimeData() and read back by dropPlace(), so the two must agree on them.
const QString kFolderTag = QStringLiteral("folder");
const QString kRequestTag = QStringLiteral("request");

bool hasContents(SidebarModel::RowKind kind) {
    return kind == SidebarModel::RowKind::Collection || kind == SidebarModel::RowKind::Folder;
}

} // namespace

const QString SidebarModel::kMimeType = QStringLiteral("application/x-vantiro-sidebar-item");

// Owned by its parent's children, or by m_collections, where parent is null. Model indexes, the
// hashes and the shown lists hold raw pointers to it, so a Node must keep its address while they
// refer to it; that is why nodes are held by unique_ptr and not by value.
struct SidebarModel::Node {
    RowKind kind = RowKind::Request;
    QString id;
    QString name;
    int sortOrder = 0;
    Node* parent = nullptr;
    int row = 0;                          // among the parent's children, or among the collections
    int shownRow = 0;                     // the same among the rows the filter shows
    LoadState state = LoadState::Loading; // collections only
    int requestCount = 0;                 // collections and folders: requests below, at any depth
    std::vector<std::unique_ptr<Node>> children;
    std::vector<Node*> shown; // while filtering: the children the filter shows
};

// What a level should hold, built from the lists before the tree is brought in line with it.
struct SidebarModel::Spec {
    RowKind kind = RowKind::Request;
    QString id;
    QString name;
    int sortOrder = 0;
    std::vector<Spec> children;
};

// Where a dragged row would go. folderId is empty when the target is the collection itself.
// position counts only rows of the moved kind, without the moved row, and is the largest int for
// "at the end".
struct SidebarModel::DropPlace {
    RowKind kind;
    QString id;
    QString collectionId;
    QString folderId;
    int position;
};

namespace {

// The parent each folder is shown under: its stored parent, or the root (-1) when that parent is
// not a folder of the collection or the folder lies on a cycle of parents. Each folder is walked
// once: a walk stops at the first folder already placed.
std::vector<int> shownParents(const QVector<SidebarModel::Row>& folders, const QHash<QString, int>& folderAt) {
    // Example with A (0) under B, B (1) under A and C (2) under A: parentOf begins as 1, 0, 0. The
    // walk from A visits A and B and meets A again, so both go to the root. The walk from C stops
    // at A, already placed, and C stays under A.
    const auto count = static_cast<std::size_t>(folders.size());
    std::vector<int> parentOf(count, -1);
    for (std::size_t i = 0; i < count; ++i) {
        const auto found = folderAt.constFind(folders[static_cast<qsizetype>(i)].parentId);
        parentOf[i] = found == folderAt.constEnd() ? -1 : found.value();
    }
    // OnPath marks folders of the walk in progress, Placed those of finished walks. Without the
    // difference, reaching an earlier walk's folder would look like a cycle.
    enum class Mark { Unseen, OnPath, Placed };
    std::vector<Mark> marks(count, Mark::Unseen);
    std::vector<int> path;
    for (std::size_t start = 0; start < count; ++start) {
        path.clear();
        int current = static_cast<int>(start);
        while (current >= 0 && marks[static_cast<std::size_t>(current)] == Mark::Unseen) {
            marks[static_cast<std::size_t>(current)] = Mark::OnPath;
            path.push_back(current);
            current = parentOf[static_cast<std::size_t>(current)];
        }
        // The path may have a lead-in before the cycle: for C, A, B with B pointing back to A,
        // only A and B are cut loose and C keeps its parent.
        if (current >= 0 && marks[static_cast<std::size_t>(current)] == Mark::OnPath) {
            // The walk came back to itself: every folder from there on is on the cycle.
            for (auto it = std::find(path.begin(), path.end(), current); it != path.end(); ++it) {
                parentOf[static_cast<std::size_t>(*it)] = -1;
            }
        }
        for (const int placed : path) {
            marks[static_cast<std::size_t>(placed)] = Mark::Placed;
        }
    }
    return parentOf;
}

// Lists arrive ordered by sort order, then name; a stable sort by sort order alone keeps that tie order
// (the storage's byte order of names) where a second sort by name would not.
bool comesBefore(const SidebarModel::Row& a, const SidebarModel::Row& b) {
    return a.sortOrder < b.sortOrder;
}

} // namespace

SidebarModel::SidebarModel(QObject* parent) : QAbstractItemModel(parent) {}

// Defined here because destroying the unique_ptrs needs the complete Node type.
SidebarModel::~SidebarModel() = default;

// With the same ids in the same order only changed names are updated in place, and the view keeps
// its state. An added, removed or moved collection causes a full reset.
void SidebarModel::setCollections(const QVector<Row>& collections) {
    const bool sameOrder =
        std::equal(m_collections.begin(), m_collections.end(), collections.begin(), collections.end(),
                   [](const std::unique_ptr<Node>& node, const Row& row) { return node->id == row.id; });
    if (sameOrder) {
        for (int i = 0; i < collections.size(); ++i) {
            Node& node = *m_collections[static_cast<std::size_t>(i)];
            if (node.name != collections[i].name) {
                node.name = collections[i].name;
                const QModelIndex changed = indexOf(&node);
                // A collection hidden by the filter has no index, and so nothing to repaint.
                if (changed.isValid()) {
                    emit dataChanged(changed, changed, {Qt::DisplayRole});
                }
            }
        }
        return;
    }

    beginResetModel();
    std::vector<std::unique_ptr<Node>> previous = std::move(m_collections);
    m_collections.clear();
    m_collections.reserve(static_cast<std::size_t>(collections.size()));
    for (int i = 0; i < collections.size(); ++i) {
        const Row& row = collections[i];
        // Nodes already taken leave a null behind, which must be skipped before the id is
        // compared.
        auto kept = std::find_if(previous.begin(), previous.end(),
                                 [&row](const auto& node) { return node && node->id == row.id; });
        std::unique_ptr<Node> node;
        // A reused node brings its children and counts along, so contents already loaded survive
        // the reset.
        if (kept != previous.end()) {
            node = std::move(*kept);
        } else {
            node = std::make_unique<Node>();
            node->kind = RowKind::Collection;
            node->id = row.id;
        }
        node->name = row.name;
        node->row = i;
        m_collections.push_back(std::move(node));
    }
    // What is left belongs to collections no longer listed. Their folders and requests must leave
    // the hashes before previous is destroyed, or the hashes would keep dangling pointers.
    for (const auto& gone : previous) {
        if (gone) {
            unindex(gone.get());
        }
    }
    // The shown list still refers to the old set of collections, so it has to be rebuilt before
    // the views are told to read again.
    if (isFiltering()) {
        applyFilter();
    }
    endResetModel();
}

// Contents for an id that is not among the collections are ignored, for instance when they arrive
// after the collection was removed.
void SidebarModel::setContents(const QString& collectionId, LoadState state, const QVector<Row>& folders,
                               const QVector<Row>& requests) {
    const auto found = std::find_if(m_collections.begin(), m_collections.end(),
                                    [&collectionId](const auto& node) { return node->id == collectionId; });
    if (found == m_collections.end()) {
        return;
    }
    if (!isFiltering()) {
        applyContents(found->get(), state, folders, requests);
        return;
    }
    // The rows the filter shows are worked out anew, so the view is told once, with a reset.
    beginResetModel();
    // Silences the row and data signals in applyContents() and syncLevel(), which must not be sent
    // in the middle of a reset.
    m_resetting = true;
    applyContents(found->get(), state, folders, requests);
    m_resetting = false;
    applyFilter();
    endResetModel();
}

// Fills all collections under one reset. A collection missing from the hash gets empty lists and
// counts as loaded, so it shows the placeholder row.
void SidebarModel::setAllContents(const QHash<QString, Contents>& contents) {
    beginResetModel();
    m_resetting = true;
    for (const auto& collection : m_collections) {
        const Contents shown = contents.value(collection->id);
        applyContents(collection.get(), LoadState::Loaded, shown.folders, shown.requests);
    }
    m_resetting = false;
    if (isFiltering()) {
        applyFilter();
    }
    endResetModel();
}

// Works in three steps: builds the wanted tree from the flat lists, syncs the nodes to it, then
// recounts requests. For a state other than Loaded the wanted tree stays empty, so rows from an
// earlier load are removed.
void SidebarModel::applyContents(Node* collection, LoadState state, const QVector<Row>& folders,
                                 const QVector<Row>& requests) {
    std::vector<Spec> wanted;
    if (state == LoadState::Loaded) {
        QHash<QString, int> folderAt;
        folderAt.reserve(folders.size());
        for (int i = 0; i < folders.size(); ++i) {
            folderAt.insert(folders[i].id, i);
        }
        const std::vector<int> parentOf = shownParents(folders, folderAt);
        // Children of each folder (index) and of the root (-1), in the order they are shown.
        QHash<int, std::vector<int>> folderKids;
        QHash<int, std::vector<int>> requestKids;
        for (int i = 0; i < folders.size(); ++i) {
            folderKids[parentOf[static_cast<std::size_t>(i)]].push_back(i);
        }
        for (int i = 0; i < requests.size(); ++i) {
            // A request whose folder is not in the list is shown directly under the collection
            // instead of being lost.
            requestKids[folderAt.value(requests[i].parentId, -1)].push_back(i);
        }
        const auto sorted = [](std::vector<int>& indexes, const QVector<Row>& rows) {
            std::stable_sort(indexes.begin(), indexes.end(),
                             [&rows](int a, int b) { return comesBefore(rows[a], rows[b]); });
        };
        for (auto& kids : folderKids) {
            sorted(kids, folders);
        }
        for (auto& kids : requestKids) {
            sorted(kids, requests);
        }
        // Built top-down with an explicit stack: folder depth comes from stored data.
        struct Pending {
            std::vector<Spec>* level;
            int folder;
        };
        // Starts at the root, -1. shownParents() has removed cycles, so each folder is reached
        // once and the loop ends.
        std::vector<Pending> pending{{&wanted, -1}};
        while (!pending.empty()) {
            const Pending next = pending.back();
            pending.pop_back();
            const std::vector<int> subfolders = folderKids.value(next.folder);
            const std::vector<int> leaves = requestKids.value(next.folder);
            next.level->reserve(subfolders.size() + leaves.size());
            // Folders come before requests whatever their sort orders; sorting applies only within
            // each kind.
            for (const int i : subfolders) {
                next.level->push_back({RowKind::Folder, folders[i].id, folders[i].name, folders[i].sortOrder, {}});
            }
            for (const int i : leaves) {
                next.level->push_back({RowKind::Request, requests[i].id, requests[i].name, requests[i].sortOrder, {}});
            }
            // The level is complete, so pointers into it stay valid while its folders fill.
            for (std::size_t i = 0; i < subfolders.size(); ++i) {
                // Folders were pushed first, so entry i of the level is the Spec of subfolders[i].
                pending.push_back({&(*next.level)[i].children, subfolders[i]});
            }
        }
        // Its empty id makes the placeholder equal to itself in the next sync, so refreshing an
        // empty collection leaves the row alone.
        if (wanted.empty()) {
            wanted.push_back({RowKind::NoRequests, QString(), QString(), 0, {}});
        }
    }

    collection->state = state;
    syncLevel(collection, wanted);

    QVector<Node*> recounted;
    // Goes depth first, so a folder's total is final before its parent adds it: two requests
    // beside a folder of three make five. Only nodes whose count changed are collected for a
    // signal.
    const std::function<void(Node*)> recount = [&](Node* node) {
        int total = 0;
        for (const auto& child : node->children) {
            if (child->kind == RowKind::Request) {
                ++total;
            } else if (child->kind == RowKind::Folder) {
                recount(child.get());
                total += child->requestCount;
            }
        }
        if (node->requestCount != total) {
            node->requestCount = total;
            recounted.push_back(node);
        }
    };
    recount(collection);

    if (m_resetting) {
        return;
    }
    // Sent only after the whole tree is in place, so the indexes are final. This point is reached
    // only without a filter, so each node has a valid index.
    for (Node* node : std::as_const(recounted)) {
        const QModelIndex changed = indexOf(node);
        emit dataChanged(changed, changed, {CountRole});
    }
}

void SidebarModel::syncLevel(Node* parent, const std::vector<Spec>& wanted) {
    // Keep the rows the old and new level share at either end, so a refresh after one added, moved,
    // renamed or deleted row does not rebuild (and scroll away from, or collapse) the rest.
    std::vector<std::unique_ptr<Node>>& old = parent->children;
    const auto same = [](const Node& node, const Spec& spec) { return node.kind == spec.kind && node.id == spec.id; };
    const std::size_t oldSize = old.size();
    const std::size_t newSize = wanted.size();
    std::size_t prefix = 0;
    while (prefix < oldSize && prefix < newSize && same(*old[prefix], wanted[prefix])) {
        ++prefix;
    }
    std::size_t suffix = 0;
    // Subtracting the prefix keeps a row from being counted at both ends, which would make the
    // ranges below overlap.
    while (suffix < oldSize - prefix && suffix < newSize - prefix &&
           same(*old[oldSize - 1 - suffix], wanted[newSize - 1 - suffix])) {
        ++suffix;
    }
    // During a reset no row signals are sent, so the parent's index is not needed.
    const QModelIndex parentIndex = m_resetting ? QModelIndex() : indexOf(parent);
    // For old A, B, C, D and new A, X, C, D the prefix is 1 and the suffix 2, so removeLast and
    // insertLast are both 1: B is removed at row 1, then X inserted there. With nothing to remove
    // or insert, the last row is first - 1 and the step is skipped.
    const int first = static_cast<int>(prefix);
    const int removeLast = static_cast<int>(oldSize - suffix) - 1;
    const int insertLast = static_cast<int>(newSize - suffix) - 1;

    if (removeLast >= first) {
        if (!m_resetting) {
            beginRemoveRows(parentIndex, first, removeLast);
        }
        // Must come before the erase, which frees the nodes and their subtrees.
        for (int i = first; i <= removeLast; ++i) {
            unindex(old[static_cast<std::size_t>(i)].get());
        }
        old.erase(old.begin() + first, old.begin() + removeLast + 1);
        // Views may ask for indexes as soon as endRemoveRows() signals, and those are built from
        // the stored row numbers.
        renumber(parent);
        if (!m_resetting) {
            endRemoveRows();
        }
    }
    if (insertLast >= first) {
        if (!m_resetting) {
            beginInsertRows(parentIndex, first, insertLast);
        }
        std::vector<std::unique_ptr<Node>> added;
        added.reserve(static_cast<std::size_t>(insertLast - first + 1));
        // Each new row is built with its complete subtree, so a single insertion announces the
        // folder and everything in it.
        for (int i = first; i <= insertLast; ++i) {
            added.push_back(buildNode(parent, wanted[static_cast<std::size_t>(i)]));
        }
        old.insert(old.begin() + first, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
        renumber(parent);
        for (int i = first; i <= insertLast; ++i) {
            index(old[static_cast<std::size_t>(i)].get());
        }
        if (!m_resetting) {
            endInsertRows();
        }
    }
    // Rows kept may have been renamed or reordered, and kept folders may hold other things now.
    for (std::size_t i = 0; i < old.size(); ++i) {
        // The rows just inserted already match their Spec. The two lists now have equal length and
        // order, so i addresses the same row in both.
        if (i >= prefix && i < newSize - suffix) {
            continue;
        }
        Node& node = *old[i];
        const Spec& spec = wanted[i];
        node.sortOrder = spec.sortOrder;
        if (node.name != spec.name) {
            node.name = spec.name;
            if (!m_resetting) {
                const QModelIndex changed = indexOf(&node);
                emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::ToolTipRole});
            }
        }
        // Only folders can differ further down; each level announces its own insertions and
        // removals under its own parent.
        if (node.kind == RowKind::Folder) {
            syncLevel(&node, spec.children);
        }
    }
}

// The result is not yet in the hashes; the caller adds it through index() once the node is in its
// parent's list.
std::unique_ptr<SidebarModel::Node> SidebarModel::buildNode(Node* parent, const Spec& spec) {
    auto node = std::make_unique<Node>();
    node->kind = spec.kind;
    node->id = spec.id;
    node->name = spec.name;
    node->sortOrder = spec.sortOrder;
    node->parent = parent;
    node->children.reserve(spec.children.size());
    for (const Spec& child : spec.children) {
        node->children.push_back(buildNode(node.get(), child));
    }
    renumber(node.get());
    return node;
}

// indexOf() and parent() rely on row matching the position in children, so this has to follow each
// change of that list.
void SidebarModel::renumber(Node* parent) {
    for (std::size_t i = 0; i < parent->children.size(); ++i) {
        parent->children[i]->row = static_cast<int>(i);
    }
}

// Adds a node and everything below it to the id hashes. Collections and the placeholder are in
// neither.
void SidebarModel::index(Node* node) {
    if (node->kind == RowKind::Request) {
        m_requests.insert(node->id, node);
    } else if (node->kind == RowKind::Folder) {
        m_folders.insert(node->id, node);
    }
    for (const auto& child : node->children) {
        index(child.get());
    }
}

void SidebarModel::unindex(const Node* node) {
    QHash<QString, Node*>* table = node->kind == RowKind::Request  ? &m_requests
                                   : node->kind == RowKind::Folder ? &m_folders
                                                                   : nullptr;
    if (table != nullptr) {
        const auto found = table->constFind(node->id);
        // A row moved to another level may already have been inserted there as a new node with the
        // same id. The pointer check keeps the removal of the old node from dropping the new
        // entry.
        if (found != table->constEnd() && found.value() == node) {
            table->erase(found);
        }
    }
    for (const auto& child : node->children) {
        unindex(child.get());
    }
}

// An empty method clears the stored one. The effective methods are compared, so storing "GET" for
// a request that had none changes nothing visible and sends no signal.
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

// URLs are used only when the filter runs and no role returns them, so no dataChanged is sent.
void SidebarModel::setRequestUrl(const QString& requestId, const QString& url) {
    if (url.isEmpty()) {
        m_urls.remove(requestId);
    } else {
        m_urls.insert(requestId, url);
    }
}

void SidebarModel::setSelectedRequestId(const std::optional<QString>& requestId) {
    if (requestId == m_selectedRequestId) {
        return;
    }
    // Both rows need repainting, the one that loses the selection and the one that gains it. The
    // member is updated first, since views read SelectedRole in response to the signal.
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

bool SidebarModel::isExpanded(const QString& id) const {
    // While filtering, everything is open unless collapsed during that filter; otherwise
    // everything is closed unless opened. The separate sets let the earlier expansion return when
    // the filter is cleared.
    return isFiltering() ? !m_collapsedWhileFiltering.contains(id) : m_expanded.contains(id);
}

void SidebarModel::setExpanded(const QString& id, bool expanded) {
    if (isExpanded(id) == expanded) {
        return;
    }
    if (isFiltering()) {
        if (expanded) {
            m_collapsedWhileFiltering.remove(id);
        } else {
            m_collapsedWhileFiltering.insert(id);
        }
    } else if (expanded) {
        m_expanded.insert(id);
    } else {
        m_expanded.remove(id);
    }
    // The id may be a folder's or a collection's; the folder hash is tried first because
    // collections need a scan. The set is updated even if the row has no index.
    QModelIndex changed = folderIndex(id);
    if (!changed.isValid()) {
        changed = collectionIndex(id);
    }
    if (changed.isValid()) {
        emit dataChanged(changed, changed, {ExpandedRole});
    }
}

// "  get  user " becomes the words "get" and "user". Trimming removes other white space at a
// word's ends, so no empty word remains; paintMatches() in the delegate depends on that.
void SidebarModel::setFilter(const QString& text) {
    const QStringList words = text.split(QChar(u' '), Qt::SkipEmptyParts);
    QStringList cleaned;
    for (const QString& word : words) {
        const QString trimmed = word.trimmed();
        if (!trimmed.isEmpty()) {
            cleaned << trimmed;
        }
    }
    // Typing only a further space gives the same words and must not reset the view.
    if (cleaned == m_filterWords) {
        return;
    }
    beginResetModel();
    m_filterWords = cleaned;
    // Rows collapsed under the previous words open again, so new matches are not hidden inside
    // them.
    m_collapsedWhileFiltering.clear();
    m_nameMatches.clear();
    m_shownCollections.clear();
    if (isFiltering()) {
        applyFilter();
    }
    endResetModel();
}

// Each word may occur anywhere and in any order, so "user get" matches "Get users".
bool SidebarModel::matchesAll(const QString& text) const {
    return std::all_of(m_filterWords.begin(), m_filterWords.end(),
                       [&text](const QString& word) { return text.contains(word, Qt::CaseInsensitive); });
}

// Changes which rows exist without any row signals, so it may only run between beginResetModel()
// and endResetModel().
void SidebarModel::applyFilter() {
    m_nameMatches.clear();
    m_shownCollections.clear();
    for (const auto& collection : m_collections) {
        if (filterNode(collection.get(), false)) {
            collection->shownRow = static_cast<int>(m_shownCollections.size());
            m_shownCollections.push_back(collection.get());
        }
    }
}

// Returns whether the node is shown and fills its shown list. A folder whose name matches shows
// its whole subtree, passed down as parentMatched; otherwise a container is shown only if
// something below it is.
bool SidebarModel::filterNode(Node* node, bool parentMatched) {
    switch (node->kind) {
    case RowKind::NoRequests:
        return false;
    case RowKind::Request: {
        const bool byName = matchesAll(node->name);
        if (byName) {
            m_nameMatches.insert(node->id);
        }
        // The line breaks keep a word from matching across two parts: name "Log" followed by URL
        // "in" must not be found by "login". A match on URL or method shows the row but is not
        // recorded as a name match, so its name gets no tint.
        const QString searched = node->name + u'\n' + m_urls.value(node->id) + u'\n' + methodFor(node->id);
        return parentMatched || byName || matchesAll(searched);
    }
    case RowKind::Folder:
    case RowKind::Collection:
        break;
    }
    // A collection's own name is not searched; it appears only through what it contains.
    const bool byName = node->kind == RowKind::Folder && matchesAll(node->name);
    if (byName) {
        m_nameMatches.insert(node->id);
    }
    node->shown.clear();
    // All children are visited even when this node is already shown, because their shownRow and
    // name matches are needed too.
    for (const auto& child : node->children) {
        if (filterNode(child.get(), parentMatched || byName)) {
            child->shownRow = static_cast<int>(node->shown.size());
            node->shown.push_back(child.get());
        }
    }
    return parentMatched || byName || !node->shown.empty();
}

QModelIndex SidebarModel::collectionIndex(const QString& collectionId) const {
    for (const auto& node : m_collections) {
        if (node->id == collectionId) {
            return indexOf(node.get());
        }
    }
    return {};
}

QModelIndex SidebarModel::folderIndex(const QString& folderId) const {
    // An unknown id yields a null node, for which indexOf() returns an invalid index.
    return indexOf(m_folders.value(folderId));
}

QModelIndex SidebarModel::requestIndex(const QString& requestId) const {
    return indexOf(m_requests.value(requestId));
}

QString SidebarModel::collectionName(const QString& collectionId) const {
    for (const auto& node : m_collections) {
        if (node->id == collectionId) {
            return node->name;
        }
    }
    return {};
}

QString SidebarModel::methodFor(const QString& requestId) const {
    return m_methods.value(requestId, kFallbackMethod);
}

int SidebarModel::collectionCount() const {
    return static_cast<int>(m_collections.size());
}

QString SidebarModel::collectionIdAt(int row) const {
    // Rows count over all collections, including those the filter hides, so they are not view rows
    // while filtering.
    return row >= 0 && row < collectionCount() ? m_collections[static_cast<std::size_t>(row)]->id : QString();
}

QStringList SidebarModel::pathOf(const QModelIndex& index) const {
    QStringList names;
    // Walks from the row up and prepends, so the collection's name comes first and the row's own
    // last.
    for (const Node* node = nodeOf(index); node != nullptr; node = node->parent) {
        names.prepend(node->name);
    }
    return names;
}

QModelIndex SidebarModel::indexOf(const Node* node) const {
    if (node == nullptr) {
        return {};
    }
    if (isFiltering()) {
        // A row the filter hides has no index; so has one under a hidden row.
        const std::vector<Node*>& level = node->parent != nullptr ? node->parent->shown : m_shownCollections;
        // shownRow may be left over from an earlier filter run. It is trusted only if that place
        // in the level really holds this node.
        const auto row = static_cast<std::size_t>(node->shownRow);
        if (row >= level.size() || level[row] != node) {
            return {};
        }
        // A node can be in its parent's shown list while a level above is hidden, so the check
        // climbs to the collection.
        if (node->parent != nullptr && !indexOf(node->parent).isValid()) {
            return {};
        }
        return createIndex(node->shownRow, 0, const_cast<Node*>(node));
    }
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

// A null node stands for the invisible root, here and in shownChild(), so the collections are
// handled like any other level.
int SidebarModel::shownChildCount(const Node* node) const {
    if (node == nullptr) {
        return static_cast<int>(isFiltering() ? m_shownCollections.size() : m_collections.size());
    }
    return static_cast<int>(isFiltering() ? node->shown.size() : node->children.size());
}

SidebarModel::Node* SidebarModel::shownChild(const Node* node, int row) const {
    if (row < 0 || row >= shownChildCount(node)) {
        return nullptr;
    }
    const auto at = static_cast<std::size_t>(row);
    if (node == nullptr) {
        return isFiltering() ? m_shownCollections[at] : m_collections[at].get();
    }
    return isFiltering() ? node->shown[at] : node->children[at].get();
}

// Collections have no parent, so the climb ends at one; null stays null.
const SidebarModel::Node* SidebarModel::collectionOf(const Node* node) const {
    while (node != nullptr && node->parent != nullptr) {
        node = node->parent;
    }
    return node;
}

QModelIndex SidebarModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || (parent.isValid() && parent.model() != this)) {
        return {};
    }
    Node* child = shownChild(nodeOf(parent), row);
    // A valid parent without a node would otherwise be taken for the root and answer with a
    // collection.
    if (child == nullptr || (parent.isValid() && nodeOf(parent) == nullptr)) {
        return {};
    }
    return createIndex(row, 0, child);
}

QModelIndex SidebarModel::parent(const QModelIndex& child) const {
    const Node* node = nodeOf(child);
    if (node == nullptr || node->parent == nullptr) {
        return {};
    }
    const Node* parentNode = node->parent;
    // The row must use the same numbering as index(), or two indexes for the same node would
    // compare as different.
    return createIndex(isFiltering() ? parentNode->shownRow : parentNode->row, 0, const_cast<Node*>(parentNode));
}

int SidebarModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return shownChildCount(nullptr);
    }
    const Node* node = nodeOf(parent);
    return node != nullptr ? shownChildCount(node) : 0;
}

int SidebarModel::columnCount(const QModelIndex& /*parent*/) const {
    return 1;
}

bool SidebarModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return shownChildCount(nullptr) > 0;
    }
    const Node* node = nodeOf(parent);
    if (node == nullptr) {
        return false;
    }
    // A collection can always be expanded; its contents arrive after it is.
    return node->kind == RowKind::Collection || shownChildCount(node) > 0;
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const {
    const Node* node = nodeOf(index);
    if (node == nullptr) {
        return {};
    }
    // The placeholder has no name or id; the delegate draws its own text for it.
    if (node->kind == RowKind::NoRequests) {
        return role == KindRole ? QVariant(static_cast<int>(RowKind::NoRequests)) : QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return node->name;
    case KindRole:
        return static_cast<int>(node->kind);
    case IdRole:
        return node->id;
    case CollectionIdRole:
        return collectionOf(node)->id;
    case MethodRole:
        return node->kind == RowKind::Request ? QVariant(methodFor(node->id)) : QVariant();
    // Selection is the model's own state and not the view's; flags() makes no row selectable.
    case SelectedRole:
        return node->kind == RowKind::Request && m_selectedRequestId.has_value() && *m_selectedRequestId == node->id;
    case ExpandedRole:
        return hasContents(node->kind) && isExpanded(node->id);
    case CountRole:
        return hasContents(node->kind) ? QVariant(node->requestCount) : QVariant();
    case MatchWordsRole:
        // Words are given only to rows whose name matched, so a request found by its URL is shown
        // without tints.
        return isFiltering() && m_nameMatches.contains(node->id) ? QVariant(m_filterWords) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const {
    const Node* node = nodeOf(index);
    if (node == nullptr) {
        return Qt::NoItemFlags;
    }
    // Telling the view which rows never have children spares it a hasChildren call per row.
    switch (node->kind) {
    case RowKind::Collection:
        return Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    case RowKind::Folder:
        return Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    case RowKind::Request:
        // Requests accept no drop onto themselves; a drop between them has their folder or
        // collection as its parent.
        return Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
    case RowKind::NoRequests:
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    }
    return Qt::NoItemFlags;
}

// Rejects indexes of other models, whose internal pointers would not be Nodes.
SidebarModel::Node* SidebarModel::nodeOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) {
        return nullptr;
    }
    return static_cast<Node*>(index.internalPointer());
}

QStringList SidebarModel::mimeTypes() const {
    return {kMimeType};
}

QMimeData* SidebarModel::mimeData(const QModelIndexList& indexes) const {
    // Only the first index is dragged. The payload is the tag, a line break and the id, such as
    // "folder" followed by the folder's id.
    const Node* node = indexes.isEmpty() ? nullptr : nodeOf(indexes.first());
    if (node == nullptr || (node->kind != RowKind::Folder && node->kind != RowKind::Request)) {
        return nullptr;
    }
    auto* data = new QMimeData(); // owned by the drag that asked for it
    const QString tag = node->kind == RowKind::Folder ? kFolderTag : kRequestTag;
    data->setData(kMimeType, (tag + u'\n' + node->id).toUtf8());
    return data;
}

Qt::DropActions SidebarModel::supportedDropActions() const {
    return Qt::MoveAction;
}

Qt::DropActions SidebarModel::supportedDragActions() const {
    return Qt::MoveAction;
}

// Decides whether and where a drop is allowed. canDropMimeData() and dropMimeData() both use it,
// so what is offered during the drag is also what is accepted at its end.
std::optional<SidebarModel::DropPlace> SidebarModel::dropPlace(const QMimeData* data, int row,
                                                               const QModelIndex& parent) const {
    if (data == nullptr || !data->hasFormat(kMimeType)) {
        return std::nullopt;
    }
    const QStringList parts = QString::fromUtf8(data->data(kMimeType)).split(u'\n');
    // Exactly a tag and an id are expected; any other number of parts is refused.
    if (parts.size() != 2) {
        return std::nullopt;
    }
    const bool isFolder = parts[0] == kFolderTag;
    const Node* moved = isFolder ? m_folders.value(parts[1]) : m_requests.value(parts[1]);
    if (moved == nullptr || (!isFolder && parts[0] != kRequestTag)) {
        return std::nullopt; // not a row of this workspace
    }
    const Node* target = nodeOf(parent);
    if (target == nullptr || !hasContents(target->kind)) {
        return std::nullopt;
    }
    // A folder may not go into itself or its own subtree, which would cut it off from the
    // collection, so each ancestor of the target is compared.
    if (isFolder) {
        for (const Node* up = target; up != nullptr; up = up->parent) {
            if (up == moved) {
                return std::nullopt;
            }
        }
    }
    int position = std::numeric_limits<int>::max(); // onto the row: last of its kind there
    // A row of -1, meaning onto the target, and a row past the last one both keep the end
    // position.
    if (row >= 0 && row < shownChildCount(target)) {
        // Between rows: counted among the rows of the moved kind before the one it lands above,
        // over all of them, so a drop between rows the filter shows counts the hidden ones too.
        const Node* before = shownChild(target, row);
        // With folders F1, F2 and requests R1, R2, R3, dragging R1 to row 4, above R3, skips the
        // folders and R1 itself and counts only R2. The result is 1, giving R2, R1, R3.
        position = 0;
        for (const auto& child : target->children) {
            if (child.get() == before) {
                break;
            }
            if (child.get() != moved && child->kind == moved->kind) {
                ++position;
            }
        }
    }
    const Node* collection = collectionOf(target);
    return DropPlace{moved->kind, moved->id, collection->id, target->kind == RowKind::Folder ? target->id : QString(),
                     position};
}

bool SidebarModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int /*column*/,
                                   const QModelIndex& parent) const {
    return action == Qt::MoveAction && dropPlace(data, row, parent).has_value();
}

bool SidebarModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int /*column*/,
                                const QModelIndex& parent) {
    if (action != Qt::MoveAction) {
        return false;
    }
    const std::optional<DropPlace> place = dropPlace(data, row, parent);
    if (!place) {
        return false;
    }
    // The result only says that the request was announced; the tree is unchanged at this point.
    emit moveRequested(place->kind, place->id, place->collectionId, place->folderId, place->position);
    // The rows move when the lists reload from storage.
    return true;
}

} // namespace vantiro
