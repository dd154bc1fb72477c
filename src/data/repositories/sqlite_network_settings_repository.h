/*
 * Declares the SQLite storage for network settings, loaded and saved as one whole per workspace
 * through a borrowed DatabaseManager that must outlive it.
 */
#pragma once

#include "domain/repositories/network_settings_repository.h"

namespace vantiro {

class DatabaseManager;

// Network settings in the `network_settings`, `network_ca_certificates` and `network_client_certificates` tables.
class SqliteNetworkSettingsRepository final : public NetworkSettingsRepository {
public:
    explicit SqliteNetworkSettingsRepository(DatabaseManager& databaseManager) : m_databaseManager(databaseManager) {}

    // Empty when nothing has been saved for the workspace.
    std::optional<NetworkSettings> getByWorkspaceId(const std::string& workspaceId) override;
    void save(const std::string& workspaceId, const NetworkSettings& settings) override;

private:
    DatabaseManager& m_databaseManager;
};

} // namespace vantiro
