/*
 * Reads and writes saved requests, their header rows and their versions across three tables. Rows
 * pass through readRequest and readVersion, which take columns by position, and version writes
 * share bindVersion, whose parameter numbers fit both the insert and the update. Headers belong to
 * the request and not to a version, so saving one version with headers replaces those that its
 * other versions share. Writes made of several steps run in one transaction, and these can nest.
 */
#include "data/repositories/sqlite_request_repository.h"

#include "data/database/database_manager.h"
#include "data/repositories/sqlite_cascade.h"
#include "data/repositories/sqlite_values.h"
#include "domain/entities/uuid.h"

namespace vantiro {

using namespace sqlite_values;

namespace {

// Column numbers follow the SELECT lists of getByCollectionId and getById, which therefore have to
// stay the same as each other.
HttpRequest readRequest(SQLite::Statement& row) {
    HttpRequest request;
    request.id = readText(row.getColumn(0));
    request.collectionId = readText(row.getColumn(1));
    request.name = readText(row.getColumn(2));
    request.historyEnabled = readBool(row.getColumn(3));
    request.sortOrder = readInt(row.getColumn(4));
    request.folderId = readNullableText(row.getColumn(5));
    return request;
}

// Version rows are read strictly: an unknown method fails the whole read rather than turning into a
// request the user never saved. An unknown body kind is kept as text beside the rest, so the request
// still opens (and says what it cannot show) and a later save writes the kind back unchanged.
RequestVersion readVersion(SQLite::Statement& row) {
    RequestVersion version;
    version.id = readText(row.getColumn(0));
    version.requestId = readText(row.getColumn(1));
    version.versionName = readText(row.getColumn(2));
    version.method = httpMethodFromString(readText(row.getColumn(3)));
    version.url = readText(row.getColumn(4));
    version.body = readNullableText(row.getColumn(5));
    const SQLite::Column bodyType = row.getColumn(6);
    // A NULL kind leaves the default bodyType in place. The text is declared outside the try so
    // that the catch block can still keep it.
    if (!bodyType.isNull()) {
        std::string stored = bodyType.getString();
        try {
            version.bodyType = bodyTypeFromString(stored);
        } catch (const std::invalid_argument&) {
            version.unknownBodyType = std::move(stored);
        }
    }
    version.followRedirects = readBool(row.getColumn(7));
    version.historyEnabled = readNullableBool(row.getColumn(8));
    version.markdown = readNullableText(row.getColumn(9));
    version.sortOrder = readInt(row.getColumn(10));
    version.auth = AuthSetting::fromStorage(readNullableText(row.getColumn(11)));
    version.assertions = Assertion::fromStorage(readNullableText(row.getColumn(12)));
    return version;
}

// Fills parameters 1 to 13 in the column order shared by saveVersion and updateVersion. A new
// column has to be added to both statements, here and in readVersion, and it moves the id that
// updateVersion binds at 14. readVersion counts from 0, so follow_redirects is column 7 there and
// parameter 8 here.
void bindVersion(SQLite::Statement& statement, const RequestVersion& v) {
    statement.bind(1, v.id);
    statement.bind(2, v.requestId);
    statement.bind(3, v.versionName);
    statement.bind(4, std::string(toValue(v.method)));
    statement.bind(5, v.url);
    bindNullable(statement, 6, v.body);
    // Unknown text wins over bodyType, so code that gives such a version a new kind has to clear
    // unknownBodyType, or the old text is written again.
    statement.bind(7, v.unknownBodyType ? *v.unknownBodyType : std::string(toValue(v.bodyType)));
    bindBool(statement, 8, v.followRedirects);
    bindNullable(statement, 9, v.historyEnabled);
    bindNullable(statement, 10, v.markdown);
    statement.bind(11, v.sortOrder);
    // An inheriting version stores NULL, as every version written before authentication existed.
    if (v.auth.mode == AuthMode::inherit) {
        statement.bind(12);
    } else {
        statement.bind(12, v.auth.toStorage());
    }
    // A version without assertions stores NULL, as every version written before assertions existed.
    bindNullable(statement, 13, Assertion::toStorage(v.assertions));
}

// Each row gets a new id, and getRequestHeaders does not return the stored one. A header is
// therefore not updated in place; changing the set means deleting it and inserting it anew.
void insertHeader(DatabaseManager& db, const std::string& requestId, const Header& header) {
    auto insertStatement = db.statement("INSERT OR REPLACE INTO request_headers (id, request_id, key, value, enabled) "
                                        "VALUES (?, ?, ?, ?, ?)");
    SQLite::Statement& insert = *insertStatement;
    insert.bind(1, generateUuid());
    insert.bind(2, requestId);
    insert.bind(3, header.key);
    insert.bind(4, header.value);
    bindBool(insert, 5, header.enabled);
    insert.exec();
}

void deleteHeaders(DatabaseManager& db, const std::string& requestId) {
    auto removeStatement = db.statement("DELETE FROM request_headers WHERE request_id = ?");
    SQLite::Statement& remove = *removeStatement;
    remove.bind(1, requestId);
    remove.exec();
}

} // namespace

std::vector<HttpRequest> SqliteRequestRepository::getByCollectionId(const std::string& collectionId) {
    // The name breaks ties between equal sort_order values.
    auto queryStatement = m_databaseManager.statement(
        "SELECT id, collection_id, name, history_enabled, sort_order, folder_id FROM http_requests "
        "WHERE collection_id = ? ORDER BY sort_order ASC, name ASC");
    SQLite::Statement& query = *queryStatement;
    query.bind(1, collectionId);
    std::vector<HttpRequest> result;
    while (query.executeStep()) {
        result.push_back(readRequest(query));
    }
    return result;
}

std::optional<HttpRequest> SqliteRequestRepository::getById(const std::string& id) {
    auto queryStatement = m_databaseManager.statement(
        "SELECT id, collection_id, name, history_enabled, sort_order, folder_id FROM http_requests WHERE id = ?");
    SQLite::Statement& query = *queryStatement;
    query.bind(1, id);
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return readRequest(query);
}

// Inserts the request, or replaces the row with the same id. REPLACE deletes the old row first, so
// a column not listed here goes back to its default instead of keeping its value. This is how a
// request leaves its folder, which update does not do.
void SqliteRequestRepository::save(const HttpRequest& request) {
    // Without a folder the column is left out, so the replaced row gets NULL.
    const bool withFolder = request.folderId.has_value();
    auto insertStatement =
        m_databaseManager.statement(withFolder ? "INSERT OR REPLACE INTO http_requests (id, collection_id, name, "
                                                 "history_enabled, sort_order, folder_id) VALUES (?, ?, ?, ?, ?, ?)"
                                               : "INSERT OR REPLACE INTO http_requests (id, collection_id, name, "
                                                 "history_enabled, sort_order) VALUES (?, ?, ?, ?, ?)");
    SQLite::Statement& insert = *insertStatement;
    insert.bind(1, request.id);
    insert.bind(2, request.collectionId);
    insert.bind(3, request.name);
    bindBool(insert, 4, request.historyEnabled);
    insert.bind(5, request.sortOrder);
    if (withFolder) {
        insert.bind(6, *request.folderId);
    }
    insert.exec();
}

// Changes the listed columns of an existing row and leaves others alone. If no row has the id,
// nothing is written and no error is raised.
void SqliteRequestRepository::update(const HttpRequest& request) {
    // Without a folder the stored folder is kept: renames copy a request read without folders
    // being resolved, and must not move it.
    const bool withFolder = request.folderId.has_value();
    auto updateStatement =
        m_databaseManager.statement(withFolder ? "UPDATE http_requests SET id = ?, collection_id = ?, name = ?, "
                                                 "history_enabled = ?, sort_order = ?, folder_id = ? WHERE id = ?"
                                               : "UPDATE http_requests SET id = ?, collection_id = ?, name = ?, "
                                                 "history_enabled = ?, sort_order = ? WHERE id = ?");
    SQLite::Statement& update = *updateStatement;
    update.bind(1, request.id);
    update.bind(2, request.collectionId);
    update.bind(3, request.name);
    bindBool(update, 4, request.historyEnabled);
    update.bind(5, request.sortOrder);
    // The id of the WHERE clause comes last: parameter 7 after a folder_id at 6, or 6 itself
    // without one.
    int next = 6;
    if (withFolder) {
        update.bind(next++, *request.folderId);
    }
    update.bind(next, request.id);
    update.exec();
}

void SqliteRequestRepository::remove(const std::string& id) {
    // The shared helper receives the condition and its value, and the transaction holds whatever
    // statements it runs together.
    m_databaseManager.transaction([&] { sqlite_cascade::deleteRequestsWhere(m_databaseManager, "id = ?", id); });
}

std::vector<Header> SqliteRequestRepository::getRequestHeaders(const std::string& requestId) {
    // No ORDER BY: rows come back in insertion order, which is the order the headers were saved.
    auto queryStatement = m_databaseManager.statement(
        "SELECT id, request_id, key, value, enabled FROM request_headers WHERE request_id = ?");
    SQLite::Statement& query = *queryStatement;
    query.bind(1, requestId);
    std::vector<Header> result;
    while (query.executeStep()) {
        // The stored id and request_id are selected but dropped, as a Header is built here from
        // key, value and enabled alone.
        result.push_back(
            Header::create(readText(query.getColumn(2)), readText(query.getColumn(3)), readBool(query.getColumn(4))));
    }
    return result;
}

void SqliteRequestRepository::saveRequestHeader(const std::string& requestId, const Header& header) {
    insertHeader(m_databaseManager, requestId, header);
}

void SqliteRequestRepository::deleteAllRequestHeaders(const std::string& requestId) {
    deleteHeaders(m_databaseManager, requestId);
}

// The delete and the inserts share a transaction, so a failed insert does not leave the request
// with part of its headers. Insertion follows the vector, the order getRequestHeaders depends on,
// and an empty vector clears the set.
void SqliteRequestRepository::replaceRequestHeaders(const std::string& requestId, const std::vector<Header>& headers) {
    m_databaseManager.transaction([&] {
        DatabaseManager& db = m_databaseManager;
        deleteHeaders(db, requestId);
        for (const Header& header : headers) {
            insertHeader(db, requestId, header);
        }
    });
}

// One version that readVersion rejects ends the whole call with an exception, so callers get
// either all versions or none.
std::vector<RequestVersion> SqliteRequestRepository::getVersionsByRequestId(const std::string& requestId) {
    auto queryStatement = m_databaseManager.statement(
        "SELECT id, request_id, version_name, method, url, body, body_type, follow_redirects, "
        "history_enabled, markdown, sort_order, auth, assertions FROM request_versions WHERE request_id = ? "
        "ORDER BY sort_order ASC");
    SQLite::Statement& query = *queryStatement;
    query.bind(1, requestId);
    std::vector<RequestVersion> result;
    while (query.executeStep()) {
        result.push_back(readVersion(query));
    }
    return result;
}

void SqliteRequestRepository::saveVersion(const RequestVersion& version) {
    auto insertStatement = m_databaseManager.statement(
        "INSERT OR REPLACE INTO request_versions (id, request_id, version_name, method, url, body, "
        "body_type, follow_redirects, history_enabled, markdown, sort_order, auth, assertions) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    SQLite::Statement& insert = *insertStatement;
    bindVersion(insert, version);
    insert.exec();
}

// Parameters 1 to 13 come from bindVersion, and 14 picks the row. An id that is not stored changes
// nothing and raises no error.
void SqliteRequestRepository::updateVersion(const RequestVersion& version) {
    auto updateStatement = m_databaseManager.statement(
        "UPDATE request_versions SET id = ?, request_id = ?, version_name = ?, method = ?, url = ?, "
        "body = ?, body_type = ?, follow_redirects = ?, history_enabled = ?, markdown = ?, "
        "sort_order = ?, auth = ?, assertions = ? WHERE id = ?");
    SQLite::Statement& update = *updateStatement;
    bindVersion(update, version);
    update.bind(14, version.id);
    update.exec();
}

// Writes the version and the request's headers as one unit, so a failure in either is not left
// half saved. createVersion chooses the insert, since a plain update would silently do nothing for
// a version not stored yet. The headers go under version.requestId, not under the version's own
// id.
void SqliteRequestRepository::saveVersionWithHeaders(const RequestVersion& version, bool createVersion,
                                                     const std::vector<Header>& headers) {
    m_databaseManager.transaction([&] {
        if (createVersion) {
            saveVersion(version);
        } else {
            updateVersion(version);
        }
        // Nested, this becomes a savepoint of the one transaction.
        replaceRequestHeaders(version.requestId, headers);
    });
}

} // namespace vantiro
