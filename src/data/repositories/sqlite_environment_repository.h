/*
 * Declares the SQLite side of the environment storage interface: reading and changing
 * environments, choosing a workspace's active one, and handling variables with their values.
 * Callers are meant to work through EnvironmentRepository, since each operation here overrides one
 * of its functions. The only member is a reference to a DatabaseManager, which is forward declared
 * so that users of this header need not include the database code.
 */
#pragma once

#include "domain/repositories/environment_repository.h"

namespace vantiro {

class DatabaseManager;

// Environments, variables and their values in `environments`, `environment_variables` and
// `environment_variable_values`.
class SqliteEnvironmentRepository final : public EnvironmentRepository {
public:
    // Keeps a reference and takes no ownership, so the manager must outlive the repository.
    explicit SqliteEnvironmentRepository(DatabaseManager& databaseManager) : m_databaseManager(databaseManager) {}

    std::vector<Environment> getByWorkspaceId(const std::string& workspaceId) override;
    // The optional return type lets a caller tell "no environment" from a real one.
    std::optional<Environment> getActiveByWorkspaceId(const std::string& workspaceId) override;
    void save(const Environment& environment) override;
    void insertEnvironment(const Environment& environment) override;
    void update(const Environment& environment) override;
    void remove(const std::string& id) override;
    void setActive(const std::string& workspaceId, const std::string& environmentId) override;
    Environment cloneEnvironment(const std::string& sourceEnvironmentId, const std::string& newName,
                                 const std::string& workspaceId) override;

    std::vector<EnvironmentVariable> getVariablesByWorkspaceId(const std::string& workspaceId) override;
    void saveVariable(const EnvironmentVariable& variable) override;
    void insertVariable(const EnvironmentVariable& variable) override;
    void deleteVariable(const std::string& variableId) override;
    void updateVariableValue(const EnvironmentVariableValue& value) override;
    void upsertVariableValue(const EnvironmentVariableValue& value) override;
    VariableMap getActiveEnvironmentVariables(const std::string& workspaceId) override;

private:
    DatabaseManager& m_databaseManager;
};

} // namespace vantiro
