#pragma once

#include "providers/provider.h"
#include "providers/value_holder.h"

#include <QString>

#include <optional>

namespace vantiro {

class Preferences;

/// The workspace the main window shows. Starts at the workspace chosen at start-up; select() switches it and
/// records it as the last used workspace.
class ActiveWorkspaceId final : public ValueHolder<std::optional<QString>> {
public:
    ActiveWorkspaceId(Preferences& preferences, std::optional<QString> initial);

    /// Sets the state at once (subscribers are told before anything is stored), then writes "last_workspace_id".
    void select(const QString& workspaceId);

    /// The workspace chosen at start-up; set once by start-up, read by every new ActiveWorkspaceId.
    [[nodiscard]] static std::optional<QString> initialWorkspaceId();
    static void setInitialWorkspaceId(std::optional<QString> workspaceId);

private:
    Preferences& m_preferences;
};

extern const Provider<ActiveWorkspaceId> activeWorkspaceIdProvider;

} // namespace vantiro
