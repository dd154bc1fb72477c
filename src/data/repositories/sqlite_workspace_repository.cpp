#include "data/repositories/sqlite_workspace_repository.h"

#include "data/database/database_manager.h"
#include "data/repositories/sqlite_cascade.h"
#include "data/repositories/sqlite_values.h"

namespace vantiro {

using namespace sqlite_values;

namespace {

constexpr const char* kColumns = "SELECT id, name, created_at FROM workspaces";

// The name is not validated again: the default workspace's empty name reads back as empty.
Workspace readWorkspace(SQLite::Statement& row) {
    return Workspace{readText(row.getColumn(0)), readText(row.getColumn(1)), parseDateTime(readText(row.getColumn(2)))};
}

} // namespace

std::vector<Workspace> SqliteWorkspaceRepository::getAll() {
    // The ISO text sorts like the moment it names, so this is newest first.
    auto queryStatement = m_databaseManager.statement(std::string(kColumns) + " ORDER BY created_at DESC");
    SQLite::Statement& query = *queryStatement;
    std::vector<Workspace> result;
    while (query.executeStep()) {
        result.push_back(readWorkspace(query));
    }
    return result;
}

std::optional<Workspace> SqliteWorkspaceRepository::getById(const std::string& id) {
    auto queryStatement = m_databaseManager.statement(std::string(kColumns) + " WHERE id = ?");
    SQLite::Statement& query = *queryStatement;
    query.bind(1, id);
    if (query.executeStep()) {
        return readWorkspace(query);
    }
    return std::nullopt;
}

void SqliteWorkspaceRepository::save(const Workspace& workspace) {
    auto insertStatement =
        m_databaseManager.statement("INSERT OR REPLACE INTO workspaces (id, name, created_at) VALUES (?, ?, ?)");
    SQLite::Statement& insert = *insertStatement;
    insert.bind(1, workspace.id);
    insert.bind(2, workspace.name);
    insert.bind(3, formatDateTime(workspace.createdAt));
    insert.exec();
}

void SqliteWorkspaceRepository::update(const Workspace& workspace) {
    auto updateStatement =
        m_databaseManager.statement("UPDATE workspaces SET id = ?, name = ?, created_at = ? WHERE id = ?");
    SQLite::Statement& update = *updateStatement;
    update.bind(1, workspace.id);
    update.bind(2, workspace.name);
    update.bind(3, formatDateTime(workspace.createdAt));
    update.bind(4, workspace.id);
    update.exec();
}

void SqliteWorkspaceRepository::remove(const std::string& id) {
    // With its collections (and everything in them) and its environments, variables and values
    // (secrets included): all or nothing.
    m_databaseManager.transaction([&] {
        sqlite_cascade::deleteCollectionsWhere(m_databaseManager, "workspace_id = ?", id);
        sqlite_cascade::deleteEnvironmentsOfWorkspace(m_databaseManager, id);
        sqlite_cascade::run(m_databaseManager, "DELETE FROM cookies WHERE workspace_id = ?", id);
        // Its network settings, proxy password and passphrases included.
        for (const char* table : {"network_settings", "network_ca_certificates", "network_client_certificates"}) {
            sqlite_cascade::run(m_databaseManager, std::string("DELETE FROM ") + table + " WHERE workspace_id = ?",
                                id);
        }
        sqlite_cascade::run(m_databaseManager, "DELETE FROM workspaces WHERE id = ?", id);
    });
}

} // namespace vantiro
