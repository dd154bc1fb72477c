#pragma once

#include "domain/entities/variable_map.h"
#include "providers/async_holder.h"
#include "providers/provider.h"

#include <QString>

namespace vantiro {

class ProviderScope;

/// Variable key to value in the active environment of one workspace (empty without one): what a send fills
/// placeholders with. Reloads, showing loading, whenever the workspace's environment or variable list reloads;
/// the environment editor invalidates it after saving a value.
class ActiveEnvironmentVariables final : public AsyncHolder<VariableMap> {
public:
    ActiveEnvironmentVariables(ProviderScope& scope, QString workspaceId);

protected:
    VariableMap load() override;

private:
    QString m_workspaceId;
};

/// One ActiveEnvironmentVariables per workspace id.
extern const Family<ActiveEnvironmentVariables> activeEnvironmentVariablesProvider;

} // namespace vantiro
