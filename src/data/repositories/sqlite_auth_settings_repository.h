/*
 * Keeps authentication settings and headers for folders and collections, and OAuth 2.0 tokens
 * stored per owner id, behind the AuthSettingsRepository interface. Lookups of a single item
 * return an optional, so an id with nothing to return needs no error. The database access is
 * handed to the constructor and shared by the methods.
 */
#pragma once

#include "domain/repositories/auth_settings_repository.h"

namespace vantiro {

class DatabaseManager;

// Folder and collection authentication and headers (the `auth` columns of `folders` and
// `collections`, `folder_headers`, `collection_headers`) and `auth_tokens`.
class SqliteAuthSettingsRepository final : public AuthSettingsRepository {
public:
    explicit SqliteAuthSettingsRepository(DatabaseManager& databaseManager) : m_databaseManager(databaseManager) {}

    std::optional<ScopeSettings> collectionSettings(const std::string& collectionId) override;
    std::optional<ScopeSettings> folderSettings(const std::string& folderId) override;
    void saveCollectionSettings(const ScopeSettings& settings) override;
    void saveFolderSettings(const ScopeSettings& settings) override;
    std::optional<RequestPlace> requestPlace(const std::string& requestId) override;
    std::vector<ScopeSettings> folderChain(const std::string& folderId) override;
    std::optional<OAuth2Token> token(const std::string& ownerId) override;
    void saveToken(const std::string& ownerId, const OAuth2Token& token) override;
    void removeToken(const std::string& ownerId) override;

private:
    // Held by reference and not owned, so the manager must outlive this repository.
    DatabaseManager& m_databaseManager;
};

} // namespace vantiro
