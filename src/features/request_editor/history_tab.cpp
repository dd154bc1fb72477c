/*
 * Lists the past sends of one request and brings the selected one back into view. Selecting a row
 * reads the full record into m_shown, turns it into a response and puts that into the request's
 * workspace tab. Restore only emits the record's fields as a signal; applying them is up to the
 * receiver. Changes to the history arrive through the watched revision and lead to reload(), which
 * waits while the tab is hidden. Failures end up in the note under the table and are not thrown
 * on.
 */
#include "features/request_editor/history_tab.h"

#include "core/di/app_context.h"
#include "core/i18n/history_texts.h"
#include "domain/repositories/request_log_repository.h"
#include "features/history/request_log_list_model.h"
#include "providers/history_responses.h"
#include "providers/provider_scope.h"
#include "providers/workspace_tabs.h"
#include "widgets/confirm_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vantiro {

HistoryTab::HistoryTab(ProviderScope& scope, QString workspaceId, QString requestId, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_workspaceId(std::move(workspaceId)), m_requestId(std::move(requestId)) {
    setObjectName(QStringLiteral("historyTab"));
    const HistoryTexts& texts = HistoryTexts::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    // The list, its note and its buttons would otherwise make the editor's tabs taller than the other pages do.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    using Column = RequestLogListModel::Column;
    m_model = new RequestLogListModel({Column::time, Column::status, Column::duration, Column::size, Column::source},
                                      this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("historyTableView"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    column->addWidget(m_table, 1);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("historyNoteLabel"));
    m_note->setWordWrap(true);
    m_note->setProperty("muted", true);
    column->addWidget(m_note);

    auto* buttons = new QHBoxLayout();
    m_restore = new QPushButton(texts.restore, this);
    m_restore->setObjectName(QStringLiteral("restoreHistoryButton"));
    m_restore->setToolTip(texts.restoreTip);
    m_restore->setEnabled(false);
    m_clear = new QPushButton(texts.clear, this);
    m_clear->setObjectName(QStringLiteral("clearHistoryButton"));
    buttons->addWidget(m_restore);
    buttons->addStretch(1);
    buttons->addWidget(m_clear);
    column->addLayout(buttons);

    // Has to follow setModel(), which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { showSend(current.row()); });
    // Sends the record held in m_shown, not whatever the table selects at that moment. In the
    // fallback, a body that was sent is given back as plain text whatever its kind was.
    connect(m_restore, &QPushButton::clicked, this, [this] {
        if (!m_shown) {
            return;
        }
        // Records from before the request as edited was kept give back what was sent.
        emit restoreRequested(m_shown->edited.value_or(RequestLogEdit{
            m_shown->method, m_shown->url, m_shown->headersSent, m_shown->bodySent,
            m_shown->bodySent ? std::string("text") : std::string("none")}));
    });
    connect(m_clear, &QPushButton::clicked, this, &HistoryTab::askToClear);
    // Row count, skipped count and error can change with each page, so the note and the Clear
    // button are worked out again after every load.
    connect(m_model, &RequestLogListModel::pageLoaded, this, &HistoryTab::showNote);

    m_responses = m_scope.watch(historyResponsesProvider);
    // Comes after the model is built, since reload() hands its loader to m_model.
    m_revision = m_scope.watch(historyRevisionProvider, [this] { reload(); });
}

// A height of zero lets the page shrink below what its table and buttons ask for; the width keeps
// its usual minimum.
QSize HistoryTab::minimumSizeHint() const {
    return {QWidget::minimumSizeHint().width(), 0};
}

void HistoryTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Catches up on a reload that was put off while hidden. Qt marks a widget visible before it
    // delivers the show event, so reload() passes its own visibility check here.
    if (m_stale) {
        reload();
    }
}

// Does no reading while the tab is hidden, for instance behind another page: it only sets m_stale,
// and several changes in that time cost one load in showEvent().
void HistoryTab::reload() {
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    const std::string request = m_requestId.toStdString();
    // The id is captured by value, so the loader stays usable after reload() has returned.
    m_model->setLoader([request](std::optional<std::int64_t> before, int limit) {
        return AppContext::instance().requestLogRepository().pageByRequest(request, before, limit);
    });
}

// Returns true once the record is read and its response built, even if no workspace tabs are found
// to show it. A row without a summary changes nothing: the send shown before stays and can still
// be restored.
bool HistoryTab::showSend(int row) {
    const RequestLogSummary* summary = m_model->summaryAt(row);
    if (summary == nullptr) {
        return false;
    }
    m_readError.clear();
    try {
        m_shown = AppContext::instance().requestLogRepository().getById(summary->id);
    } catch (const std::exception& e) {
        // Drops the previous send, so Restore cannot give back another record than the one
        // selected.
        m_shown.reset();
        m_readError = HistoryTexts::current().unreadable.arg(QString::fromUtf8(e.what()));
    }
    m_restore->setEnabled(m_shown.has_value());
    // Before the early return below, so that a failed read is explained too.
    showNote();
    if (!m_shown) {
        return false;
    }
    SharedHttpResponse response = m_responses->show(*m_shown);
    if (WorkspaceTabs* tabs = m_scope.find(workspaceTabsProvider)) {
        // The key must match the one the workspace tab was opened under: request id "42" gives
        // "request_42".
        tabs->updateTabResponse(m_workspaceId, QStringLiteral("request_") + m_requestId, std::move(response));
    }
    return true;
}

// Deletes first: if that throws, the shown send and the Restore button stay as they were and the
// note gives the reason. The bump tells the other watchers of the history revision.
void HistoryTab::clearHistory() {
    try {
        AppContext::instance().requestLogRepository().deleteByRequest(m_requestId.toStdString());
        m_shown.reset();
        m_restore->setEnabled(false);
        m_stale = true;
        m_revision->bump();
        reload();
    } catch (const std::exception& e) {
        m_readError = HistoryTexts::current().clearFailed.arg(QString::fromUtf8(e.what()));
        showNote();
    }
}

void HistoryTab::askToClear() {
    const HistoryTexts& texts = HistoryTexts::current();
    ConfirmDialog confirm({texts.clear, texts.clearQuestion, texts.cancel, texts.clear}, this);
    // Set before exec(), which returns only when the dialog has been closed.
    confirm.setConfirmHandler([this] { clearHistory(); });
    confirm.exec();
}

// Builds the note from the last failed action, the model's error and the skipped count, one line
// each. The "empty" text needs all three of no model error, no rows and nothing skipped: 0 rows
// with 3 skipped shows only the skipped line.
void HistoryTab::showNote() {
    const HistoryTexts& texts = HistoryTexts::current();
    QStringList lines;
    if (!m_readError.isEmpty()) {
        lines << m_readError;
    }
    if (!m_model->error().isEmpty()) {
        lines << texts.unreadable.arg(m_model->error());
    } else if (m_model->rowCount() == 0 && m_model->skipped() == 0) {
        lines << texts.empty;
    }
    if (m_model->skipped() > 0) {
        lines << texts.skipped.arg(m_model->skipped());
    }
    m_note->setText(lines.join(QLatin1Char('\n')));
    m_note->setVisible(!lines.isEmpty());
    // Skipped records count as well, so a history with no row to show can still be cleared.
    m_clear->setEnabled(m_model->rowCount() > 0 || m_model->skipped() > 0);
}

} // namespace vantiro
