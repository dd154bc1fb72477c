#pragma once

#include "domain/entities/collection.h"

#include <optional>
#include <string>
#include <vector>

namespace vantiro {

// Storage of collections. Operations throw the storage layer's errors unchanged.
class CollectionRepository {
public:
    virtual ~CollectionRepository() = default;

    // The workspace's collections by sort order, then name in byte order (A before a).
    virtual std::vector<Collection> getByWorkspaceId(const std::string& workspaceId) = 0;
    virtual std::optional<Collection> getById(const std::string& id) = 0;
    // Inserts, or replaces the whole stored row with the same id.
    virtual void save(const Collection& collection) = 0;
    // Rewrites every column of the stored collection with this id; nothing happens when absent.
    virtual void update(const Collection& collection) = 0;
    // Deletes only the collection row; its requests and folders stay stored.
    virtual void remove(const std::string& id) = 0;

protected:
    CollectionRepository() = default;
    CollectionRepository(const CollectionRepository&) = default;
    CollectionRepository& operator=(const CollectionRepository&) = default;
};

} // namespace vantiro
