/*
 * Loads the active environment's variables as one map with a single repository call, repeated when
 * the workspace's environment list or variable list reloads.
 */
#include "providers/active_environment_variables.h"

#include "domain/repositories/environment_repository.h"
#include "providers/environment_list.h"
#include "providers/repository_providers.h"
#include "providers/variable_list.h"

namespace vantiro {

const Family<ActiveEnvironmentVariables> activeEnvironmentVariablesProvider{
    [](ProviderScope& scope, const QString& workspaceId) {
        return std::make_unique<ActiveEnvironmentVariables>(scope, workspaceId);
    }};

ActiveEnvironmentVariables::ActiveEnvironmentVariables(ProviderScope& scope, QString workspaceId)
    : m_workspaceId(std::move(workspaceId)) {
    watchDependency(scope, environmentListProvider(m_workspaceId));
    // With two sources, the load waits until neither is loading: if both reload together, it runs
    // once the later one has its result.
    watchDependency(scope, variableListProvider(m_workspaceId));
}

VariableMap ActiveEnvironmentVariables::load() {
    return environmentRepositoryProvider().getActiveEnvironmentVariables(m_workspaceId.toStdString());
}

} // namespace vantiro
