#include "domain/entities/collection_variable.h"

#include "domain/entities/environment_variable.h"
#include "domain/entities/uuid.h"

namespace vantiro {

CollectionVariable CollectionVariable::create(std::string_view collectionId, std::string_view key,
                                              std::string_view value) {
    // The same key rule as environment variables: placeholders name either kind the same way.
    EnvironmentVariable::create(collectionId, key);
    return CollectionVariable{generateUuid(), std::string(collectionId), std::string(key), std::string(value), true, 0, false};
}

} // namespace vantiro
