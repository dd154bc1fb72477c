#pragma once

#include "domain/entities/folder.h"

namespace vantiro {

// Storage of folders; written by imports only.
class FolderRepository {
public:
    virtual ~FolderRepository() = default;

    // Inserts, or replaces the stored folder with the same id.
    virtual void save(const Folder& folder) = 0;

protected:
    FolderRepository() = default;
    FolderRepository(const FolderRepository&) = default;
    FolderRepository& operator=(const FolderRepository&) = default;
};

} // namespace vantiro
