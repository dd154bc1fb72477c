#pragma once

#include "execution/variable_scopes.h"

#include <optional>
#include <string>
#include <vector>

namespace vantiro {

class CollectionVariableRepository;
class EnvironmentRepository;
class GlobalVariableRepository;

// Stores what scripts wrote to the environment and the collection: an environment value goes to the workspace's
// active environment (the variable is created, empty in the other environments, when the workspace lacks it); a
// removed environment value becomes empty, so the other environments keep theirs; collection and global values are
// set or removed (without a global store, global changes fail). Returns a message for each change that could not be
// stored; the others are stored regardless. `environmentId` names the environment to write to instead of the active
// one (a collection run's own choice).
std::vector<std::string> storeVariableChanges(const std::vector<VariableChange>& changes,
                                              EnvironmentRepository& environments,
                                              CollectionVariableRepository& collectionVariables,
                                              const std::string& workspaceId, const std::string& collectionId,
                                              GlobalVariableRepository* globals = nullptr,
                                              const std::optional<std::string>& environmentId = std::nullopt);

} // namespace vantiro
