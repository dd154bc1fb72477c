/*
 * Stores a tree of folders and requests in SQLite and keeps the order of siblings. A row's
 * position is its collection, its parent folder (NULL at the top level) and a sort_order that
 * counts within one level only. Helpers in the unnamed namespace validate names and target places,
 * find a folder's subtree and renumber a level; the public methods combine them. Creating, moving
 * and removing run inside a transaction, with checks first and writes after. Moves write the row
 * into its new level before renumbering that level.
 */
#include "data/repositories/sqlite_folder_repository.h"

#include "data/database/database_manager.h"
#include "data/repositories/sqlite_cascade.h"
#include "data/repositories/sqlite_values.h"
#include "domain/entities/text_utils.h"

#include <algorithm>
#include <stdexcept>

namespace vantiro {

using namespace sqlite_values;

namespace {

// The folder bound to "?" and every folder below it. UNION (not UNION ALL) drops rows already
// seen, so a stored cycle of parents ends the walk instead of looping.
const std::string kSubtree = "WITH RECURSIVE subtree(id) AS (SELECT ? UNION SELECT f.id FROM folders f "
                             "JOIN subtree s ON f.parent_folder_id = s.id) SELECT id FROM subtree";
// Each of these two fragments holds a single "?" for the root folder's id. Whoever embeds one must
// bind that id at the position where the fragment falls in the finished statement: first in a
// plain WHERE, second when a SET value comes before it.
const std::string kRequestsWithin = "folder_id IN (" + kSubtree + ")";
const std::string kFoldersWithin = "id IN (" + kSubtree + ")";

// Shared by the place check, rename and moveFolder, so a missing folder reads the same from each
// of them.
const char* const kFolderNotFound = "Folder not found";

// Returns the trimmed name, and throws when nothing is left, so a name of spaces alone is refused.
// Callers must store the returned text, not their argument.
std::string validName(const std::string& name) {
    std::string trimmed = trimWhitespace(name);
    if (trimmed.empty()) {
        throw std::invalid_argument("Folder name cannot be empty");
    }
    return trimmed;
}

// Reads by column position, so every SELECT passed here must list id, collection_id,
// parent_folder_id, name and sort_order in that order. The parent is read as nullable because
// top-level folders have none.
Folder readFolder(SQLite::Statement& row) {
    return Folder{readText(row.getColumn(0)), readText(row.getColumn(1)), readNullableText(row.getColumn(2)),
                  readText(row.getColumn(3)), readInt(row.getColumn(4))};
}

// Gives nullopt for an unknown id and leaves it to the caller whether that is an error: checkPlace
// and moveFolder throw, while findRequestPlace just stops climbing.
std::optional<Folder> findFolder(DatabaseManager& db, const std::string& folderId) {
    auto query = db.statement("SELECT id, collection_id, parent_folder_id, name, sort_order FROM folders WHERE id = ?");
    query->bind(1, folderId);
    if (!query->executeStep()) {
        return std::nullopt;
    }
    return readFolder(*query);
}

// The place's folder must be a folder of the place's collection, and the collection must exist.
void checkPlace(DatabaseManager& db, const TreePlace& place) {
    // Only the existence of a row matters here, hence the constant instead of a column.
    auto collection = db.statement("SELECT 1 FROM collections WHERE id = ?");
    collection->bind(1, place.collectionId);
    if (!collection->executeStep()) {
        throw std::invalid_argument("Collection not found");
    }
    // No folder means the top level of the collection, which needs no further check.
    if (place.folderId) {
        const std::optional<Folder> folder = findFolder(db, *place.folderId);
        // A folder from another collection is reported like a missing one. Accepting it would give
        // a row whose collection_id disagrees with its parent's.
        if (!folder || folder->collectionId != place.collectionId) {
            throw std::invalid_argument(kFolderNotFound);
        }
    }
}

// The ids of one level of one kind (`table` is http_requests with `parentColumn` folder_id, or
// folders with parent_folder_id), in the order the tree shows them.
std::vector<std::pair<std::string, int>> levelOf(DatabaseManager& db, const std::string& table,
                                                 const std::string& parentColumn, const TreePlace& place) {
    // Table and column names cannot be bound as parameters, so they are joined into the text; the
    // callers in this file pass literals. "IS ?" is used because "= NULL" matches nothing in SQL,
    // while IS finds top-level rows when NULL is bound and compares normally otherwise. Name and
    // id settle equal sort_order values, so the order is repeatable.
    auto query = db.statement("SELECT id, sort_order FROM " + table + " WHERE collection_id = ? AND " + parentColumn +
                              " IS ? ORDER BY sort_order ASC, name ASC, id ASC");
    query->bind(1, place.collectionId);
    bindNullable(*query, 2, place.folderId);
    std::vector<std::pair<std::string, int>> ids;
    while (query->executeStep()) {
        ids.emplace_back(readText(query->getColumn(0)), readInt(query->getColumn(1)));
    }
    return ids;
}

// Puts `movedId` at `place.index` of its new level and numbers the level 0, 1, 2...; only rows
// whose number changes are written.
void renumberLevel(DatabaseManager& db, const std::string& table, const std::string& parentColumn,
                   const TreePlace& place, const std::string& movedId) {
    // The moved row must already be stored in this level, since the list is read back from the
    // database.
    std::vector<std::pair<std::string, int>> level = levelOf(db, table, parentColumn, place);
    const auto moved =
        std::find_if(level.begin(), level.end(), [&movedId](const auto& entry) { return entry.first == movedId; });
    // The row is not in this level, so there is nothing to place and no number is touched.
    if (moved == level.end()) {
        return;
    }
    // Copied before the erase, which invalidates the iterator.
    auto entry = *moved;
    level.erase(moved);
    // The index counts positions with the moved row already taken out. With A, B, C and A moved to
    // index 2, the remaining list is B, C and the result is B, C, A. The size is then 2, so an
    // index of 9 also means the end, and a negative one means the front.
    const auto index = static_cast<std::ptrdiff_t>(std::clamp(place.index, 0, static_cast<int>(level.size())));
    level.insert(level.begin() + index, entry);
    for (std::size_t i = 0; i < level.size(); ++i) {
        // Compares against the number read from the database. Moving C to the front of A=0, B=1,
        // C=2 first stores C=0; the new order C, A, B then needs writes only for A (0 to 1) and B
        // (1 to 2).
        if (level[i].second != static_cast<int>(i)) {
            auto update = db.statement("UPDATE " + table + " SET sort_order = ? WHERE id = ?");
            update->bind(1, static_cast<int>(i));
            update->bind(2, level[i].first);
            update->exec();
        }
    }
}

} // namespace

// Writes the folder exactly as given, replacing a whole row that has the same id. The name is not
// trimmed and the place is not checked here; create does both before calling this.
void SqliteFolderRepository::save(const Folder& folder) {
    auto insertStatement = m_databaseManager.statement(
        "INSERT OR REPLACE INTO folders (id, collection_id, parent_folder_id, name, sort_order) "
        "VALUES (?, ?, ?, ?, ?)");
    SQLite::Statement& insert = *insertStatement;
    insert.bind(1, folder.id);
    insert.bind(2, folder.collectionId);
    bindNullable(insert, 3, folder.parentFolderId);
    insert.bind(4, folder.name);
    insert.bind(5, folder.sortOrder);
    insert.exec();
}

// Returns a flat list covering all levels of the collection. Since sort_order restarts in each
// level, a child can come before its parent, so a caller building a tree must link by parent id
// and not rely on the order.
std::vector<Folder> SqliteFolderRepository::getByCollectionId(const std::string& collectionId) {
    auto query = m_databaseManager.statement(
        "SELECT id, collection_id, parent_folder_id, name, sort_order FROM folders WHERE collection_id = ? "
        "ORDER BY sort_order ASC, name ASC");
    query->bind(1, collectionId);
    std::vector<Folder> result;
    while (query->executeStep()) {
        result.push_back(readFolder(*query));
    }
    return result;
}

// Folders carry no workspace of their own, so it is reached through the collection; a folder whose
// collection row does not exist is left out by the inner join.
std::vector<Folder> SqliteFolderRepository::getByWorkspaceId(const std::string& workspaceId) {
    auto query = m_databaseManager.statement(
        "SELECT f.id, f.collection_id, f.parent_folder_id, f.name, f.sort_order FROM folders f "
        "JOIN collections c ON c.id = f.collection_id WHERE c.workspace_id = ? ORDER BY f.sort_order ASC, f.name ASC");
    query->bind(1, workspaceId);
    std::vector<Folder> result;
    while (query->executeStep()) {
        result.push_back(readFolder(*query));
    }
    return result;
}

// The window function numbers each request's versions by sort_order, with rowid settling ties, and
// the join keeps number 1. With versions at sort_order 0 and 1, the method and URL come from the
// one at 0. The LEFT JOIN keeps requests without versions in the list, with NULL in those two
// columns.
std::vector<RequestSummary> SqliteFolderRepository::getRequestSummaries(const std::string& workspaceId) {
    // One pass over the versions picks each request's first (a correlated lookup per request would
    // scan the versions once per request: the table has no index on request_id).
    auto query = m_databaseManager.statement(
        "SELECT r.id, r.collection_id, r.folder_id, r.name, r.sort_order, v.method, v.url FROM http_requests r "
        "JOIN collections c ON c.id = r.collection_id "
        "LEFT JOIN (SELECT request_id, method, url, row_number() OVER (PARTITION BY request_id ORDER BY sort_order, "
        "rowid) AS n FROM request_versions) v ON v.request_id = r.id AND v.n = 1 "
        "WHERE c.workspace_id = ? ORDER BY r.sort_order ASC, r.name ASC");
    query->bind(1, workspaceId);
    std::vector<RequestSummary> result;
    while (query->executeStep()) {
        result.push_back(RequestSummary{readText(query->getColumn(0)), readText(query->getColumn(1)),
                                        readNullableText(query->getColumn(2)), readText(query->getColumn(3)),
                                        readInt(query->getColumn(4)), readText(query->getColumn(5)),
                                        readText(query->getColumn(6))});
    }
    return result;
}

// Starts at the request's own folder and climbs parent by parent, giving ids and names as two
// lists whose entries match by index. An unknown request yields nullopt; a top-level request
// yields empty lists.
std::optional<RequestPlace> SqliteFolderRepository::findRequestPlace(const std::string& requestId) {
    auto request = m_databaseManager.statement(
        "SELECT r.collection_id, r.folder_id, c.name FROM http_requests r LEFT JOIN collections c ON c.id = "
        "r.collection_id WHERE r.id = ?");
    request->bind(1, requestId);
    if (!request->executeStep()) {
        return std::nullopt;
    }
    // The LEFT JOIN means a request is still found when its collection row does not exist; the
    // collection name column is then NULL.
    RequestPlace place{readText(request->getColumn(0)), {}, readText(request->getColumn(2)), {}};
    std::optional<std::string> folderId = readNullableText(request->getColumn(1));
    // Ends at the top level, or when an id is already in the path, so a stored cycle of parents
    // cannot loop forever.
    while (folderId &&
           std::find(place.folderPath.begin(), place.folderPath.end(), *folderId) == place.folderPath.end()) {
        const std::optional<Folder> folder = findFolder(m_databaseManager, *folderId);
        // A parent id without a row ends the climb, and the part of the path gathered so far is
        // still returned.
        if (!folder) {
            break;
        }
        place.folderPath.push_back(*folderId);
        place.folderNames.push_back(folder->name);
        folderId = folder->parentFolderId;
    }
    // The climb collects from the inside out. For a request in C, inside B, inside A, it gathers
    // C, B, A and returns A, B, C. Both lists must be turned, or names would no longer match their
    // ids.
    std::reverse(place.folderPath.begin(), place.folderPath.end());
    std::reverse(place.folderNames.begin(), place.folderNames.end());
    return place;
}

// Appends a new folder at the end of its level. The name is validated before the transaction
// opens; the place check, the numbering and the insert share one transaction, so the number is
// chosen and used as one unit.
Folder SqliteFolderRepository::create(const std::string& collectionId, const std::optional<std::string>& parentFolderId,
                                      const std::string& name) {
    Folder folder = Folder::create(collectionId, validName(name), parentFolderId);
    return m_databaseManager.transaction([&] {
        // The index is a filler, as checkPlace does not look at it.
        checkPlace(m_databaseManager, TreePlace{collectionId, parentFolderId, 0});
        // One past the highest number, so gaps are not refilled: 0, 1, 4 gives 5. In an empty
        // level max is NULL, so is NULL + 1, and coalesce turns it into 0.
        auto last = m_databaseManager.statement(
            "SELECT coalesce(max(sort_order) + 1, 0) FROM folders WHERE collection_id = ? AND parent_folder_id IS ?");
        last->bind(1, collectionId);
        bindNullable(*last, 2, parentFolderId);
        // An aggregate without GROUP BY yields one row even when nothing matches, so the result
        // needs no check.
        last->executeStep();
        folder.sortOrder = readInt(last->getColumn(0));
        save(folder);
        return folder;
    });
}

void SqliteFolderRepository::rename(const std::string& folderId, const std::string& name) {
    const std::string trimmed = validName(name);
    auto update = m_databaseManager.statement("UPDATE folders SET name = ? WHERE id = ?");
    update->bind(1, trimmed);
    update->bind(2, folderId);
    // SQLite counts a matched row as changed even if the name stays the same, so zero means that
    // no folder has this id.
    if (update->exec() == 0) {
        throw std::invalid_argument(kFolderNotFound);
    }
}

// Counts requests at any depth below the folder, not just its direct ones. The walk starts from
// the bound id itself without checking that such a folder exists.
int SqliteFolderRepository::countRequestsWithin(const std::string& folderId) {
    auto query = m_databaseManager.statement("SELECT count(*) FROM http_requests WHERE " + kRequestsWithin);
    query->bind(1, folderId);
    query->executeStep();
    return readInt(query->getColumn(0));
}

// Deletes a folder, its subfolders and their requests, and returns the ids of those requests.
// Subfolder ids are not reported.
std::vector<std::string> SqliteFolderRepository::removeWithContents(const std::string& folderId) {
    return m_databaseManager.transaction([&] {
        std::vector<std::string> removed;
        {
            // The ids must be read before the deletes, as they cannot be found afterwards. The
            // enclosing block lets go of the query before the deletes start.
            auto query = m_databaseManager.statement("SELECT id FROM http_requests WHERE " + kRequestsWithin);
            query->bind(1, folderId);
            while (query->executeStep()) {
                removed.push_back(readText(query->getColumn(0)));
            }
        }
        // Requests go first because their condition walks the folders table. With the folders
        // deleted already, the walk would find only the root id and miss requests in subfolders.
        sqlite_cascade::deleteRequestsWhere(m_databaseManager, kRequestsWithin, folderId);
        sqlite_cascade::deleteFoldersWhere(m_databaseManager, kFoldersWithin, folderId);
        return removed;
    });
}

// Moves within a level, between folders or between collections all take this one path. The level
// left behind is not renumbered: it keeps a gap, which does not alter its order.
void SqliteFolderRepository::moveRequest(const std::string& requestId, const TreePlace& place) {
    m_databaseManager.transaction([&] {
        checkPlace(m_databaseManager, place);
        auto update = m_databaseManager.statement(
            "UPDATE http_requests SET collection_id = ?, folder_id = ?, sort_order = ? WHERE id = ?");
        update->bind(1, place.collectionId);
        bindNullable(*update, 2, place.folderId);
        // A provisional number, possibly equal to a sibling's or out of range; renumberLevel
        // settles the final one.
        update->bind(3, place.index);
        update->bind(4, requestId);
        if (update->exec() == 0) {
            throw std::invalid_argument("Request not found");
        }
        // Has to follow the update, because renumberLevel looks for the request in its new level
        // and does nothing if it is not there.
        renumberLevel(m_databaseManager, "http_requests", "folder_id", place, requestId);
    });
}

// Moves a folder with everything below it. Descendants keep their parents and numbers; only their
// collection_id may change. As with requests, the old level keeps its gap.
void SqliteFolderRepository::moveFolder(const std::string& folderId, const TreePlace& place) {
    m_databaseManager.transaction([&] {
        checkPlace(m_databaseManager, place);
        const std::optional<Folder> folder = findFolder(m_databaseManager, folderId);
        if (!folder) {
            throw std::invalid_argument(kFolderNotFound);
        }
        // A move to the top level cannot create a cycle. Otherwise the target must lie outside the
        // moved subtree, which includes the folder itself, or the branch would be cut off from the
        // root and point back at itself.
        if (place.folderId) {
            auto within =
                m_databaseManager.statement("SELECT count(*) FROM folders WHERE " + kFoldersWithin + " AND id = ?");
            // The subtree's "?" comes first in the text, then the candidate parent's id.
            within->bind(1, folderId);
            within->bind(2, *place.folderId);
            within->executeStep();
            if (readInt(within->getColumn(0)) > 0) {
                throw std::invalid_argument("A folder cannot be moved into itself");
            }
        }
        // Every folder and request row stores its collection, so changing collection means
        // rewriting the whole subtree and not just the moved folder. The walk follows parent ids
        // alone, so updating one table does not disturb the condition for the other.
        if (folder->collectionId != place.collectionId) {
            for (const char* table : {"http_requests", "folders"}) {
                // Converting to std::string compares the text; comparing the two char pointers
                // would not.
                const std::string& condition = std::string(table) == "folders" ? kFoldersWithin : kRequestsWithin;
                auto update = m_databaseManager.statement(std::string("UPDATE ") + table +
                                                          " SET collection_id = ? WHERE " + condition);
                // The SET value precedes the subtree condition, so here the folder id is the
                // second parameter.
                update->bind(1, place.collectionId);
                update->bind(2, folderId);
                update->exec();
            }
        }
        // Runs even when the parent stays the same, which is how reordering within one level
        // works.
        auto update =
            m_databaseManager.statement("UPDATE folders SET parent_folder_id = ?, sort_order = ? WHERE id = ?");
        bindNullable(*update, 1, place.folderId);
        update->bind(2, place.index);
        update->bind(3, folderId);
        update->exec();
        renumberLevel(m_databaseManager, "folders", "parent_folder_id", place, folderId);
    });
}

} // namespace vantiro
