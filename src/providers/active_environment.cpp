/*
 * Queries the repository for one workspace's active environment, and queries again each time that
 * workspace's environment list reloads.
 */
#include "providers/active_environment.h"

#include "domain/repositories/environment_repository.h"
#include "providers/environment_list.h"
#include "providers/repository_providers.h"

namespace vantiro {

const Family<ActiveEnvironment> activeEnvironmentProvider{[](ProviderScope& scope, const QString& workspaceId) {
    return std::make_unique<ActiveEnvironment>(scope, workspaceId);
}};

ActiveEnvironment::ActiveEnvironment(ProviderScope& scope, QString workspaceId)
    : m_workspaceId(std::move(workspaceId)) {
    // The list's own result is not read, only its change signal: setActive() invalidates that
    // list, which makes this holder load again.
    watchDependency(scope, environmentListProvider(m_workspaceId));
}

std::optional<Environment> ActiveEnvironment::load() {
    return environmentRepositoryProvider().getActiveByWorkspaceId(m_workspaceId.toStdString());
}

} // namespace vantiro
