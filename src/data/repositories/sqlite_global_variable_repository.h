/*
 * Declares the SQLite storage for a workspace's global variables, written either whole by id or by
 * key alone, through a borrowed DatabaseManager that must outlive it.
 */
#pragma once

#include "domain/repositories/global_variable_repository.h"

namespace vantiro {

class DatabaseManager;

// Global variables in the `global_variables` table.
class SqliteGlobalVariableRepository final : public GlobalVariableRepository {
public:
    explicit SqliteGlobalVariableRepository(DatabaseManager& databaseManager) : m_databaseManager(databaseManager) {}

    std::vector<GlobalVariable> getByWorkspaceId(const std::string& workspaceId) override;
    void save(const GlobalVariable& variable) override;
    void remove(const std::string& id) override;
    // An empty optional deletes the variable.
    void setValue(const std::string& workspaceId, const std::string& key, const std::optional<std::string>& value,
                  bool isSecret = false) override;

private:
    // Writes without checking for key clashes, so it stays private.
    void insert(const GlobalVariable& variable);

    DatabaseManager& m_databaseManager;
};

} // namespace vantiro
