#include "data/repositories/sqlite_folder_repository.h"

#include "data/database/database_manager.h"
#include "data/repositories/sqlite_values.h"

namespace vantiro {

using namespace sqlite_values;

void SqliteFolderRepository::save(const Folder& folder) {
    auto insertStatement = m_databaseManager.statement(
        "INSERT OR REPLACE INTO folders (id, collection_id, parent_folder_id, name, sort_order) "
        "VALUES (?, ?, ?, ?, ?)");
    SQLite::Statement& insert = *insertStatement;
    insert.bind(1, folder.id);
    insert.bind(2, folder.collectionId);
    bindNullable(insert, 3, folder.parentFolderId);
    insert.bind(4, folder.name);
    insert.bind(5, folder.sortOrder);
    insert.exec();
}

} // namespace vantiro
