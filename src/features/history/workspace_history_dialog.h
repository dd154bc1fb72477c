#pragma once

#include "domain/entities/request_log.h"
#include "providers/history_responses.h"
#include "providers/history_revision.h"
#include "providers/subscription.h"

#include <QDialog>
#include <QString>
#include <QTimer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace vantiro {

class ProviderScope;
class RequestLogListModel;

/// Every send of a workspace, newest first, searchable by URL and status and read a page at a time, so a history of
/// any length opens at once. Opening a send opens its request with that response in the viewer.
class WorkspaceHistoryDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkspaceHistoryDialog)

public:
    WorkspaceHistoryDialog(ProviderScope& scope, QString workspaceId, QWidget* parent = nullptr);

    [[nodiscard]] RequestLogListModel* model() const { return m_model; }
    [[nodiscard]] const RequestLogFilter& filter() const { return m_filter; }
    /// Shows only the sends that pass `filter` (what the search field and the status choice set).
    void setFilter(RequestLogFilter filter);
    /// Opens the request of that row's send in its tab, showing that response; false when it cannot.
    bool openSend(int row);
    /// Deletes the workspace's history, without asking.
    void clearHistory();

private:
    void applySearch();
    void showNote();
    void askToClear();

    ProviderScope& m_scope;
    QString m_workspaceId;
    RequestLogFilter m_filter;
    Subscription<HistoryRevision> m_revision;
    Subscription<HistoryResponses> m_responses;
    RequestLogListModel* m_model = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_status = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_clear = nullptr;
    QTimer m_searchTimer;
    QString m_error;
};

} // namespace vantiro
