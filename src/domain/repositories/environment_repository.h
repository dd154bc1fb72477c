#pragma once

#include "domain/entities/environment.h"
#include "domain/entities/environment_variable.h"
#include "domain/entities/environment_variable_value.h"
#include "domain/entities/variable_map.h"

#include <optional>
#include <string>
#include <vector>

namespace vantiro {

// Storage of a workspace's environments, variables and values. Operations throw the storage
// layer's errors unchanged; save, saveVariable, setActive and cloneEnvironment are atomic.
class EnvironmentRepository {
public:
    virtual ~EnvironmentRepository() = default;

    // The workspace's environments by name in byte order.
    virtual std::vector<Environment> getByWorkspaceId(const std::string& workspaceId) = 0;
    virtual std::optional<Environment> getActiveByWorkspaceId(const std::string& workspaceId) = 0;
    // Inserts or replaces the environment and adds an empty value for each of the workspace's
    // variables, in one transaction.
    virtual void save(const Environment& environment) = 0;
    // Inserts or replaces the environment row only (imports).
    virtual void insertEnvironment(const Environment& environment) = 0;
    virtual void update(const Environment& environment) = 0;
    // Deletes the environment with its value of every variable, in one transaction.
    virtual void remove(const std::string& id) = 0;
    // Makes this environment the workspace's only active one, in one transaction.
    virtual void setActive(const std::string& workspaceId, const std::string& environmentId) = 0;
    // A new inactive environment named `newName` in the workspace, with a copy of every value of
    // the source, in one transaction. Throws std::invalid_argument
    // "Source environment not found: <id>" or "Environment name cannot be empty".
    virtual Environment cloneEnvironment(const std::string& sourceEnvironmentId, const std::string& newName,
                                         const std::string& workspaceId) = 0;

    // The workspace's variables by sort order then key, each with all its stored values.
    virtual std::vector<EnvironmentVariable> getVariablesByWorkspaceId(const std::string& workspaceId) = 0;
    // Inserts or replaces the variable and adds an empty value for each of the workspace's
    // environments, in one transaction.
    virtual void saveVariable(const EnvironmentVariable& variable) = 0;
    // Inserts or replaces the variable row only; its values are not written (imports).
    virtual void insertVariable(const EnvironmentVariable& variable) = 0;
    // Deletes the variable with its value in every environment, in one transaction.
    virtual void deleteVariable(const std::string& variableId) = 0;
    // Rewrites the stored value with this id; nothing happens when it is not stored.
    virtual void updateVariableValue(const EnvironmentVariableValue& value) = 0;
    // Updates the stored value of the same variable and environment (keeping its id), or inserts
    // this one when there is none.
    virtual void upsertVariableValue(const EnvironmentVariableValue& value) = 0;
    // Key to value of every variable that has a value in the workspace's active environment;
    // empty when no environment is active.
    virtual VariableMap getActiveEnvironmentVariables(const std::string& workspaceId) = 0;

protected:
    EnvironmentRepository() = default;
    EnvironmentRepository(const EnvironmentRepository&) = default;
    EnvironmentRepository& operator=(const EnvironmentRepository&) = default;
};

} // namespace vantiro
