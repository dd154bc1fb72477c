#pragma once

#include "domain/entities/request_log.h"
#include "providers/history_responses.h"
#include "providers/history_revision.h"
#include "providers/subscription.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QTableView;

namespace vantiro {

class ProviderScope;
class RequestLogListModel;

// The History tab: the request's past sends, newest first, with their status in its colour. Choosing one shows its
// response in the viewer, marked as from the history; Restore hands its request back to the editor.
class HistoryTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryTab)

public:
    HistoryTab(ProviderScope& scope, QString workspaceId, QString requestId, QWidget* parent = nullptr);

    [[nodiscard]] RequestLogListModel* model() const { return m_model; }
    /// Shows the send of that row in the viewer; false (with the reason shown) when it cannot be read.
    bool showSend(int row);
    /// The send shown last, as stored.
    [[nodiscard]] const std::optional<RequestLog>& shownSend() const { return m_shown; }
    /// Deletes the request's history, without asking.
    void clearHistory();
    /// No taller than the other tabs need: the list scrolls.
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    /// Restore was chosen for this send.
    void restoreRequested(const RequestLogEdit& request);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reload();
    void showNote();
    void askToClear();

    ProviderScope& m_scope;
    QString m_workspaceId;
    QString m_requestId;
    Subscription<HistoryRevision> m_revision;
    Subscription<HistoryResponses> m_responses;
    RequestLogListModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_clear = nullptr;
    std::optional<RequestLog> m_shown;
    QString m_readError;
    // The list is read when the tab is shown, and again then if sends came or went while it was hidden.
    bool m_stale = true;
};

} // namespace vantiro
