#pragma once

#include "domain/entities/folder.h"

#include <optional>
#include <string>
#include <vector>

namespace vantiro {

// A place in a collection's tree: a level (the collection's root, or one folder) and a position
// among the items of one kind there. Folders and requests are ordered separately, folders first,
// so `index` counts folders when a folder moves and requests when a request moves.
struct TreePlace {
    std::string collectionId;
    std::optional<std::string> folderId; // none: the collection's root
    int index = 0;                       // clamped to the level; past the end appends

    bool operator==(const TreePlace&) const = default;
};

// A request as a search over a workspace sees it: where it sits and what its first version sends.
struct RequestSummary {
    std::string id;
    std::string collectionId;
    std::optional<std::string> folderId;
    std::string name;
    int sortOrder = 0;
    std::string method; // of the first version; empty without versions
    std::string url;    // of the first version; empty without versions

    bool operator==(const RequestSummary&) const = default;
};

// Where a request lives: its collection and the folders from the collection's root down to it, with
// their names.
struct RequestPlace {
    std::string collectionId;
    std::vector<std::string> folderPath;
    std::string collectionName;
    std::vector<std::string> folderNames;

    bool operator==(const RequestPlace&) const = default;
};

// Storage of folders and of where folders and requests sit in their collection's tree. Every
// operation that writes more than one row runs in one transaction: if any write fails, nothing
// of it stays. Operations throw std::invalid_argument with a fixed message for bad input and the
// storage layer's errors unchanged.
class FolderRepository {
public:
    virtual ~FolderRepository() = default;

    // Inserts, or replaces the stored folder with the same id.
    virtual void save(const Folder& folder) = 0;

    // The collection's folders by sort order, then name.
    virtual std::vector<Folder> getByCollectionId(const std::string& collectionId) = 0;

    // The folders of every collection of the workspace, by sort order, then name.
    virtual std::vector<Folder> getByWorkspaceId(const std::string& workspaceId) = 0;
    // Every request of the workspace's collections with its first version's method and URL.
    virtual std::vector<RequestSummary> getRequestSummaries(const std::string& workspaceId) = 0;
    // Where the request lives; none when it is not stored. A stored cycle of parents ends the path
    // at the first folder seen twice.
    virtual std::optional<RequestPlace> findRequestPlace(const std::string& requestId) = 0;

    // A new folder named `name` (trimmed; "Folder name cannot be empty" when blank) placed last
    // among the folders of its level. Throws "Folder not found" when the parent is not a folder of
    // the collection.
    virtual Folder create(const std::string& collectionId, const std::optional<std::string>& parentFolderId,
                          const std::string& name) = 0;
    // Renames the folder (trimmed; blank is refused as in create). "Folder not found" when missing.
    virtual void rename(const std::string& folderId, const std::string& name) = 0;
    // How many requests lie in the folder and every folder below it.
    virtual int countRequestsWithin(const std::string& folderId) = 0;
    // Deletes the folder, every folder below it and all their requests with the requests' headers,
    // versions, scripts and logs. Returns the ids of the deleted requests.
    virtual std::vector<std::string> removeWithContents(const std::string& folderId) = 0;

    // Moves the request to `place`, possibly in another collection, and renumbers the requests of
    // the level it lands in. Its versions, headers and scripts go with it untouched. Throws
    // "Request not found", or "Folder not found" when the place's folder is not in its collection.
    virtual void moveRequest(const std::string& requestId, const TreePlace& place) = 0;
    // Moves the folder, with everything below it, to `place`, possibly in another collection, and
    // renumbers the folders of the level it lands in. Throws "Folder not found" as above, and
    // "A folder cannot be moved into itself" when `place` lies in the folder or below it.
    virtual void moveFolder(const std::string& folderId, const TreePlace& place) = 0;

protected:
    FolderRepository() = default;
    FolderRepository(const FolderRepository&) = default;
    FolderRepository& operator=(const FolderRepository&) = default;
};

} // namespace vantiro
