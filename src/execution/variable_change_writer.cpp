/*
 * Takes the recorded variable writes in order and sends each to the repository of its scope,
 * collecting a message for each one that fails. Collection and global changes are a single
 * setValue call, with an absent value passed on as it is. An environment change takes more steps:
 * find the target environment, find or create the variable in the workspace, then write the value
 * for that pair. Only the list of messages is carried from one change to the next.
 */
#include "execution/variable_change_writer.h"

#include "domain/repositories/collection_variable_repository.h"
#include "domain/repositories/environment_repository.h"
#include "domain/repositories/global_variable_repository.h"

#include <algorithm>
#include <exception>

namespace vantiro {

std::vector<std::string> storeVariableChanges(const std::vector<VariableChange>& changes,
                                              EnvironmentRepository& environments,
                                              CollectionVariableRepository& collectionVariables,
                                              const std::string& workspaceId, const std::string& collectionId,
                                              GlobalVariableRepository* globals,
                                              const std::optional<std::string>& environmentId) {
    std::vector<std::string> failures;
    for (const VariableChange& change : changes) {
        // The try sits inside the loop, so an exception costs only the change that threw it and
        // the next one still runs.
        try {
            if (change.scope == VariableScope::collection) {
                collectionVariables.setValue(collectionId, change.key, change.value);
                continue;
            }
            if (change.scope == VariableScope::global) {
                if (globals == nullptr) {
                    failures.push_back("Global variables are not stored here, so \"" + change.key + "\" was not stored");
                } else {
                    globals->setValue(workspaceId, change.key, change.value);
                }
                continue;
            }
            // Only runtime is left here; VariableScopes records no change for that scope.
            if (change.scope != VariableScope::environment) {
                continue;
            }
            std::optional<Environment> active;
            if (environmentId) {
                // Only the workspace's own environments are searched, so an id from another
                // workspace counts as gone.
                for (Environment& each : environments.getByWorkspaceId(workspaceId)) {
                    if (each.id == *environmentId) {
                        active = std::move(each);
                    }
                }
            } else {
                active = environments.getActiveByWorkspaceId(workspaceId);
            }
            if (environmentId && !active) {
                failures.push_back("The run's environment is gone, so \"" + change.key + "\" was not stored");
                continue;
            }
            if (!active) {
                failures.push_back("No environment is active, so \"" + change.key + "\" was not stored");
                continue;
            }
            // The variable belongs to the workspace and its value to one environment, so the
            // lookup is by key alone and the environment comes in only at the upsert.
            std::vector<EnvironmentVariable> variables = environments.getVariablesByWorkspaceId(workspaceId);
            auto variable = std::find_if(variables.begin(), variables.end(),
                                         [&change](const EnvironmentVariable& v) { return v.key == change.key; });
            std::string variableId;
            if (variable != variables.end()) {
                variableId = variable->id;
            } else if (change.value) {
                EnvironmentVariable created = EnvironmentVariable::create(workspaceId, change.key);
                // With three variables already stored, the new one gets sort order 3.
                created.sortOrder = static_cast<int>(variables.size());
                environments.saveVariable(created);
                variableId = created.id;
            } else {
                continue; // removing what was never stored
            }
            environments.upsertVariableValue(
                EnvironmentVariableValue::create(variableId, active->id, change.value.value_or(std::string())));
        } catch (const std::exception& error) {
            failures.push_back("\"" + change.key + "\" was not stored: " + error.what());
        }
    }
    return failures;
}

} // namespace vantiro
