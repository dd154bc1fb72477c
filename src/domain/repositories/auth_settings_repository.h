#pragma once

#include "auth/model/auth_setting.h"
#include "auth/model/oauth2_token.h"
#include "domain/entities/header.h"

#include <optional>
#include <string>
#include <vector>

namespace vantiro {

// What a folder or a collection passes down to the requests below it.
struct ScopeSettings {
    std::string id;
    std::string name;
    // Set for folders: the enclosing folder, if any.
    std::optional<std::string> parentFolderId;
    AuthSetting auth;
    std::vector<Header> headers;

    bool operator==(const ScopeSettings&) const = default;
};

// Storage of the authentication and headers of folders and collections, and of the OAuth 2.0
// tokens fetched for any place holding an OAuth 2.0 setting. Operations throw the storage layer's
// errors unchanged; an unreadable stored setting throws std::invalid_argument.
class AuthSettingsRepository {
public:
    virtual ~AuthSettingsRepository() = default;

    // Absent when there is no such collection; a collection never given a setting has None.
    virtual std::optional<ScopeSettings> collectionSettings(const std::string& collectionId) = 0;
    // Absent when there is no such folder; a folder never given a setting inherits.
    virtual std::optional<ScopeSettings> folderSettings(const std::string& folderId) = 0;
    // Writes the name, authentication and headers together (the headers replace the stored ones).
    virtual void saveCollectionSettings(const ScopeSettings& settings) = 0;
    virtual void saveFolderSettings(const ScopeSettings& settings) = 0;

    // Where a saved request sits: its collection and folder (absent when there is no such request).
    struct RequestPlace {
        std::string collectionId;
        std::optional<std::string> folderId;
    };
    virtual std::optional<RequestPlace> requestPlace(const std::string& requestId) = 0;

    // The folder and each folder enclosing it, innermost first; stops at a missing folder or a loop.
    virtual std::vector<ScopeSettings> folderChain(const std::string& folderId) = 0;

    virtual std::optional<OAuth2Token> token(const std::string& ownerId) = 0;
    virtual void saveToken(const std::string& ownerId, const OAuth2Token& token) = 0;
    virtual void removeToken(const std::string& ownerId) = 0;

protected:
    AuthSettingsRepository() = default;
    AuthSettingsRepository(const AuthSettingsRepository&) = default;
    AuthSettingsRepository& operator=(const AuthSettingsRepository&) = default;
};

} // namespace vantiro
