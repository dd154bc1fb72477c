#pragma once

namespace vantiro {

/// What an open tab shows.
enum class TabType { Request, Settings, Environments, FolderSettings, CollectionSettings, FolderRunner, CollectionRunner };

} // namespace vantiro
