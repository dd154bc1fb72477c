#pragma once

#include "domain/entities/workspace.h"

#include <optional>
#include <string>
#include <vector>

namespace vantiro {

// Storage of workspaces. Operations throw the storage layer's errors unchanged.
class WorkspaceRepository {
public:
    virtual ~WorkspaceRepository() = default;

    // Every workspace, newest first by creation time.
    virtual std::vector<Workspace> getAll() = 0;
    virtual std::optional<Workspace> getById(const std::string& id) = 0;
    // Inserts, or replaces the stored workspace with the same id.
    virtual void save(const Workspace& workspace) = 0;
    // Rewrites the stored workspace with this id; nothing happens when it is not stored.
    virtual void update(const Workspace& workspace) = 0;
    // Deletes only the workspace row (`delete` is a C++ keyword); its collections and
    // environments stay stored.
    virtual void remove(const std::string& id) = 0;

protected:
    WorkspaceRepository() = default;
    WorkspaceRepository(const WorkspaceRepository&) = default;
    WorkspaceRepository& operator=(const WorkspaceRepository&) = default;
};

} // namespace vantiro
