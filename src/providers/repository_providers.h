#pragma once

namespace vantiro {

class CollectionRepository;
class EnvironmentRepository;
class FolderRepository;
class GlobalVariableRepository;
class RequestRepository;
class WorkspaceRepository;

// The repositories of the application context, for the holders and for the few screens that write single
// records directly. Each throws StateError "AppContext not initialized. Call AppContext.initialize() first."
// before start-up has built the context.
[[nodiscard]] WorkspaceRepository& workspaceRepositoryProvider();
[[nodiscard]] CollectionRepository& collectionRepositoryProvider();
[[nodiscard]] RequestRepository& requestRepositoryProvider();
[[nodiscard]] EnvironmentRepository& environmentRepositoryProvider();
[[nodiscard]] FolderRepository& folderRepositoryProvider();
[[nodiscard]] GlobalVariableRepository& globalVariableRepositoryProvider();

} // namespace vantiro
