/*
 * Loads a workspace's variables through the environment repository; creating or deleting one
 * writes there first and then invalidates the holder.
 */
#include "providers/variable_list.h"

#include "domain/repositories/environment_repository.h"
#include "providers/repository_providers.h"

namespace vantiro {

const Family<VariableList> variableListProvider{
    [](ProviderScope&, const QString& workspaceId) { return std::make_unique<VariableList>(workspaceId); }};

VariableList::VariableList(QString workspaceId) : m_workspaceId(std::move(workspaceId)) {}

std::vector<EnvironmentVariable> VariableList::load() {
    return environmentRepositoryProvider().getVariablesByWorkspaceId(m_workspaceId.toStdString());
}

// The variable is stored under the workspace passed in, while load() reads m_workspaceId, so both
// must name the same workspace for it to appear in this list.
EnvironmentVariable VariableList::createVariable(const QString& workspaceId, const QString& key) {
    EnvironmentVariable variable = EnvironmentVariable::create(workspaceId.toStdString(), key.toStdString());
    environmentRepositoryProvider().saveVariable(variable);
    invalidate();
    return variable;
}

void VariableList::deleteVariable(const QString& variableId) {
    environmentRepositoryProvider().deleteVariable(variableId.toStdString());
    invalidate();
}

} // namespace vantiro
