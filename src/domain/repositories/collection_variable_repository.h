#pragma once

#include "domain/entities/collection_variable.h"

#include <optional>
#include <string>
#include <vector>

namespace vantiro {

// Storage of collection variables.
class CollectionVariableRepository {
public:
    virtual ~CollectionVariableRepository() = default;

    // The collection's variables by sort order, then key.
    virtual std::vector<CollectionVariable> getByCollectionId(const std::string& collectionId) = 0;
    // Makes `variables` the collection's whole list, in one transaction.
    virtual void replaceAll(const std::string& collectionId, const std::vector<CollectionVariable>& variables) = 0;
    // Sets one key's value, adding the variable at the end when the collection lacks it; no value removes it.
    // Throws std::invalid_argument for a key that breaks the key rule.
    virtual void setValue(const std::string& collectionId, const std::string& key,
                          const std::optional<std::string>& value) = 0;

    // The collection a request belongs to, and the request's name, for resolving its placeholders; both empty when
    // the request is not stored.
    struct RequestPlace {
        std::string collectionId;
        std::string requestName;
    };
    virtual RequestPlace placeOfRequest(const std::string& requestId) = 0;

protected:
    CollectionVariableRepository() = default;
    CollectionVariableRepository(const CollectionVariableRepository&) = default;
    CollectionVariableRepository& operator=(const CollectionVariableRepository&) = default;
};

} // namespace vantiro
