#pragma once

#include "domain/entities/environment.h"
#include "providers/async_holder.h"
#include "providers/provider.h"

#include <QString>

#include <vector>

namespace vantiro {

/// The environments of one workspace, by name.
class EnvironmentList final : public AsyncHolder<std::vector<Environment>> {
public:
    explicit EnvironmentList(QString workspaceId);

    /// Validates and stores a new environment (with an empty value for every variable), then reloads.
    Environment createEnvironment(const QString& name, const QString& workspaceId);
    void deleteEnvironment(const QString& environmentId);
    /// Makes the environment the workspace's only active one, then reloads.
    void setActive(const QString& workspaceId, const QString& environmentId);
    /// Stores a copy of the source with every value under a new name, then reloads; returns the copy.
    Environment cloneEnvironment(const QString& sourceEnvironmentId, const QString& newName,
                                 const QString& workspaceId);

    [[nodiscard]] const QString& workspaceId() const { return m_workspaceId; }

protected:
    std::vector<Environment> load() override;

private:
    QString m_workspaceId;
};

/// One EnvironmentList per workspace id.
extern const Family<EnvironmentList> environmentListProvider;

} // namespace vantiro
