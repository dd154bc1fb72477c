#include "data/repositories/sqlite_script_repository.h"

#include "data/database/database_manager.h"

#include <SQLiteCpp/Statement.h>

namespace vantiro {

void SqliteScriptRepository::save(const Script& script) {
    auto insertStatement =
        m_databaseManager.statement("INSERT OR REPLACE INTO scripts (id, request_id, type, code, sort_order) "
                                    "VALUES (?, ?, ?, ?, ?)");
    SQLite::Statement& insert = *insertStatement;
    insert.bind(1, script.id);
    insert.bind(2, script.requestId);
    insert.bind(3, std::string(toValue(script.type)));
    insert.bind(4, script.code);
    insert.bind(5, script.sortOrder);
    insert.exec();
}

} // namespace vantiro
