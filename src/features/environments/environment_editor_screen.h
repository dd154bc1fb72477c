#pragma once

#include <QString>
#include <QWidget>

namespace vantiro {

class EnvironmentListPanel;
class ProviderScope;
class VariablesPanel;

/// The content of a workspace's environments tab: the environments at the left (280 wide), a divider line,
/// and the variables with their values in the active environment at the right. Its only input is the
/// workspace id; everything it shows comes from the workspace's environment holders.
class EnvironmentEditorScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EnvironmentEditorScreen)

public:
    EnvironmentEditorScreen(ProviderScope& scope, QString workspaceId, QWidget* parent = nullptr);
    ~EnvironmentEditorScreen() override;

    [[nodiscard]] const QString& workspaceId() const { return m_workspaceId; }
    [[nodiscard]] EnvironmentListPanel* environmentListPanel() const { return m_environmentList; }
    [[nodiscard]] VariablesPanel* variablesPanel() const { return m_variables; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();

    QString m_workspaceId;
    EnvironmentListPanel* m_environmentList = nullptr;
    QWidget* m_divider = nullptr;
    VariablesPanel* m_variables = nullptr;
};

} // namespace vantiro
