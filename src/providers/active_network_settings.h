#pragma once

#include "domain/entities/network_settings.h"
#include "providers/active_workspace_id.h"
#include "providers/provider.h"
#include "providers/subscription.h"
#include "providers/value_holder.h"

#include <QString>

namespace vantiro {

class ProviderScope;

/// The network settings of the active workspace (the defaults while it has none stored), which are also the HTTP
/// service's: every send of the app (editor, runner, token requests, scripts' requests) goes out with them. Follows
/// the active workspace while anyone watches it; the main screen watches it for the life of the window.
class ActiveNetworkSettings final : public ValueHolder<NetworkSettings> {
public:
    explicit ActiveNetworkSettings(ProviderScope& scope);

    /// The workspace whose settings the state is; empty while none is open.
    [[nodiscard]] const QString& workspaceId() const { return m_workspaceId; }

    /// Stores the settings for the active workspace and sends with them from now on. Throws what the storage throws,
    /// leaving the state and the service as they were.
    void save(const NetworkSettings& settings);

private:
    void reload();
    void apply(const NetworkSettings& settings);

    QString m_workspaceId;
    Subscription<ActiveWorkspaceId> m_activeId;
};

extern const Provider<ActiveNetworkSettings> activeNetworkSettingsProvider;

} // namespace vantiro
