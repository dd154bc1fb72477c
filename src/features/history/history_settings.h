#pragma once

#include "providers/active_workspace_id.h"
#include "providers/subscription.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QSpinBox;

namespace vantiro {

class ProviderScope;

/// The History section of the settings: how many sends each request keeps (0 keeps none), and clearing the active
/// workspace's history. Lowering the number prunes what is already kept.
class HistorySettings final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistorySettings)

public:
    explicit HistorySettings(ProviderScope& scope, QWidget* parent = nullptr);

    /// Stores `keep` and prunes every request's history to it.
    void setKeepPerRequest(int keep);
    /// Deletes the active workspace's history, without asking.
    void clearWorkspaceHistory();

private:
    void load();
    void askToClear();
    void showError(const QString& error);

    ProviderScope& m_scope;
    Subscription<ActiveWorkspaceId> m_workspace;
    QSpinBox* m_keep = nullptr;
    QPushButton* m_clear = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace vantiro
