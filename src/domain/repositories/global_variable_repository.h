#pragma once

#include "domain/entities/global_variable.h"

#include <optional>
#include <string>
#include <vector>

namespace vantiro {

// Storage of a workspace's global variables. Operations throw the storage layer's errors unchanged.
class GlobalVariableRepository {
public:
    virtual ~GlobalVariableRepository() = default;

    // The workspace's globals by sort order, then key.
    virtual std::vector<GlobalVariable> getByWorkspaceId(const std::string& workspaceId) = 0;
    // Inserts or replaces the variable. Throws std::invalid_argument "Variable \"<key>\" already exists" when
    // another global of the workspace has the key.
    virtual void save(const GlobalVariable& variable) = 0;
    virtual void remove(const std::string& id) = 0;
    // Sets one key's value, adding the variable at the end when the workspace lacks it (secret as `isSecret`
    // says; an existing variable keeps its flag); no value removes it. Throws std::invalid_argument for a key
    // that breaks the key rule.
    virtual void setValue(const std::string& workspaceId, const std::string& key,
                          const std::optional<std::string>& value, bool isSecret = false) = 0;

protected:
    GlobalVariableRepository() = default;
    GlobalVariableRepository(const GlobalVariableRepository&) = default;
    GlobalVariableRepository& operator=(const GlobalVariableRepository&) = default;
};

} // namespace vantiro
