/*
 * Maps Collection entities to rows of one table: reads run a shared SELECT through
 * readCollection(), and writes share bindColumns(). Column positions tie these together, so a new
 * field has to be added to the SELECT, the reader, the binder and both write statements in
 * matching order. Removal is handed to the cascade deletes inside one transaction.
 */
#include "data/repositories/sqlite_collection_repository.h"

#include "data/database/database_manager.h"
#include "data/repositories/sqlite_cascade.h"
#include "data/repositories/sqlite_values.h"

namespace vantiro {

using namespace sqlite_values;

namespace {

constexpr const char* kSelect = "SELECT id, workspace_id, name, history_enabled, markdown, sort_order FROM collections";

Collection readCollection(SQLite::Statement& row) {
    return Collection{readText(row.getColumn(0)), readText(row.getColumn(1)),         readText(row.getColumn(2)),
                      readBool(row.getColumn(3)), readNullableText(row.getColumn(4)), readInt(row.getColumn(5))};
}

// Fills parameters 1 to 6, which stand in the same order in the INSERT of save() and in the SET
// list of update().
void bindColumns(SQLite::Statement& statement, const Collection& c) {
    statement.bind(1, c.id);
    statement.bind(2, c.workspaceId);
    statement.bind(3, c.name);
    bindBool(statement, 4, c.historyEnabled);
    bindNullable(statement, 5, c.markdown);
    statement.bind(6, c.sortOrder);
}

} // namespace

std::vector<Collection> SqliteCollectionRepository::getByWorkspaceId(const std::string& workspaceId) {
    // Names compare byte-wise (SQLite's default collation): "A" < "a" < "b".
    auto queryStatement =
        m_databaseManager.statement(std::string(kSelect) + " WHERE workspace_id = ? ORDER BY sort_order ASC, name ASC");
    SQLite::Statement& query = *queryStatement;
    query.bind(1, workspaceId);
    std::vector<Collection> result;
    while (query.executeStep()) {
        result.push_back(readCollection(query));
    }
    return result;
}

std::optional<Collection> SqliteCollectionRepository::getById(const std::string& id) {
    auto queryStatement = m_databaseManager.statement(std::string(kSelect) + " WHERE id = ?");
    SQLite::Statement& query = *queryStatement;
    query.bind(1, id);
    if (query.executeStep()) {
        return readCollection(query);
    }
    return std::nullopt;
}

// An existing row with the same id is removed and written anew, so a column missing from the list
// falls back to its default; update() leaves such columns as stored.
void SqliteCollectionRepository::save(const Collection& collection) {
    auto insertStatement = m_databaseManager.statement(
        "INSERT OR REPLACE INTO collections (id, workspace_id, name, history_enabled, markdown, "
        "sort_order) VALUES (?, ?, ?, ?, ?, ?)");
    SQLite::Statement& insert = *insertStatement;
    bindColumns(insert, collection);
    insert.exec();
}

void SqliteCollectionRepository::update(const Collection& collection) {
    auto updateStatement =
        m_databaseManager.statement("UPDATE collections SET id = ?, workspace_id = ?, name = ?, history_enabled = ?, "
                                    "markdown = ?, sort_order = ? WHERE id = ?");
    SQLite::Statement& update = *updateStatement;
    bindColumns(update, collection);
    // Parameters 1 to 6 are the SET list, so the id in WHERE is the seventh. If no row has this
    // id, nothing changes and no error is raised here.
    update.bind(7, collection.id);
    update.exec();
}

void SqliteCollectionRepository::remove(const std::string& id) {
    // With its headers, folders and requests (their headers, versions, scripts and logs): all or nothing.
    m_databaseManager.transaction([&] { sqlite_cascade::deleteCollectionsWhere(m_databaseManager, "id = ?", id); });
}

} // namespace vantiro
