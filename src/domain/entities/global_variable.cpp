#include "domain/entities/global_variable.h"

#include "domain/entities/environment_variable.h"
#include "domain/entities/uuid.h"

namespace vantiro {

GlobalVariable GlobalVariable::create(std::string_view workspaceId, std::string_view key, std::string_view value,
                                      bool isSecret) {
    // The same key rule as environment variables: placeholders name either kind the same way.
    EnvironmentVariable::create(workspaceId, key);
    return GlobalVariable{generateUuid(), std::string(workspaceId), std::string(key), std::string(value), isSecret, 0};
}

} // namespace vantiro
