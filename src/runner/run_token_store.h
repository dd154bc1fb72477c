#pragma once

#include "domain/repositories/auth_settings_repository.h"

#include <map>
#include <string>

namespace vantiro {

// The OAuth 2.0 tokens of one collection run, kept in memory: a token fetched for the first request serves the
// ones after it, and nothing is written to the database. The settings side is empty: a run's plan already holds
// the authentication around each request.
class RunTokenStore final : public AuthSettingsRepository {
public:
    std::optional<ScopeSettings> collectionSettings(const std::string&) override { return std::nullopt; }
    std::optional<ScopeSettings> folderSettings(const std::string&) override { return std::nullopt; }
    void saveCollectionSettings(const ScopeSettings&) override {}
    void saveFolderSettings(const ScopeSettings&) override {}
    std::optional<RequestPlace> requestPlace(const std::string&) override { return std::nullopt; }
    std::vector<ScopeSettings> folderChain(const std::string&) override { return {}; }

    std::optional<OAuth2Token> token(const std::string& ownerId) override;
    void saveToken(const std::string& ownerId, const OAuth2Token& token) override { m_tokens[ownerId] = token; }
    void removeToken(const std::string& ownerId) override { m_tokens.erase(ownerId); }

private:
    std::map<std::string, OAuth2Token> m_tokens;
};

} // namespace vantiro
