/*
 * Reads and writes the variables of a collection, either as a whole list or one key at a time, and
 * looks up which collection a request belongs to. Both replaceAll() and setValue() add rows
 * through insert(), each inside a transaction so that its delete, update and insert steps count as
 * one change.
 */
#include "data/repositories/sqlite_collection_variable_repository.h"

#include "data/database/database_manager.h"

#include <SQLiteCpp/Statement.h>

namespace vantiro {

std::vector<CollectionVariable> SqliteCollectionVariableRepository::getByCollectionId(const std::string& collectionId) {
    // Equal sort_order values fall back to the key, which keeps the list order predictable.
    auto query = m_databaseManager.statement(
        "SELECT id, collection_id, key, value, enabled, sort_order, secret FROM collection_variables "
        "WHERE collection_id = ? ORDER BY sort_order, key");
    query->bind(1, collectionId);
    std::vector<CollectionVariable> variables;
    while (query->executeStep()) {
        variables.push_back(CollectionVariable{query->getColumn(0).getString(), query->getColumn(1).getString(),
                                               query->getColumn(2).getString(), query->getColumn(3).getString(),
                                               query->getColumn(4).getInt() != 0, query->getColumn(5).getInt(),
                                               query->getColumn(6).getInt() != 0});
    }
    return variables;
}

void SqliteCollectionVariableRepository::insert(const CollectionVariable& variable) {
    auto statement = m_databaseManager.statement(
        "INSERT OR REPLACE INTO collection_variables (id, collection_id, key, value, enabled, sort_order, secret) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    statement->bind(1, variable.id);
    statement->bind(2, variable.collectionId);
    statement->bind(3, variable.key);
    statement->bind(4, variable.value);
    statement->bind(5, variable.enabled ? 1 : 0);
    statement->bind(6, variable.sortOrder);
    statement->bind(7, variable.secret ? 1 : 0);
    statement->exec();
}

void SqliteCollectionVariableRepository::replaceAll(const std::string& collectionId,
                                                    const std::vector<CollectionVariable>& variables) {
    m_databaseManager.transaction([&] {
        auto remove = m_databaseManager.statement("DELETE FROM collection_variables WHERE collection_id = ?");
        remove->bind(1, collectionId);
        remove->exec();
        // Taken by value because the collection id is overwritten: each row is stored under the
        // collection passed in, whatever id the caller's entry carried. An empty list leaves the
        // collection with no variables.
        for (CollectionVariable variable : variables) {
            variable.collectionId = collectionId;
            insert(variable);
        }
    });
}

void SqliteCollectionVariableRepository::setValue(const std::string& collectionId, const std::string& key,
                                                  const std::optional<std::string>& value) {
    m_databaseManager.transaction([&] {
        // No value means the key is to be removed; an empty string is a value and gets stored.
        if (!value) {
            auto remove =
                m_databaseManager.statement("DELETE FROM collection_variables WHERE collection_id = ? AND key = ?");
            remove->bind(1, collectionId);
            remove->bind(2, key);
            remove->exec();
            return;
        }
        auto update = m_databaseManager.statement(
            "UPDATE collection_variables SET value = ? WHERE collection_id = ? AND key = ?");
        update->bind(1, *value);
        update->bind(2, collectionId);
        update->bind(3, key);
        update->exec();
        // Has to be read straight after the UPDATE, since it reports on the latest completed write
        // of the connection. SQLite counts matched rows, so writing the same value again still
        // gives more than 0 and no second row is added.
        if (m_databaseManager.database().getChanges() > 0) {
            return;
        }
        CollectionVariable variable = CollectionVariable::create(collectionId, key, *value);
        // A new key goes to the end: with stored orders 0, 1 and 4 this gives 5, and with no rows
        // MAX is NULL, so COALESCE gives 0.
        auto last = m_databaseManager.statement(
            "SELECT COALESCE(MAX(sort_order) + 1, 0) FROM collection_variables WHERE collection_id = ?");
        last->bind(1, collectionId);
        if (last->executeStep()) {
            variable.sortOrder = last->getColumn(0).getInt();
        }
        insert(variable);
    });
}

CollectionVariableRepository::RequestPlace
SqliteCollectionVariableRepository::placeOfRequest(const std::string& requestId) {
    auto query = m_databaseManager.statement("SELECT collection_id, name FROM http_requests WHERE id = ?");
    query->bind(1, requestId);
    if (!query->executeStep()) {
        // An unknown request gives a default place instead of an error.
        return {};
    }
    return RequestPlace{query->getColumn(0).getString(), query->getColumn(1).getString()};
}

} // namespace vantiro
