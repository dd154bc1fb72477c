#pragma once

#include "domain/entities/global_variable.h"
#include "providers/async_holder.h"
#include "providers/provider.h"

#include <QString>

#include <vector>

namespace vantiro {

/// The global variables of one workspace (by sort order, then key): values every environment sees.
class GlobalVariableList final : public AsyncHolder<std::vector<GlobalVariable>> {
public:
    explicit GlobalVariableList(QString workspaceId);

    /// Validates the key and stores a new, empty global at the end of the list, then reloads.
    GlobalVariable createVariable(const QString& key);
    /// Stores the variable as it is (its value or secret flag changed), then reloads.
    void saveVariable(const GlobalVariable& variable);
    void deleteVariable(const QString& variableId);

    [[nodiscard]] const QString& workspaceId() const { return m_workspaceId; }

protected:
    std::vector<GlobalVariable> load() override;

private:
    QString m_workspaceId;
};

/// One GlobalVariableList per workspace id.
extern const Family<GlobalVariableList> globalVariableListProvider;

} // namespace vantiro
