/*
 * Stores scripts that belong to a request, a folder or a collection, and gathers those that apply
 * to one request. The owner is told by which of three id columns is filled; ownerColumn and
 * ownerOf map between that layout and ScriptOwner. setScript deletes before it saves, in one
 * transaction, and getRunChain orders the scripts from the collection inwards to the request.
 */
#include "data/repositories/sqlite_script_repository.h"

#include "data/database/database_manager.h"
#include "domain/entities/text_utils.h"

#include <SQLiteCpp/Statement.h>

namespace vantiro {
namespace {

// readScript takes these by position. getRunChain spells out the same order and adds the owner's
// name as column 7, so a change here is needed there too.
constexpr const char* kColumns = "id, request_id, type, code, sort_order, folder_id, collection_id";

std::optional<std::string> optionalText(const SQLite::Column& column) {
    return column.isNull() ? std::nullopt : std::optional<std::string>(column.getString());
}

Script readScript(SQLite::Statement& row) {
    Script script;
    script.id = row.getColumn(0).getString();
    script.requestId = row.getColumn(1).isNull() ? std::string() : row.getColumn(1).getString();
    script.type = scriptTypeFromString(row.getColumn(2).getString());
    script.code = row.getColumn(3).getString();
    script.sortOrder = row.getColumn(4).getInt();
    script.folderId = optionalText(row.getColumn(5));
    script.collectionId = optionalText(row.getColumn(6));
    return script;
}

// Returns a fixed column name to be joined into the SQL, since a column cannot be a bound
// parameter; the owner's id is still bound.
const char* ownerColumn(ScriptOwner::Kind kind) {
    switch (kind) {
    case ScriptOwner::Kind::folder:
        return "folder_id";
    case ScriptOwner::Kind::collection:
        return "collection_id";
    case ScriptOwner::Kind::request:
        break;
    }
    return "request_id";
}

// The folder and the collection are tested before the request, because requestId reads as an empty
// string when its column is NULL.
ScriptOwner ownerOf(const Script& script) {
    if (script.folderId) {
        return ScriptOwner{ScriptOwner::Kind::folder, *script.folderId};
    }
    if (script.collectionId) {
        return ScriptOwner{ScriptOwner::Kind::collection, *script.collectionId};
    }
    return ScriptOwner{ScriptOwner::Kind::request, script.requestId};
}

} // namespace

void SqliteScriptRepository::save(const Script& script) {
    auto insertStatement = m_databaseManager.statement(
        "INSERT OR REPLACE INTO scripts (id, request_id, type, code, sort_order, folder_id, collection_id) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    SQLite::Statement& insert = *insertStatement;
    insert.bind(1, script.id);
    if (script.folderId || script.collectionId) {
        insert.bind(2); // the one owner is the folder or the collection
    } else {
        insert.bind(2, script.requestId);
    }
    insert.bind(3, std::string(toValue(script.type)));
    insert.bind(4, script.code);
    insert.bind(5, script.sortOrder);
    script.folderId ? insert.bind(6, *script.folderId) : insert.bind(6);
    script.collectionId ? insert.bind(7, *script.collectionId) : insert.bind(7);
    insert.exec();
}

std::vector<Script> SqliteScriptRepository::getByOwner(const ScriptOwner& owner) {
    auto query = m_databaseManager.statement(std::string("SELECT ") + kColumns + " FROM scripts WHERE " +
                                             ownerColumn(owner.kind) + " = ? ORDER BY type, sort_order, rowid");
    query->bind(1, owner.id);
    std::vector<Script> scripts;
    while (query->executeStep()) {
        scripts.push_back(readScript(*query));
    }
    return scripts;
}

void SqliteScriptRepository::setScript(const ScriptOwner& owner, ScriptType type, const std::string& code) {
    // Removing the old scripts of this type first means a new one replaces them. Blank code stops
    // after the delete, which makes this the way to remove a script; other code is passed on
    // untrimmed.
    m_databaseManager.transaction([&] {
        auto remove = m_databaseManager.statement(std::string("DELETE FROM scripts WHERE ") + ownerColumn(owner.kind) +
                                                  " = ? AND type = ?");
        remove->bind(1, owner.id);
        remove->bind(2, std::string(toValue(type)));
        remove->exec();
        if (trimWhitespace(code).empty()) {
            return;
        }
        Script script = Script::create(owner.kind == ScriptOwner::Kind::request ? owner.id : std::string(), type, code);
        if (owner.kind == ScriptOwner::Kind::folder) {
            script.folderId = owner.id;
        } else if (owner.kind == ScriptOwner::Kind::collection) {
            script.collectionId = owner.id;
        }
        save(script);
    });
}

std::vector<OwnedScript> SqliteScriptRepository::getRunChain(const std::string& requestId) {
    // Folders are walked from the request outwards; the depth bound stops a corrupt parent cycle.
    auto query = m_databaseManager.statement(
        "WITH RECURSIVE chain(folder_id, depth) AS ("
        " SELECT folder_id, 1 FROM http_requests WHERE id = ?1 AND folder_id IS NOT NULL"
        " UNION ALL"
        " SELECT f.parent_folder_id, chain.depth + 1 FROM folders f JOIN chain ON f.id = chain.folder_id"
        " WHERE f.parent_folder_id IS NOT NULL AND chain.depth < 1000)"
        " SELECT s.id, s.request_id, s.type, s.code, s.sort_order, s.folder_id, s.collection_id,"
        " COALESCE((SELECT name FROM folders WHERE id = s.folder_id),"
        " (SELECT name FROM collections WHERE id = s.collection_id),"
        " (SELECT name FROM http_requests WHERE id = s.request_id), ''),"
        " CASE WHEN s.collection_id IS NOT NULL THEN 1000000"
        " WHEN s.folder_id IS NOT NULL THEN (SELECT MIN(depth) FROM chain WHERE chain.folder_id = s.folder_id)"
        " ELSE 0 END AS rank"
        " FROM scripts s"
        " WHERE s.request_id = ?1 OR s.folder_id IN (SELECT folder_id FROM chain)"
        " OR s.collection_id = (SELECT collection_id FROM http_requests WHERE id = ?1)"
        " ORDER BY rank DESC, s.sort_order, s.rowid");
    // For a request in folder B inside folder A, chain holds (B, 1) and (A, 2). Ranks are then
    // 1000000 for the collection, 2 for A, 1 for B and 0 for the request, and sorting downwards
    // lists the collection first. Depth stops at 1000, well below the collection's rank, and MIN
    // picks the nearest place when a cycle repeats a folder. ?1 is one parameter used three times,
    // hence the single bind.
    query->bind(1, requestId);
    std::vector<OwnedScript> scripts;
    while (query->executeStep()) {
        Script script = readScript(*query);
        // Worked out before script is moved from in the next statement.
        ScriptOwner owner = ownerOf(script);
        scripts.push_back(OwnedScript{std::move(script), std::move(owner), query->getColumn(7).getString()});
    }
    return scripts;
}

} // namespace vantiro
