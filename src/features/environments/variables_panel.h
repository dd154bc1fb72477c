#pragma once

#include "domain/entities/environment_variable_value.h"
#include "providers/active_environment.h"
#include "providers/environment_list.h"
#include "providers/subscription.h"
#include "providers/global_variable_list.h"
#include "providers/variable_list.h"
#include "widgets/placeholder_context.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <optional>
#include <set>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace vantiro {

class EmptyState;
class ProviderScope;
class VariableListModel;
class VariableListView;

/// The right panel of the environment editor: the workspace's variables with their values in the active
/// environment. Values are written 300 ms after the last keystroke in their field, each variable on its own
/// timer, and everything still pending is written when the panel goes away.
class VariablesPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VariablesPanel)

public:
    static constexpr int kSaveDelayMs = 300;

    VariablesPanel(ProviderScope& scope, QString workspaceId, QWidget* parent = nullptr);
    /// Writes every pending value before the timers go.
    ~VariablesPanel() override;

    [[nodiscard]] VariableListView* listView() const { return m_view; }
    [[nodiscard]] VariableListModel* model() const { return m_model; }
    [[nodiscard]] QString headerText() const;
    /// Number of values typed but not written yet.
    [[nodiscard]] int pendingCount() const { return int(m_pending.size()); }

    void openCreateVariableDialog();
    /// Shows (true) the workspace's global variables in place of the active environment's, in the same table.
    void showGlobals(bool shown);
    [[nodiscard]] bool showsGlobals() const { return m_showsGlobals; }

signals:
    void globalsShownChanged(bool shown);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void rebuildRows(const std::vector<EnvironmentVariable>& variables, const std::string& environmentId);
    void rebuildGlobals();
    void showFocusRequest();
    void onActiveEnvironmentChanged();
    void onTextEdited(const QString& variableId, const QString& text);
    void saveDue(const QString& variableId);
    void writePending(const EnvironmentVariableValue& value);
    void deleteVariable(const QString& variableId);
    void applyTheme();

    ProviderScope& m_scope;
    QString m_workspaceId;
    Subscription<EnvironmentList> m_environments;
    Subscription<ActiveEnvironment> m_activeEnvironment;
    Subscription<VariableList> m_variables;
    Subscription<GlobalVariableList> m_globals;
    Subscription<VariableFocus> m_focus;
    bool m_showsGlobals = false;
    // The last environment seen active, to reload the variables when another one becomes active.
    std::optional<std::string> m_lastActiveEnvironmentId;
    // Environments whose values this panel wrote since the variable list was last loaded.
    std::set<std::string> m_writtenSinceLoad;

    // The latest edited copy of each value not written yet, and the running timer of each.
    QHash<QString, EnvironmentVariableValue> m_pending;
    QHash<QString, QTimer*> m_saveTimers;

    QLabel* m_header = nullptr;
    QWidget* m_headerDivider = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_progressPage = nullptr;
    QLabel* m_errorLabel = nullptr;
    EmptyState* m_emptyState = nullptr;
    QWidget* m_listPage = nullptr;
    VariableListModel* m_model = nullptr;
    VariableListView* m_view = nullptr;
    QPushButton* m_newButton = nullptr;
};

} // namespace vantiro
