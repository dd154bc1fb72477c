/*
 * Declares the SQLite implementation of the folder tree interface, which also places requests
 * because they share the tree with folders. Reads return flat lists or a single request's path;
 * create, rename, remove and move change the tree. The class keeps no cached rows, only a
 * reference to the DatabaseManager.
 */
#pragma once

#include "domain/repositories/folder_repository.h"

namespace vantiro {

class DatabaseManager;

// Folders in the `folders` table, and the tree columns of `http_requests` (folder, collection and
// order); every statement that rearranges the tree lives here.
class SqliteFolderRepository final : public FolderRepository {
public:
    // The manager is borrowed and must outlive this object.
    explicit SqliteFolderRepository(DatabaseManager& databaseManager) : m_databaseManager(databaseManager) {}

    // Stores the folder unchecked; create is the call that validates and numbers it.
    void save(const Folder& folder) override;
    std::vector<Folder> getByCollectionId(const std::string& collectionId) override;
    std::vector<Folder> getByWorkspaceId(const std::string& workspaceId) override;
    std::vector<RequestSummary> getRequestSummaries(const std::string& workspaceId) override;
    std::optional<RequestPlace> findRequestPlace(const std::string& requestId) override;
    Folder create(const std::string& collectionId, const std::optional<std::string>& parentFolderId,
                  const std::string& name) override;
    void rename(const std::string& folderId, const std::string& name) override;
    int countRequestsWithin(const std::string& folderId) override;
    // Returns the ids of the deleted requests, including those from nested folders.
    std::vector<std::string> removeWithContents(const std::string& folderId) override;
    void moveRequest(const std::string& requestId, const TreePlace& place) override;
    void moveFolder(const std::string& folderId, const TreePlace& place) override;

private:
    DatabaseManager& m_databaseManager;
};

} // namespace vantiro
