#pragma once

#include "domain/repositories/script_repository.h"

namespace vantiro {

class DatabaseManager;

// Scripts in the `scripts` table.
class SqliteScriptRepository final : public ScriptRepository {
public:
    explicit SqliteScriptRepository(DatabaseManager& databaseManager) : m_databaseManager(databaseManager) {}

    void save(const Script& script) override;

private:
    DatabaseManager& m_databaseManager;
};

} // namespace vantiro
