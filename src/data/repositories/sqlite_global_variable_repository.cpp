/*
 * Keeps a workspace's global variables in SQLite and guards that a key is used once per workspace.
 * There are two ways to write: save works on a whole variable identified by id and refuses a key
 * clash, while setValue works by workspace and key and creates, changes or deletes as needed. Both
 * end in the private insert when a row must be written whole, and both run in a transaction so
 * that the lookup and the write belong together.
 */
#include "data/repositories/sqlite_global_variable_repository.h"

#include "data/database/database_manager.h"

#include <SQLiteCpp/Statement.h>

#include <stdexcept>

namespace vantiro {

// The key settles equal sort_order values, so the list order stays repeatable.
std::vector<GlobalVariable> SqliteGlobalVariableRepository::getByWorkspaceId(const std::string& workspaceId) {
    auto query = m_databaseManager.statement(
        "SELECT id, workspace_id, key, value, is_secret, sort_order FROM global_variables "
        "WHERE workspace_id = ? ORDER BY sort_order, key");
    query->bind(1, workspaceId);
    std::vector<GlobalVariable> variables;
    while (query->executeStep()) {
        variables.push_back(GlobalVariable{query->getColumn(0).getString(), query->getColumn(1).getString(),
                                           query->getColumn(2).getString(), query->getColumn(3).getString(),
                                           query->getColumn(4).getInt() != 0, query->getColumn(5).getInt()});
    }
    return variables;
}

// Replaces the row with the same id, or adds one. It does not look for key clashes itself; save
// does that beforehand, and setValue gets here only after finding no row with the key.
void SqliteGlobalVariableRepository::insert(const GlobalVariable& variable) {
    auto statement = m_databaseManager.statement(
        "INSERT OR REPLACE INTO global_variables (id, workspace_id, key, value, is_secret, sort_order) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    statement->bind(1, variable.id);
    statement->bind(2, variable.workspaceId);
    statement->bind(3, variable.key);
    statement->bind(4, variable.value);
    statement->bind(5, variable.isSecret ? 1 : 0);
    statement->bind(6, variable.sortOrder);
    statement->exec();
}

void SqliteGlobalVariableRepository::save(const GlobalVariable& variable) {
    m_databaseManager.transaction([&] {
        // Leaving out the variable's own id lets it be saved again under its unchanged key; only
        // another variable with that key counts as a clash.
        auto clash = m_databaseManager.statement(
            "SELECT 1 FROM global_variables WHERE workspace_id = ? AND key = ? AND id <> ?");
        clash->bind(1, variable.workspaceId);
        clash->bind(2, variable.key);
        clash->bind(3, variable.id);
        if (clash->executeStep()) {
            throw std::invalid_argument("Variable \"" + variable.key + "\" already exists");
        }
        insert(variable);
    });
}

// An unknown id deletes nothing and raises no error.
void SqliteGlobalVariableRepository::remove(const std::string& id) {
    auto statement = m_databaseManager.statement("DELETE FROM global_variables WHERE id = ?");
    statement->bind(1, id);
    statement->exec();
}

void SqliteGlobalVariableRepository::setValue(const std::string& workspaceId, const std::string& key,
                                              const std::optional<std::string>& value, bool isSecret) {
    m_databaseManager.transaction([&] {
        // No value means delete, unlike an empty string, which is stored as a value. Deleting a
        // key that does not exist is silently accepted.
        if (!value) {
            auto remove =
                m_databaseManager.statement("DELETE FROM global_variables WHERE workspace_id = ? AND key = ?");
            remove->bind(1, workspaceId);
            remove->bind(2, key);
            remove->exec();
            return;
        }
        // Only the value changes, so an existing variable keeps its id, order and secret flag;
        // isSecret applies just to a newly created one.
        auto update =
            m_databaseManager.statement("UPDATE global_variables SET value = ? WHERE workspace_id = ? AND key = ?");
        update->bind(1, *value);
        update->bind(2, workspaceId);
        update->bind(3, key);
        update->exec();
        // A matched row counts as changed even when the value is the same, so zero means that the
        // key does not exist yet.
        if (m_databaseManager.database().getChanges() > 0) {
            return;
        }
        GlobalVariable variable = GlobalVariable::create(workspaceId, key, *value, isSecret);
        // Puts the new variable last: numbers 0, 1, 2 give 3, and a workspace without variables
        // gives 0.
        auto last = m_databaseManager.statement(
            "SELECT COALESCE(MAX(sort_order) + 1, 0) FROM global_variables WHERE workspace_id = ?");
        last->bind(1, workspaceId);
        if (last->executeStep()) {
            variable.sortOrder = last->getColumn(0).getInt();
        }
        insert(variable);
    });
}

} // namespace vantiro
