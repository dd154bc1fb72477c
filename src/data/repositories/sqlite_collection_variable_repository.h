/*
 * Declares the SQLite store for collection variables, which also resolves a request id to its
 * collection and name.
 */
#pragma once

#include "domain/repositories/collection_variable_repository.h"

namespace vantiro {

class DatabaseManager;

// Collection variables in the `collection_variables` table.
class SqliteCollectionVariableRepository final : public CollectionVariableRepository {
public:
    explicit SqliteCollectionVariableRepository(DatabaseManager& databaseManager) : m_databaseManager(databaseManager) {}

    std::vector<CollectionVariable> getByCollectionId(const std::string& collectionId) override;
    void replaceAll(const std::string& collectionId, const std::vector<CollectionVariable>& variables) override;
    void setValue(const std::string& collectionId, const std::string& key,
                  const std::optional<std::string>& value) override;
    RequestPlace placeOfRequest(const std::string& requestId) override;

private:
    // Opens no transaction of its own; replaceAll() and setValue() call it within theirs.
    void insert(const CollectionVariable& variable);

    // Referenced, not owned, so it must outlive the repository.
    DatabaseManager& m_databaseManager;
};

} // namespace vantiro
