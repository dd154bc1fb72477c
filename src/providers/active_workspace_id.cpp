/*
 * Holds the id of the workspace on show and writes each selection to the preferences. The start-up
 * choice sits in a static that the provider's factory reads when it builds a holder, so it has to
 * be set before that.
 */
#include "providers/active_workspace_id.h"

#include "core/preferences/preference_keys.h"
#include "core/preferences/preferences.h"
#include "providers/preferences_provider.h"
#include "providers/provider_scope.h"

namespace vantiro {

namespace {

// Constructed on first use, so it does not depend on the initialisation order of statics in other
// source files.
std::optional<QString>& initialWorkspace() {
    static std::optional<QString> value;
    return value;
}

} // namespace

const Provider<ActiveWorkspaceId> activeWorkspaceIdProvider{[](ProviderScope& scope) {
    return std::make_unique<ActiveWorkspaceId>(preferencesProvider(scope), ActiveWorkspaceId::initialWorkspaceId());
}};

ActiveWorkspaceId::ActiveWorkspaceId(Preferences& preferences, std::optional<QString> initial)
    : ValueHolder(std::move(initial)), m_preferences(preferences) {}

void ActiveWorkspaceId::select(const QString& workspaceId) {
    setState(workspaceId);
    m_preferences.setString(PreferenceKeys::kLastWorkspaceId, workspaceId);
}

std::optional<QString> ActiveWorkspaceId::initialWorkspaceId() {
    return initialWorkspace();
}

void ActiveWorkspaceId::setInitialWorkspaceId(std::optional<QString> workspaceId) {
    // A holder that already exists keeps its state; only one built afterwards starts from this
    // value.
    initialWorkspace() = std::move(workspaceId);
}

} // namespace vantiro
