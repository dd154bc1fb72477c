/*
 * Loads and saves what a collection or folder defines for its requests (name, authentication
 * setting, headers), along with the OAuth 2.0 tokens stored per owner. A load reads the owner's
 * row first and then its header rows; a save updates the row and rewrites the headers inside one
 * transaction. Folder loads also carry the parent's id, which lets a chain be climbed from a
 * folder outwards. Statements are borrowed from the manager's cache and go back when their handle
 * leaves scope, which is why handles sit in tight blocks.
 */
#include "data/repositories/sqlite_auth_settings_repository.h"

#include "data/database/database_manager.h"
#include "data/repositories/sqlite_values.h"
#include "domain/entities/uuid.h"

#include <set>

namespace vantiro {

using namespace sqlite_values;

namespace {

// The two header tables differ only in their names; the names are fixed here, never taken from values.
struct HeaderTable {
    // Yields key, value, enabled in that order; readHeaders reads the columns by position.
    const char* selectSql;
    const char* deleteSql;
    // Takes id, owner, key, value, enabled in that order, as replaceHeaders binds them by
    // position.
    const char* insertSql;
};

// These tables have no sort_order column, so the order of insertion, read back through rowid, is
// the order of the headers.
constexpr HeaderTable kCollectionHeaders{
    "SELECT key, value, enabled FROM collection_headers WHERE collection_id = ? ORDER BY rowid",
    "DELETE FROM collection_headers WHERE collection_id = ?",
    "INSERT INTO collection_headers (id, collection_id, key, value, enabled) VALUES (?, ?, ?, ?, ?)"};
constexpr HeaderTable kFolderHeaders{
    "SELECT key, value, enabled FROM folder_headers WHERE folder_id = ? ORDER BY rowid",
    "DELETE FROM folder_headers WHERE folder_id = ?",
    "INSERT INTO folder_headers (id, folder_id, key, value, enabled) VALUES (?, ?, ?, ?, ?)"};

// Returns an empty list both for an owner without headers and for an unknown id.
std::vector<Header> readHeaders(DatabaseManager& db, const HeaderTable& table, const std::string& ownerId) {
    auto queryStatement = db.statement(table.selectSql);
    SQLite::Statement& query = *queryStatement;
    query.bind(1, ownerId);
    std::vector<Header> headers;
    while (query.executeStep()) {
        headers.push_back(
            Header::create(readText(query.getColumn(0)), readText(query.getColumn(1)), readBool(query.getColumn(2))));
    }
    return headers;
}

// Deletes the owner's rows and inserts the list anew, so header ids change with each save and an
// empty list leaves none. It opens no transaction itself: callers wrap it, or a failed insert
// would lose the old headers.
void replaceHeaders(DatabaseManager& db, const HeaderTable& table, const std::string& ownerId,
                    const std::vector<Header>& headers) {
    {
        auto removeStatement = db.statement(table.deleteSql);
        removeStatement->bind(1, ownerId);
        removeStatement->exec();
    }
    for (const Header& header : headers) {
        // Borrowed per header: the handle's end resets and unbinds the cached statement, so the
        // next turn gets the same prepared one back.
        auto insertStatement = db.statement(table.insertSql);
        SQLite::Statement& insert = *insertStatement;
        insert.bind(1, generateUuid());
        insert.bind(2, ownerId);
        insert.bind(3, header.key);
        insert.bind(4, header.value);
        bindBool(insert, 5, header.enabled);
        insert.exec();
    }
}

// Folders inherit by default; a collection has nothing to inherit from, so it stores "none".
void bindAuth(SQLite::Statement& statement, int index, const AuthSetting& auth, AuthMode storedAsNull) {
    // The mode a NULL stands for depends on the owner. With AuthMode::none (collections) a setting
    // of none becomes NULL; with AuthMode::inherit (folders) inherit becomes NULL, while none goes
    // through toStorage() and stays distinct from it.
    if (auth.mode == storedAsNull) {
        statement.bind(index);
    } else {
        statement.bind(index, auth.toStorage());
    }
}

} // namespace

std::optional<ScopeSettings> SqliteAuthSettingsRepository::collectionSettings(const std::string& collectionId) {
    auto queryStatement = m_databaseManager.statement("SELECT name, auth FROM collections WHERE id = ?");
    SQLite::Statement& query = *queryStatement;
    query.bind(1, collectionId);
    if (!query.executeStep()) {
        return std::nullopt;
    }
    ScopeSettings settings;
    settings.id = collectionId;
    settings.name = readText(query.getColumn(0));
    // The none() passed here pairs with the AuthMode::none that saveCollectionSettings gives
    // bindAuth; change both together.
    settings.auth = AuthSetting::fromStorage(readNullableText(query.getColumn(1)), AuthSetting::none());
    // Ends this read before the headers are queried, as the handle lives until return. The columns
    // must be read before this point.
    query.reset();
    settings.headers = readHeaders(m_databaseManager, kCollectionHeaders, collectionId);
    return settings;
}

std::optional<ScopeSettings> SqliteAuthSettingsRepository::folderSettings(const std::string& folderId) {
    auto queryStatement =
        m_databaseManager.statement("SELECT name, parent_folder_id, auth FROM folders WHERE id = ?");
    SQLite::Statement& query = *queryStatement;
    query.bind(1, folderId);
    if (!query.executeStep()) {
        return std::nullopt;
    }
    ScopeSettings settings;
    settings.id = folderId;
    settings.name = readText(query.getColumn(0));
    // Empty for a folder directly in its collection, which is where folderChain stops.
    settings.parentFolderId = readNullableText(query.getColumn(1));
    settings.auth = AuthSetting::fromStorage(readNullableText(query.getColumn(2)));
    query.reset();
    settings.headers = readHeaders(m_databaseManager, kFolderHeaders, folderId);
    return settings;
}

// Inside a caller's transaction this becomes a savepoint, so it can be part of a larger write. An
// id without a row makes the UPDATE change nothing and raises no error by itself.
void SqliteAuthSettingsRepository::saveCollectionSettings(const ScopeSettings& settings) {
    m_databaseManager.transaction([&] {
        {
            auto updateStatement = m_databaseManager.statement("UPDATE collections SET name = ?, auth = ? WHERE id = ?");
            SQLite::Statement& update = *updateStatement;
            update.bind(1, settings.name);
            bindAuth(update, 2, settings.auth, AuthMode::none);
            update.bind(3, settings.id);
            update.exec();
        }
        replaceHeaders(m_databaseManager, kCollectionHeaders, settings.id, settings.headers);
    });
}

// The parent folder is not written, so saving settings never moves a folder, whatever
// parentFolderId holds.
void SqliteAuthSettingsRepository::saveFolderSettings(const ScopeSettings& settings) {
    m_databaseManager.transaction([&] {
        {
            auto updateStatement = m_databaseManager.statement("UPDATE folders SET name = ?, auth = ? WHERE id = ?");
            SQLite::Statement& update = *updateStatement;
            update.bind(1, settings.name);
            bindAuth(update, 2, settings.auth, AuthMode::inherit);
            update.bind(3, settings.id);
            update.exec();
        }
        replaceHeaders(m_databaseManager, kFolderHeaders, settings.id, settings.headers);
    });
}

// The folder part is empty when the request sits directly in its collection; an unknown request
// gives nullopt.
std::optional<AuthSettingsRepository::RequestPlace>
SqliteAuthSettingsRepository::requestPlace(const std::string& requestId) {
    auto queryStatement = m_databaseManager.statement("SELECT collection_id, folder_id FROM http_requests WHERE id = ?");
    SQLite::Statement& query = *queryStatement;
    query.bind(1, requestId);
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return RequestPlace{readText(query.getColumn(0)), readNullableText(query.getColumn(1))};
}

// Lists the folder itself first, then each parent outwards: for A inside B inside C, asking for A
// gives A, B, C. An unknown starting id gives an empty list.
std::vector<ScopeSettings> SqliteAuthSettingsRepository::folderChain(const std::string& folderId) {
    std::vector<ScopeSettings> chain;
    std::set<std::string> seen;
    std::optional<std::string> next = folderId;
    // A folder already seen ends the climb, so parents that form a loop (A in B, B in A) give A, B
    // instead of running forever.
    while (next && seen.insert(*next).second) {
        std::optional<ScopeSettings> folder = folderSettings(*next);
        if (!folder) {
            break;
        }
        // Copied before the folder is moved into the chain, since the move empties it.
        next = folder->parentFolderId;
        chain.push_back(std::move(*folder));
    }
    return chain;
}

std::optional<OAuth2Token> SqliteAuthSettingsRepository::token(const std::string& ownerId) {
    auto queryStatement = m_databaseManager.statement(
        "SELECT access_token, token_type, refresh_token, expires_at, scope FROM auth_tokens WHERE owner_id = ?");
    SQLite::Statement& query = *queryStatement;
    query.bind(1, ownerId);
    if (!query.executeStep()) {
        return std::nullopt;
    }
    OAuth2Token token;
    token.accessToken = readText(query.getColumn(0));
    token.tokenType = readText(query.getColumn(1));
    token.refreshToken = readNullableText(query.getColumn(2));
    // A NULL expiry leaves expiresAt unset, which keeps "no expiry known" apart from a time of 0.
    if (const SQLite::Column expires = query.getColumn(3); !expires.isNull()) {
        token.expiresAt = expires.getInt64();
    }
    token.scope = readText(query.getColumn(4));
    return token;
}

// owner_id is the primary key, so REPLACE swaps the whole row: a new token without a refresh token
// also clears the stored one.
void SqliteAuthSettingsRepository::saveToken(const std::string& ownerId, const OAuth2Token& token) {
    auto insertStatement = m_databaseManager.statement(
        "INSERT OR REPLACE INTO auth_tokens (owner_id, access_token, token_type, refresh_token, expires_at, scope) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    SQLite::Statement& insert = *insertStatement;
    insert.bind(1, ownerId);
    insert.bind(2, token.accessToken);
    insert.bind(3, token.tokenType);
    bindNullable(insert, 4, token.refreshToken);
    if (token.expiresAt) {
        // The cast selects the 64-bit overload of bind.
        insert.bind(5, static_cast<int64_t>(*token.expiresAt));
    } else {
        insert.bind(5);
    }
    insert.bind(6, token.scope);
    insert.exec();
}

// Removing a token that does not exist deletes no row and is not an error.
void SqliteAuthSettingsRepository::removeToken(const std::string& ownerId) {
    auto removeStatement = m_databaseManager.statement("DELETE FROM auth_tokens WHERE owner_id = ?");
    removeStatement->bind(1, ownerId);
    removeStatement->exec();
}

} // namespace vantiro
