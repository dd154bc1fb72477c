/*
 * Serves one workspace's environments and passes changes to the repository. Each operation writes
 * first and then invalidates, so a write that throws leaves the state untouched. The reload also
 * reaches ActiveEnvironment and ActiveEnvironmentVariables, which watch this list and load again
 * once it has its result.
 */
#include "providers/environment_list.h"

#include "domain/repositories/environment_repository.h"
#include "providers/repository_providers.h"

namespace vantiro {

const Family<EnvironmentList> environmentListProvider{
    [](ProviderScope&, const QString& workspaceId) { return std::make_unique<EnvironmentList>(workspaceId); }};

EnvironmentList::EnvironmentList(QString workspaceId) : m_workspaceId(std::move(workspaceId)) {}

std::vector<Environment> EnvironmentList::load() {
    return environmentRepositoryProvider().getByWorkspaceId(m_workspaceId.toStdString());
}

// The parameter decides where the environment is stored, while the reload reads m_workspaceId:
// with a different id it would be stored but not appear in this list.
Environment EnvironmentList::createEnvironment(const QString& name, const QString& workspaceId) {
    Environment environment = Environment::create(workspaceId.toStdString(), name.toStdString());
    environmentRepositoryProvider().save(environment);
    invalidate();
    return environment;
}

void EnvironmentList::deleteEnvironment(const QString& environmentId) {
    environmentRepositoryProvider().remove(environmentId.toStdString());
    invalidate();
}

void EnvironmentList::setActive(const QString& workspaceId, const QString& environmentId) {
    environmentRepositoryProvider().setActive(workspaceId.toStdString(), environmentId.toStdString());
    // ActiveEnvironment watches this list, so the reload is what makes it pick up the new choice.
    invalidate();
}

Environment EnvironmentList::cloneEnvironment(const QString& sourceEnvironmentId, const QString& newName,
                                              const QString& workspaceId) {
    Environment clone = environmentRepositoryProvider().cloneEnvironment(
        sourceEnvironmentId.toStdString(), newName.toStdString(), workspaceId.toStdString());
    invalidate();
    return clone;
}

} // namespace vantiro
