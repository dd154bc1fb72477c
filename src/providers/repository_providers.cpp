/*
 * Each function asks the application context for its repository on every call and returns a
 * reference without caching it. Callers own nothing, and the header gets by with forward
 * declarations because only references pass through here.
 */
#include "providers/repository_providers.h"

#include "core/di/app_context.h"

namespace vantiro {

WorkspaceRepository& workspaceRepositoryProvider() {
    return AppContext::instance().workspaceRepository();
}

CollectionRepository& collectionRepositoryProvider() {
    return AppContext::instance().collectionRepository();
}

RequestRepository& requestRepositoryProvider() {
    return AppContext::instance().requestRepository();
}

EnvironmentRepository& environmentRepositoryProvider() {
    return AppContext::instance().environmentRepository();
}

FolderRepository& folderRepositoryProvider() {
    return AppContext::instance().folderRepository();
}

GlobalVariableRepository& globalVariableRepositoryProvider() {
    return AppContext::instance().globalVariableRepository();
}

} // namespace vantiro
