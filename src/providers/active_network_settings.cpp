/*
 * Keeps the HTTP service's network settings in step with the active workspace. A workspace change
 * goes through reload() and an edit through save(); both end in apply(), which hands the settings
 * to the service before publishing them as state, so a subscriber that sends in response already
 * uses the new ones.
 */
#include "providers/active_network_settings.h"

#include "core/di/app_context.h"
#include "domain/repositories/network_settings_repository.h"
#include "providers/provider_scope.h"
#include "services/http_service.h"

#include <memory>

namespace vantiro {

const Provider<ActiveNetworkSettings> activeNetworkSettingsProvider{
    [](ProviderScope& scope) { return std::make_unique<ActiveNetworkSettings>(scope); }};

ActiveNetworkSettings::ActiveNetworkSettings(ProviderScope& scope) : ValueHolder(NetworkSettings{}) {
    // reload() dereferences m_activeId, so the subscription has to be stored before the first call
    // below.
    m_activeId = scope.watch(activeWorkspaceIdProvider, [this] { reload(); });
    reload();
}

void ActiveNetworkSettings::reload() {
    // No open workspace becomes an empty id: the storage read is skipped, the defaults are
    // applied, and save() does nothing.
    m_workspaceId = m_activeId->state().value_or(QString());
    NetworkSettings settings;
    if (!m_workspaceId.isEmpty() && AppContext::isInitialized()) {
        // A failure to read reaches the top-level handler: sending with the defaults instead would quietly drop a
        // proxy or a certificate the user set.
        settings = AppContext::instance()
                       .networkSettingsRepository()
                       .getByWorkspaceId(m_workspaceId.toStdString())
                       .value_or(NetworkSettings{});
    }
    apply(settings);
}

void ActiveNetworkSettings::save(const NetworkSettings& settings) {
    if (m_workspaceId.isEmpty() || !AppContext::isInitialized()) {
        return;
    }
    AppContext::instance().networkSettingsRepository().save(m_workspaceId.toStdString(), settings);
    apply(settings);
}

void ActiveNetworkSettings::apply(const NetworkSettings& settings) {
    if (AppContext::isInitialized()) {
        // Each call passes a new immutable copy, so whoever still holds an earlier pointer keeps
        // the values it was given.
        AppContext::instance().httpService().setNetworkSettings(std::make_shared<const NetworkSettings>(settings));
    }
    setState(settings);
}

} // namespace vantiro
