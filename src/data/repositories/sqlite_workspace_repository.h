/*
 * Declares a workspace store that fulfils WorkspaceRepository with statements and transactions
 * obtained from a DatabaseManager handed in at construction.
 */
#pragma once

#include "domain/repositories/workspace_repository.h"

namespace vantiro {

class DatabaseManager;

// Workspaces in the `workspaces` table.
class SqliteWorkspaceRepository final : public WorkspaceRepository {
public:
    explicit SqliteWorkspaceRepository(DatabaseManager& databaseManager) : m_databaseManager(databaseManager) {}

    std::vector<Workspace> getAll() override;
    std::optional<Workspace> getById(const std::string& id) override;
    void save(const Workspace& workspace) override;
    void update(const Workspace& workspace) override;
    void remove(const std::string& id) override;

private:
    // Borrowed, not owned: the manager must outlive this repository.
    DatabaseManager& m_databaseManager;
};

} // namespace vantiro
