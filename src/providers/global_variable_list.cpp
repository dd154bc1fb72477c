/*
 * Reads and edits one workspace's globals directly through the repository. Each edit stores its
 * change first and then calls invalidate(), so what subscribers see comes from load() reading the
 * stored variables again. An edit that throws on the way never reaches invalidate() and leaves the
 * loaded list as it was.
 */
#include "providers/global_variable_list.h"

#include "domain/repositories/global_variable_repository.h"
#include "providers/repository_providers.h"

#include <algorithm>

namespace vantiro {

const Family<GlobalVariableList> globalVariableListProvider{
    [](ProviderScope&, const QString& workspaceId) { return std::make_unique<GlobalVariableList>(workspaceId); }};

GlobalVariableList::GlobalVariableList(QString workspaceId) : m_workspaceId(std::move(workspaceId)) {}

std::vector<GlobalVariable> GlobalVariableList::load() {
    return globalVariableRepositoryProvider().getByWorkspaceId(m_workspaceId.toStdString());
}

GlobalVariable GlobalVariableList::createVariable(const QString& key) {
    GlobalVariableRepository& repository = globalVariableRepositoryProvider();
    const std::string workspaceId = m_workspaceId.toStdString();
    GlobalVariable variable = GlobalVariable::create(workspaceId, key.toStdString());
    // Starting at -1 gives the first global of an empty workspace the order 0. Gaps are not
    // filled: with orders 0, 1 and 5 present, the new one gets 6.
    int last = -1;
    for (const GlobalVariable& existing : repository.getByWorkspaceId(workspaceId)) {
        last = std::max(last, existing.sortOrder);
    }
    variable.sortOrder = last + 1;
    repository.save(variable);
    invalidate();
    return variable;
}

void GlobalVariableList::saveVariable(const GlobalVariable& variable) {
    globalVariableRepositoryProvider().save(variable);
    invalidate();
}

void GlobalVariableList::deleteVariable(const QString& variableId) {
    globalVariableRepositoryProvider().remove(variableId.toStdString());
    invalidate();
}

} // namespace vantiro
