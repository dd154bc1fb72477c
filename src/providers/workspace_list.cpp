/*
 * Keeps the list of all workspaces: load() reads them from the repository, and the other methods
 * write there and then invalidate, so the list comes from storage instead of being patched in
 * memory.
 */
#include "providers/workspace_list.h"

#include "domain/repositories/workspace_repository.h"
#include "providers/repository_providers.h"

namespace vantiro {

const Provider<WorkspaceList> workspaceListProvider{[](ProviderScope&) { return std::make_unique<WorkspaceList>(); }};

std::vector<Workspace> WorkspaceList::load() {
    return workspaceRepositoryProvider().getAll();
}

Workspace WorkspaceList::createWorkspace(const QString& name) {
    Workspace workspace = Workspace::create(name.toStdString());
    workspaceRepositoryProvider().save(workspace);
    invalidate();
    return workspace;
}

void WorkspaceList::renameWorkspace(const QString& workspaceId, const QString& newName) {
    WorkspaceRepository& repository = workspaceRepositoryProvider();
    const std::optional<Workspace> stored = repository.getById(workspaceId.toStdString());
    // The rename works on a copy of the stored workspace, so an unknown id leaves nothing to
    // update and the list is not reloaded.
    if (!stored) {
        return;
    }
    repository.update(stored->copyWithName(newName.toStdString()));
    invalidate();
}

void WorkspaceList::deleteWorkspace(const QString& workspaceId) {
    workspaceRepositoryProvider().remove(workspaceId.toStdString());
    invalidate();
}

} // namespace vantiro
