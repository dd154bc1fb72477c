/*
 * Deletes rows together with the rows that refer to them, as a series of DELETE statements sent
 * through run(). Dependents are found by subqueries on the parent table, so child tables are
 * cleared first and the parent last; in the other order the subqueries would find nothing and the
 * children would stay. Collection deletes build on the request and folder deletes.
 */
#include "data/repositories/sqlite_cascade.h"

#include "data/database/database_manager.h"

#include <SQLiteCpp/Statement.h>

namespace vantiro::sqlite_cascade {

void run(DatabaseManager& db, const std::string& sql, const std::string& parameter) {
    auto handle = db.statement(sql);
    SQLite::Statement& statement = *handle;
    // SQLite numbers parameters from 1, and the count comes from the prepared statement, so the
    // text may hold one placeholder or several. The workspace delete of variable values has two,
    // and both get the workspace id.
    for (int i = 1; i <= statement.getBindParameterCount(); ++i) {
        statement.bind(i, parameter);
    }
    statement.exec();
}

void deleteRequestsWhere(DatabaseManager& db, std::string_view condition, const std::string& parameter) {
    const std::string where(condition);
    // With the condition "id = ?" this becomes "SELECT id FROM http_requests WHERE id = ?", and
    // each delete that embeds it takes over its one placeholder.
    const std::string requests = "SELECT id FROM http_requests WHERE " + where;
    // Tokens fetched for a version's own OAuth 2.0 setting go with it.
    run(db, "DELETE FROM auth_tokens WHERE owner_id IN (SELECT id FROM request_versions WHERE request_id IN (" +
                requests + "))",
        parameter);
    // request_versions may go only after the token delete above, which looks up version ids in it.
    for (const char* table : {"request_headers", "request_versions", "scripts", "request_logs"}) {
        run(db, std::string("DELETE FROM ") + table + " WHERE request_id IN (" + requests + ")", parameter);
    }
    run(db, "DELETE FROM http_requests WHERE " + where, parameter);
}

void deleteFoldersWhere(DatabaseManager& db, std::string_view condition, const std::string& parameter) {
    const std::string where(condition);
    const std::string folders = "SELECT id FROM folders WHERE " + where;
    run(db, "DELETE FROM auth_tokens WHERE owner_id IN (" + folders + ")", parameter);
    run(db, "DELETE FROM folder_headers WHERE folder_id IN (" + folders + ")", parameter);
    run(db, "DELETE FROM scripts WHERE folder_id IN (" + folders + ")", parameter);
    run(db, "DELETE FROM folders WHERE " + where, parameter);
}

void deleteCollectionsWhere(DatabaseManager& db, std::string_view condition, const std::string& parameter) {
    const std::string where(condition);
    const std::string collections = "SELECT id FROM collections WHERE " + where;
    // For "id = ?" the condition passed on is "collection_id IN (SELECT id FROM collections WHERE
    // id = ?)", still with one placeholder. The collections rows have to stay until the last
    // statement, since each step looks them up again.
    deleteRequestsWhere(db, "collection_id IN (" + collections + ")", parameter);
    deleteFoldersWhere(db, "collection_id IN (" + collections + ")", parameter);
    run(db, "DELETE FROM auth_tokens WHERE owner_id IN (" + collections + ")", parameter);
    for (const char* table : {"collection_headers", "collection_variables", "scripts"}) {
        run(db, std::string("DELETE FROM ") + table + " WHERE collection_id IN (" + collections + ")", parameter);
    }
    run(db, "DELETE FROM collections WHERE " + where, parameter);
}

void deleteEnvironmentsOfWorkspace(DatabaseManager& db, const std::string& workspaceId) {
    // A value row goes if either its environment or its variable belongs to the workspace, so both
    // parent tables must still be filled when this runs.
    run(db,
        "DELETE FROM environment_variable_values WHERE environment_id IN (SELECT id FROM environments WHERE "
        "workspace_id = ?) OR variable_id IN (SELECT id FROM environment_variables WHERE workspace_id = ?)",
        workspaceId);
    run(db, "DELETE FROM environment_variables WHERE workspace_id = ?", workspaceId);
    run(db, "DELETE FROM environments WHERE workspace_id = ?", workspaceId);
    run(db, "DELETE FROM global_variables WHERE workspace_id = ?", workspaceId);
}

void deleteEnvironment(DatabaseManager& db, const std::string& environmentId) {
    run(db, "DELETE FROM environment_variable_values WHERE environment_id = ?", environmentId);
    run(db, "DELETE FROM environments WHERE id = ?", environmentId);
}

void deleteVariable(DatabaseManager& db, const std::string& variableId) {
    run(db, "DELETE FROM environment_variable_values WHERE variable_id = ?", variableId);
    run(db, "DELETE FROM environment_variables WHERE id = ?", variableId);
}

} // namespace vantiro::sqlite_cascade
