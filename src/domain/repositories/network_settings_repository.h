#pragma once

#include "domain/entities/network_settings.h"

#include <optional>
#include <string>

namespace vantiro {

// Storage of each workspace's network settings, passwords and passphrases included (kept like the other secrets
// of the database).
class NetworkSettingsRepository {
public:
    virtual ~NetworkSettingsRepository() = default;

    // The workspace's settings, or nothing when they were never changed (sends then use the defaults).
    virtual std::optional<NetworkSettings> getByWorkspaceId(const std::string& workspaceId) = 0;
    // Makes `settings` the workspace's, lists included, in one transaction.
    virtual void save(const std::string& workspaceId, const NetworkSettings& settings) = 0;

protected:
    NetworkSettingsRepository() = default;
    NetworkSettingsRepository(const NetworkSettingsRepository&) = default;
    NetworkSettingsRepository& operator=(const NetworkSettingsRepository&) = default;
};

} // namespace vantiro
