/*
 * Declares the SQLite store for collections, with lookup by workspace or by id, saving, updating
 * and removal.
 */
#pragma once

#include "domain/repositories/collection_repository.h"

namespace vantiro {

class DatabaseManager;

// Collections in the `collections` table.
class SqliteCollectionRepository final : public CollectionRepository {
public:
    explicit SqliteCollectionRepository(DatabaseManager& databaseManager) : m_databaseManager(databaseManager) {}

    std::vector<Collection> getByWorkspaceId(const std::string& workspaceId) override;
    std::optional<Collection> getById(const std::string& id) override;
    void save(const Collection& collection) override;
    void update(const Collection& collection) override;
    void remove(const std::string& id) override;

private:
    // Not owned; it must stay alive for as long as this repository is used.
    DatabaseManager& m_databaseManager;
};

} // namespace vantiro
