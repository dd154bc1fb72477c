#pragma once

#include "domain/entities/environment_variable.h"
#include "providers/async_holder.h"
#include "providers/provider.h"

#include <QString>

#include <vector>

namespace vantiro {

/// The variables of one workspace (by sort order, then key), each with its values in every environment.
class VariableList final : public AsyncHolder<std::vector<EnvironmentVariable>> {
public:
    explicit VariableList(QString workspaceId);

    /// Validates the key and stores a new variable (with an empty value in every environment), then reloads.
    EnvironmentVariable createVariable(const QString& workspaceId, const QString& key);
    void deleteVariable(const QString& variableId);

    [[nodiscard]] const QString& workspaceId() const { return m_workspaceId; }

protected:
    std::vector<EnvironmentVariable> load() override;

private:
    QString m_workspaceId;
};

/// One VariableList per workspace id.
extern const Family<VariableList> variableListProvider;

} // namespace vantiro
