/*
 * Builds the window that lists, filters, opens and clears the sends of one workspace. The search
 * field and the status choice both end in setFilter, which gives the model a new loader; the model
 * reads its first page at once, and its pageLoaded signal brings control back to showNote. A
 * change of the shared history revision reloads the same loader, which is also how clearing
 * refreshes the list. Opening a send reads the full log and its request from the repositories,
 * hands both to the tabs and closes the dialog. Failures of these actions are kept in m_error and
 * shown in the note beside the model's own error.
 */
#include "features/history/workspace_history_dialog.h"

#include "core/di/app_context.h"
#include "core/i18n/history_texts.h"
#include "domain/entities/http_request.h"
#include "domain/repositories/request_log_repository.h"
#include "domain/repositories/request_repository.h"
#include "features/history/request_log_list_model.h"
#include "providers/provider_scope.h"
#include "providers/workspace_tabs.h"
#include "widgets/confirm_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vantiro {
namespace {

// Typing pauses this long before the search runs: a search may read far down a long history.
constexpr int kSearchDelayMs = 250;

} // namespace

WorkspaceHistoryDialog::WorkspaceHistoryDialog(ProviderScope& scope, QString workspaceId, QWidget* parent)
    : QDialog(parent), m_scope(scope), m_workspaceId(std::move(workspaceId)) {
    setObjectName(QStringLiteral("workspaceHistoryDialog"));
    const HistoryTexts& texts = HistoryTexts::current();
    setWindowTitle(texts.title);
    resize(880, 560);
    auto* column = new QVBoxLayout(this);

    auto* searchRow = new QHBoxLayout();
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("historySearchLineEdit"));
    m_search->setPlaceholderText(texts.search);
    m_search->setClearButtonEnabled(true);
    searchRow->addWidget(m_search, 1);
    m_status = new QComboBox(this);
    m_status->setObjectName(QStringLiteral("historyStatusComboBox"));
    using Status = RequestLogFilter::Status;
    // Each item carries its enum value as data and applySearch reads only that, so items can be
    // reordered or translated without touching the filter.
    m_status->addItem(texts.anyStatus, int(Status::any));
    m_status->addItem(QStringLiteral("1xx"), int(Status::informational));
    m_status->addItem(QStringLiteral("2xx"), int(Status::success));
    m_status->addItem(QStringLiteral("3xx"), int(Status::redirect));
    m_status->addItem(QStringLiteral("4xx"), int(Status::clientError));
    m_status->addItem(QStringLiteral("5xx"), int(Status::serverError));
    m_status->addItem(texts.failed, int(Status::failed));
    searchRow->addWidget(m_status);
    column->addLayout(searchRow);

    using Column = RequestLogListModel::Column;
    m_model = new RequestLogListModel(
        {Column::time, Column::method, Column::url, Column::status, Column::duration, Column::size, Column::source},
        this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("workspaceHistoryTableView"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Fixed widths: sizing columns to their contents would read every row the view has fetched.
    QHeaderView* header = m_table->horizontalHeader();
    // The call for all sections comes first, because it would overwrite the stretch mode given to
    // section 2. The section numbers follow the column list passed to the model: 0 is time, 1 is
    // method and 2 is the URL, so a change there has to be made here too.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->resizeSection(0, 150);
    header->resizeSection(1, 70);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    column->addWidget(m_table, 1);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("workspaceHistoryNoteLabel"));
    m_note->setWordWrap(true);
    column->addWidget(m_note);

    auto* buttons = new QHBoxLayout();
    m_clear = new QPushButton(texts.clearWorkspace, this);
    m_clear->setObjectName(QStringLiteral("clearWorkspaceHistoryButton"));
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    m_open = new QPushButton(texts.openRequest, this);
    m_open->setObjectName(QStringLiteral("openHistorySendButton"));
    m_open->setEnabled(false);
    buttons->addWidget(m_open);
    auto* close = new QPushButton(texts.close, this);
    close->setObjectName(QStringLiteral("closeHistoryButton"));
    buttons->addWidget(close);
    column->addLayout(buttons);

    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(kSearchDelayMs);
    connect(&m_searchTimer, &QTimer::timeout, this, &WorkspaceHistoryDialog::applySearch);
    connect(m_search, &QLineEdit::textChanged, this, [this] { m_searchTimer.start(); });
    // Connected after the items were added: adding the first item to an empty combo box changes
    // its index and would already start a search.
    connect(m_status, &QComboBox::currentIndexChanged, this, &WorkspaceHistoryDialog::applySearch);
    // The selection model belongs to the model set on the table, so this connection has to follow
    // setModel, which installs a new one.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { m_open->setEnabled(current.isValid()); });
    connect(m_table, &QTableView::activated, this, [this](const QModelIndex& index) { openSend(index.row()); });
    connect(m_open, &QPushButton::clicked, this, [this] { openSend(m_table->currentIndex().row()); });
    connect(m_clear, &QPushButton::clicked, this, &WorkspaceHistoryDialog::askToClear);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_model, &RequestLogListModel::pageLoaded, this, &WorkspaceHistoryDialog::showNote);

    m_responses = m_scope.watch(historyResponsesProvider);
    // Runs once pageLoaded is connected, as the first page is read inside this call and the note
    // is filled from that signal.
    setFilter({});
    m_revision = m_scope.watch(historyRevisionProvider, [this] { m_model->reload(); });
}

void WorkspaceHistoryDialog::applySearch() {
    // A status change may arrive while a typed search is still waiting. It already picks up the
    // current text, so the pending run is dropped instead of reading the same page twice.
    m_searchTimer.stop();
    RequestLogFilter filter;
    filter.text = m_search->text().toStdString();
    filter.status = static_cast<RequestLogFilter::Status>(m_status->currentData().toInt());
    setFilter(std::move(filter));
}

void WorkspaceHistoryDialog::setFilter(RequestLogFilter filter) {
    // Stored before the loader is set: setLoader reads at once, and showNote then compares
    // m_filter to choose its text.
    m_filter = std::move(filter);
    const std::string workspace = m_workspaceId.toStdString();
    // The model keeps this loader for later pages, so it owns copies of the workspace id and the
    // filter and does not depend on locals of this call.
    m_model->setLoader([workspace, filter = m_filter](std::optional<std::int64_t> before, int limit) {
        return AppContext::instance().requestLogRepository().pageByWorkspace(workspace, filter, before, limit);
    });
}

// The list holds summaries only, so the full log and the request are read here by id. The dialog
// closes only on success; any false leaves it open. With no current row the index is -1, which
// summaryAt answers with null.
bool WorkspaceHistoryDialog::openSend(int row) {
    const RequestLogSummary* summary = m_model->summaryAt(row);
    if (summary == nullptr) {
        return false;
    }
    m_error.clear();
    try {
        AppContext& context = AppContext::instance();
        const std::optional<RequestLog> log = context.requestLogRepository().getById(summary->id);
        const std::optional<HttpRequest> request = context.requestRepository().getById(summary->requestId);
        if (!log || !request) {
            // The reload leaves the summary pointer dangling, so the function returns without
            // using it again.
            m_model->reload(); // it went meanwhile
            return false;
        }
        WorkspaceTabs* tabs = m_scope.find(workspaceTabsProvider);
        if (tabs == nullptr) {
            return false;
        }
        const QString requestId = QString::fromStdString(summary->requestId);
        // The tab is opened first, because the response is then assigned to it by its id,
        // "request_" followed by the request id.
        tabs->openRequestTab(m_workspaceId, requestId, QString::fromStdString(request->name));
        tabs->updateTabResponse(m_workspaceId, QStringLiteral("request_") + requestId, m_responses->show(*log));
    } catch (const std::exception& e) {
        m_error = HistoryTexts::current().unreadable.arg(QString::fromUtf8(e.what()));
        showNote();
        return false;
    }
    accept();
    return true;
}

void WorkspaceHistoryDialog::clearHistory() {
    try {
        AppContext::instance().requestLogRepository().deleteByWorkspace(m_workspaceId.toStdString());
        // The old error is cleared before the bump, so a note redrawn by the reload no longer
        // carries it. If the delete throws, neither line runs and the list stays as it was.
        m_error.clear();
        m_revision->bump();
    } catch (const std::exception& e) {
        m_error = HistoryTexts::current().clearFailed.arg(QString::fromUtf8(e.what()));
        showNote();
    }
}

void WorkspaceHistoryDialog::askToClear() {
    const HistoryTexts& texts = HistoryTexts::current();
    ConfirmDialog confirm({texts.clearWorkspace, texts.clearWorkspaceQuestion, texts.cancel, texts.clearWorkspace},
                          this);
    confirm.setConfirmHandler([this] { clearHistory(); });
    confirm.exec();
}

// Puts the note together anew from m_error and the model's state, one line per message, and hides
// the label when there is nothing to say. With no rows and 3 skipped, only the skipped line
// appears, since the history is not really empty. When a later page fails, the error stands under
// the rows already shown.
void WorkspaceHistoryDialog::showNote() {
    const HistoryTexts& texts = HistoryTexts::current();
    QStringList lines;
    if (!m_error.isEmpty()) {
        lines << m_error;
    }
    if (!m_model->error().isEmpty()) {
        lines << texts.unreadable.arg(m_model->error());
    } else if (m_model->rowCount() == 0 && m_model->skipped() == 0) {
        // A filter equal to a default one restricts nothing, so no rows means an empty history;
        // otherwise the search simply found nothing.
        lines << (m_filter == RequestLogFilter{} ? texts.emptyWorkspace : texts.noMatch);
    }
    if (m_model->skipped() > 0) {
        lines << texts.skipped.arg(m_model->skipped());
    }
    m_note->setText(lines.join(QLatin1Char('\n')));
    m_note->setVisible(!lines.isEmpty());
}

} // namespace vantiro
