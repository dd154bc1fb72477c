/*
 * Builds one outline holder per workspace id and, on load, reads that workspace's folders and
 * request summaries through the shared folder repository, so both lists come back in one result.
 */
#include "providers/workspace_outline.h"

#include "providers/repository_providers.h"

namespace vantiro {

const Family<WorkspaceOutline> workspaceOutlineProvider{
    [](ProviderScope&, const QString& workspaceId) { return std::make_unique<WorkspaceOutline>(workspaceId); }};

WorkspaceOutline::WorkspaceOutline(QString workspaceId) : m_workspaceId(std::move(workspaceId)) {}

WorkspaceOutlineData WorkspaceOutline::load() {
    FolderRepository& folders = folderRepositoryProvider();
    // Converted once because both repository calls take the same id.
    const std::string workspaceId = m_workspaceId.toStdString();
    return WorkspaceOutlineData{folders.getByWorkspaceId(workspaceId), folders.getRequestSummaries(workspaceId)};
}

} // namespace vantiro
