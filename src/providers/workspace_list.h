#pragma once

#include "domain/entities/workspace.h"
#include "providers/async_holder.h"
#include "providers/provider.h"

#include <QString>

#include <vector>

namespace vantiro {

/// Every workspace, newest first.
class WorkspaceList final : public AsyncHolder<std::vector<Workspace>> {
public:
    /// Validates and stores a new workspace, then reloads; returns it so the caller can select it.
    Workspace createWorkspace(const QString& name);
    /// Renames a stored workspace and reloads; an unknown id changes nothing and reloads nothing.
    void renameWorkspace(const QString& workspaceId, const QString& newName);
    /// Deletes the workspace and reloads; the active workspace is the caller's business.
    void deleteWorkspace(const QString& workspaceId);

protected:
    std::vector<Workspace> load() override;
};

extern const Provider<WorkspaceList> workspaceListProvider;

} // namespace vantiro
