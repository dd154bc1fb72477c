/*
 * Declares a script store that fulfils ScriptRepository through a DatabaseManager, which is only
 * forward-declared because holding a reference needs no complete type.
 */
#pragma once

#include "domain/repositories/script_repository.h"

namespace vantiro {

class DatabaseManager;

// Scripts in the `scripts` table.
class SqliteScriptRepository final : public ScriptRepository {
public:
    explicit SqliteScriptRepository(DatabaseManager& databaseManager) : m_databaseManager(databaseManager) {}

    void save(const Script& script) override;
    std::vector<Script> getByOwner(const ScriptOwner& owner) override;
    void setScript(const ScriptOwner& owner, ScriptType type, const std::string& code) override;
    std::vector<OwnedScript> getRunChain(const std::string& requestId) override;

private:
    // Borrowed, not owned: the manager must outlive this repository.
    DatabaseManager& m_databaseManager;
};

} // namespace vantiro
