#pragma once

namespace vantiro {

/// What an open tab shows.
enum class TabType { Request, Settings, Environments, FolderSettings, CollectionSettings };

} // namespace vantiro
