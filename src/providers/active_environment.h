#pragma once

#include "domain/entities/environment.h"
#include "providers/async_holder.h"
#include "providers/provider.h"

#include <QString>

#include <optional>

namespace vantiro {

class ProviderScope;

/// The active environment of one workspace, or none. Derived from the workspace's environment list: it shows
/// loading and loads again whenever that list reloads.
class ActiveEnvironment final : public AsyncHolder<std::optional<Environment>> {
public:
    ActiveEnvironment(ProviderScope& scope, QString workspaceId);

protected:
    std::optional<Environment> load() override;

private:
    QString m_workspaceId;
};

/// One ActiveEnvironment per workspace id.
extern const Family<ActiveEnvironment> activeEnvironmentProvider;

} // namespace vantiro
