#pragma once

#include "domain/entities/folder.h"
#include "domain/repositories/folder_repository.h"
#include "providers/async_holder.h"
#include "providers/provider.h"

#include <QString>

#include <vector>

namespace vantiro {

/// Every folder and request of a workspace, with each request's first method and URL: what the
/// sidebar's filter and quick open search. Loaded in one pass when watched; a watcher that writes
/// invalidates it.
struct WorkspaceOutlineData {
    std::vector<Folder> folders;
    std::vector<RequestSummary> requests;
};

class WorkspaceOutline final : public AsyncHolder<WorkspaceOutlineData> {
public:
    explicit WorkspaceOutline(QString workspaceId);

protected:
    WorkspaceOutlineData load() override;

private:
    QString m_workspaceId;
};

/// One WorkspaceOutline per workspace id.
extern const Family<WorkspaceOutline> workspaceOutlineProvider;

} // namespace vantiro
