#pragma once

#include "domain/repositories/folder_repository.h"

namespace vantiro {

class DatabaseManager;

// Folders in the `folders` table.
class SqliteFolderRepository final : public FolderRepository {
public:
    explicit SqliteFolderRepository(DatabaseManager& databaseManager) : m_databaseManager(databaseManager) {}

    void save(const Folder& folder) override;

private:
    DatabaseManager& m_databaseManager;
};

} // namespace vantiro
