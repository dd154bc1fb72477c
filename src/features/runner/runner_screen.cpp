/*
 * Builds the screen that sets up a collection or folder run, starts it and shows results as they
 * arrive. start() reads the data file and the plan afresh, gathers options, environment and
 * globals, and hands them to a RunSession with a thread of its own; the session's events come back
 * through this widget's event queue to onIteration(), onResult() and onFinished(). m_session is
 * the sign that a run is under way: start() sets it near its end and onFinished() clears it. Entry
 * i of m_details belongs to row i of m_results, so the two are cleared together and both grow by
 * one per result.
 */
#include "features/runner/runner_screen.h"

#include "core/di/app_context.h"
#include "core/errors/unhandled_error_handler.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/runner_texts.h"
#include "core/theme/app_theme.h"
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/environment_repository.h"
#include "execution/send_history.h"
#include "providers/history_revision.h"
#include "core/preferences/preferences.h"
#include "domain/repositories/folder_repository.h"
#include "domain/repositories/global_variable_repository.h"
#include "execution/variable_change_writer.h"
#include "features/response_viewer/response_body_view.h"
#include "features/runner/run_request_list.h"
#include "features/runner/run_result_model.h"
#include "features/runner/run_session.h"
#include "providers/active_environment.h"
#include "providers/active_environment_variables.h"
#include "providers/provider_scope.h"
#include "providers/variable_list.h"
#include "runner/run_data_file.h"
#include "runner/run_plan_loader.h"
#include "widgets/themed_icon.h"

#include <QCheckBox>
#include <QDebug>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace vantiro {

namespace {

constexpr int kPageMargin = 12;
constexpr int kSetupWidth = 340;
// Limits the spin box and also the iteration count taken from a data file's rows.
constexpr int kMaxIterations = 100000;
// In milliseconds: 600000 ms is 10 minutes.
constexpr int kMaxDelayMs = 600000;
constexpr int kRowHeight = 26;
constexpr int kNumberWidth = 120;

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// The head of a response without its body, for a result past the run's body budget.
SharedHttpResponse headOnly(const HttpResponse& response) {
    // Fields are copied one by one so that body and rawBody stay unset. A field added to
    // HttpResponse reaches these results only if it is copied here as well.
    auto head = std::make_shared<HttpResponse>();
    head->statusCode = response.statusCode;
    head->headers = response.headers;
    head->durationMs = response.durationMs;
    head->failure = response.failure;
    head->receivedBytes = response.receivedBytes;
    head->effectiveUrl = response.effectiveUrl;
    return head;
}

// Counts both forms of the body, since a kept response holds on to both; a missing one counts as
// 0. onResult() measures the body budget with this.
qint64 bodyBytes(const HttpResponse& response) {
    return static_cast<qint64>((response.body ? response.body->size() : 0) +
                               (response.rawBody ? response.rawBody->size() : 0));
}

} // namespace

RunnerScreen::RunnerScreen(ProviderScope& scope, QString workspaceId, Scope kind, QString scopeId, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_workspaceId(std::move(workspaceId)), m_kind(kind),
      m_scopeId(std::move(scopeId)) {
    setObjectName(QStringLiteral("runnerScreen"));
    const RunnerTexts& texts = RunnerTexts::current();
    AppContext& context = AppContext::instance();
    if (kind == Scope::collection) {
        m_collectionId = m_scopeId;
    } else {
        // A folder run needs the collection too, for loading the plan and storing variable
        // changes. If the folder is not found, m_collectionId stays empty and loadPlan() reports
        // it, so the screen still opens.
        for (const Folder& folder : context.folderRepository().getByWorkspaceId(m_workspaceId.toStdString())) {
            if (folder.id == m_scopeId.toStdString()) {
                m_collectionId = fromStd(folder.collectionId);
            }
        }
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, 0);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout();
    heading->setSpacing(8);
    m_titleLabel = new QLabel(kind == Scope::folder ? texts.folderRunner : texts.collectionRunner, this);
    m_titleLabel->setObjectName(QStringLiteral("runnerTitleLabel"));
    m_titleLabel->setProperty("runnerRole", QStringLiteral("title"));
    heading->addWidget(m_titleLabel);
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("runnerNameLabel"));
    m_nameLabel->setProperty("runnerRole", QStringLiteral("muted"));
    // With the Ignored policy the label takes the space left over, so a long name cannot force the
    // screen wider; loadPlan() puts the full name in the tooltip.
    m_nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    heading->addWidget(m_nameLabel, 1);
    column->addLayout(heading);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("runnerSplitter"));
    m_splitter->setChildrenCollapsible(false);
    auto* setup = new QWidget(m_splitter);
    setup->setObjectName(QStringLiteral("runSetupPanel"));
    buildSetup(setup);
    auto* results = new QWidget(m_splitter);
    results->setObjectName(QStringLiteral("runResultsPanel"));
    buildResults(results);
    m_splitter->addWidget(setup);
    m_splitter->addWidget(results);
    // Extra width goes to the results; the setup panel keeps its size when the window grows.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({kSetupWidth, 2 * kSetupWidth});
    column->addWidget(m_splitter, 1);

    // From here on the widgets of both panels must exist: refreshEnvironments() fills the combo
    // box, reload() fills the request list and may show a problem, and applyTheme() touches the
    // icons and totals.
    m_environments = m_scope.watch(environmentListProvider(m_workspaceId), [this] { refreshEnvironments(); });
    refreshEnvironments();
    reload();
    applyTheme();
}

// The run may outlive the screen, because its thread holds the session. Detaching comes first:
// after it no further event is queued to this widget, and those already waiting are dropped along
// with it, so no callback runs with a dangling this. Cancelling then ends the run without the
// destructor having to wait for it.
RunnerScreen::~RunnerScreen() {
    if (m_session) {
        m_session->detach();
        m_session->cancel();
    }
}

// Creates the setup panel's widgets and connections but loads no data; the constructor fills the
// environments and requests once both panels are there.
void RunnerScreen::buildSetup(QWidget* panel) {
    const RunnerTexts& texts = RunnerTexts::current();
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 4, 12, 12);
    column->setSpacing(8);

    auto* form = new QFormLayout();
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_iterations = new QSpinBox(panel);
    m_iterations->setObjectName(QStringLiteral("runIterationsSpinBox"));
    m_iterations->setRange(1, kMaxIterations);
    m_iterations->setValue(1);
    m_iterations->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_iterations->setMaximumWidth(kNumberWidth);
    form->addRow(texts.iterations, m_iterations);
    m_delay = new QSpinBox(panel);
    m_delay->setObjectName(QStringLiteral("runDelaySpinBox"));
    m_delay->setRange(0, kMaxDelayMs);
    m_delay->setSingleStep(100);
    m_delay->setSuffix(texts.delaySuffix);
    m_delay->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_delay->setMaximumWidth(kNumberWidth);
    form->addRow(texts.delay, m_delay);
    m_environment = new QComboBox(panel);
    m_environment->setObjectName(QStringLiteral("runEnvironmentComboBox"));
    // Sized by a minimum length of 8 characters and not by its entries, so a long environment name
    // does not widen the panel.
    m_environment->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_environment->setMinimumContentsLength(8);
    form->addRow(texts.environment, m_environment);

    auto* dataRow = new QHBoxLayout();
    dataRow->setSpacing(4);
    m_dataField = new QLineEdit(panel);
    m_dataField->setObjectName(QStringLiteral("runDataFileLineEdit"));
    m_dataField->setReadOnly(true);
    m_dataField->setPlaceholderText(texts.noDataFile);
    dataRow->addWidget(m_dataField, 1);
    m_clearData = new QToolButton(panel);
    m_clearData->setObjectName(QStringLiteral("runClearDataFileButton"));
    m_clearData->setToolTip(texts.clearDataFile);
    m_clearData->setCursor(Qt::PointingHandCursor);
    m_clearData->hide();
    // An empty path is how setDataFile() is told to drop the file.
    connect(m_clearData, &QToolButton::clicked, this, [this] { setDataFile(QString()); });
    dataRow->addWidget(m_clearData);
    m_chooseData = new QPushButton(texts.chooseDataFile, panel);
    m_chooseData->setObjectName(QStringLiteral("runChooseDataFileButton"));
    m_chooseData->setCursor(Qt::PointingHandCursor);
    connect(m_chooseData, &QPushButton::clicked, this, &RunnerScreen::chooseDataFile);
    dataRow->addWidget(m_chooseData);
    form->addRow(texts.dataFile, dataRow);
    column->addLayout(form);

    m_dataInfo = new QLabel(panel);
    m_dataInfo->setObjectName(QStringLiteral("runDataFileInfoLabel"));
    m_dataInfo->setProperty("runnerRole", QStringLiteral("muted"));
    m_dataInfo->setWordWrap(true);
    m_dataInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_dataInfo->hide();
    column->addWidget(m_dataInfo);

    m_bail = new QCheckBox(texts.bail, panel);
    m_bail->setObjectName(QStringLiteral("runBailCheckBox"));
    column->addWidget(m_bail);
    m_keep = new QCheckBox(texts.keepVariables, panel);
    m_keep->setObjectName(QStringLiteral("runKeepVariablesCheckBox"));
    m_keep->setToolTip(texts.keepVariablesTip);
    m_keep->setChecked(true);
    column->addWidget(m_keep);
    column->addSpacing(4);

    m_requests = new RunRequestList(panel);
    m_requests->setObjectName(QStringLiteral("runRequestList"));
    // During a run the start button must stay off whatever happens to the list, hence the check.
    // m_start is created further down, so the list must not be filled before this method has
    // finished; the first fill is the constructor's reload().
    connect(m_requests, &RunRequestList::choiceChanged, this, [this] {
        if (!isRunning()) {
            m_start->setEnabled(m_requests->chosenCount() > 0);
        }
    });
    column->addWidget(m_requests, 1);

    m_problem = new QLabel(panel);
    m_problem->setObjectName(QStringLiteral("runProblemLabel"));
    m_problem->setProperty("runnerRole", QStringLiteral("error"));
    m_problem->setWordWrap(true);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_problem->hide();
    column->addWidget(m_problem);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    m_start = new QPushButton(texts.start, panel);
    m_start->setObjectName(QStringLiteral("runStartButton"));
    m_start->setProperty("kind", QStringLiteral("filled"));
    m_start->setCursor(Qt::PointingHandCursor);
    connect(m_start, &QPushButton::clicked, this, [this] { start(); });
    buttons->addWidget(m_start, 1);
    m_stop = new QPushButton(texts.stop, panel);
    m_stop->setObjectName(QStringLiteral("runStopButton"));
    m_stop->setCursor(Qt::PointingHandCursor);
    m_stop->setEnabled(false);
    connect(m_stop, &QPushButton::clicked, this, [this] { stop(); });
    buttons->addWidget(m_stop, 1);
    column->addLayout(buttons);
}

// Creates the totals, the progress bar, the result table and the detail area below it. The model
// and the table come before the header setup, which works on the model's columns.
void RunnerScreen::buildResults(QWidget* panel) {
    const RunnerTexts& texts = RunnerTexts::current();
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 4, 0, 0);
    column->setSpacing(6);

    auto* summary = new QHBoxLayout();
    summary->setSpacing(16);
    m_status = new QLabel(texts.idle, panel);
    m_status->setObjectName(QStringLiteral("runStatusLabel"));
    // The status can hold a long error text; Ignored keeps it from widening the panel, and
    // onFinished() repeats it as a tooltip.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    summary->addWidget(m_status, 1);
    // Adds a label to the summary row and returns it, so the order of the calls below is the order
    // from left to right.
    const auto total = [panel, summary](const char* name) {
        auto* label = new QLabel(panel);
        label->setObjectName(QString::fromLatin1(name));
        label->setProperty("runnerRole", QStringLiteral("total"));
        summary->addWidget(label);
        return label;
    };
    m_totalRequests = total("runTotalRequestsLabel");
    m_totalPassed = total("runTotalPassedLabel");
    m_totalFailed = total("runTotalFailedLabel");
    m_totalTime = total("runTotalTimeLabel");
    column->addLayout(summary);

    m_progress = new QProgressBar(panel);
    m_progress->setObjectName(QStringLiteral("runProgressBar"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    // A range of 0 to 0 would make Qt show a busy indicator; 0 to 1 at value 0 shows an empty bar
    // until a run starts.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    column->addWidget(m_progress);

    auto* split = new QSplitter(Qt::Vertical, panel);
    split->setObjectName(QStringLiteral("runResultsSplitter"));
    split->setChildrenCollapsible(false);
    m_results = new RunResultModel(this);
    m_table = new QTableView(split);
    m_table->setObjectName(QStringLiteral("runResultsTableView"));
    // Must come before the column setup and the selection connection below: the header has no
    // sections without a model, and setModel() installs a new selection model.
    m_table->setModel(m_results);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    // A long folder path gives way before the request's own name.
    m_table->setTextElideMode(Qt::ElideLeft);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    // Fixed row heights and column widths: the view never measures its rows, however many there are.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView* header = m_table->horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Has to follow the call above, which sets the mode of all sections and would undo this one.
    // The name column then takes the width the others leave.
    header->setSectionResizeMode(RunResultModel::NameColumn, QHeaderView::Stretch);
    const QFontMetrics metrics(m_table->font());
    // The width of a sample text plus 24 pixels of room for the cell's margins.
    const auto widthFor = [&metrics](const QString& sample) { return metrics.horizontalAdvance(sample) + 24; };
    m_table->setColumnWidth(RunResultModel::IterationColumn, widthFor(QStringLiteral("0000")));
    m_table->setColumnWidth(RunResultModel::MethodColumn, widthFor(QStringLiteral("OPTIONS")));
    const AppLocalizations& appTexts = AppLocalizations::current();
    // Starts from the text for a missing response and widens to the longest status text, so the
    // column fits in the current language without looking at rows. "000 " stands in for a
    // three-digit code and its space.
    int statusWidth = widthFor(QStringLiteral("000 ") + texts.noResponse);
    for (const QString& status : {appTexts.statusOk(), appTexts.statusRedirect(), appTexts.statusBadRequest(),
                                  appTexts.statusUnauthorized(), appTexts.statusForbidden(), appTexts.statusNotFound(),
                                  appTexts.statusUnknown(), appTexts.statusServerError()}) {
        statusWidth = std::max(statusWidth, widthFor(QStringLiteral("000 ") + status));
    }
    m_table->setColumnWidth(RunResultModel::StatusColumn, statusWidth);
    m_table->setColumnWidth(RunResultModel::TimeColumn, widthFor(QStringLiteral("00000 ms")));
    // The title may be wider than the numbers in some languages, so the larger of the two counts.
    m_table->setColumnWidth(RunResultModel::TestsColumn,
                            std::max(widthFor(texts.columnTests), widthFor(QStringLiteral("99/99"))));
    // Follows the current row, so moving with the keyboard opens a result as a click does. An
    // invalid index means that no row is current, and the detail area is then left as it is.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) {
                    showDetail(current.row());
                }
            });
    split->addWidget(m_table);

    m_detail = new QStackedWidget(split);
    m_detail->setObjectName(QStringLiteral("runDetailStackedWidget"));
    m_pickLabel = new QLabel(texts.pickResult, m_detail);
    m_pickLabel->setObjectName(QStringLiteral("runPickResultLabel"));
    m_pickLabel->setProperty("runnerRole", QStringLiteral("muted"));
    m_pickLabel->setAlignment(Qt::AlignCenter);
    m_pickLabel->setWordWrap(true);
    m_detail->addWidget(m_pickLabel);
    m_detailPage = new QWidget(m_detail);
    auto* detailColumn = new QVBoxLayout(m_detailPage);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    // The budget is in bytes and the text wants mebibytes, hence the division by 1024 * 1024.
    m_bodyNotKept = new QLabel(texts.bodyNotKept.arg(kBodyBudgetBytes / (1024 * 1024)), m_detailPage);
    m_bodyNotKept->setObjectName(QStringLiteral("runBodyNotKeptLabel"));
    m_bodyNotKept->setProperty("runnerRole", QStringLiteral("muted"));
    m_bodyNotKept->setWordWrap(true);
    m_bodyNotKept->setContentsMargins(12, 4, 12, 4);
    m_bodyNotKept->hide();
    detailColumn->addWidget(m_bodyNotKept);
    m_responseView = new ResponseBodyView(m_scope, m_detailPage);
    m_responseView->setObjectName(QStringLiteral("runResponseView"));
    detailColumn->addWidget(m_responseView, 1);
    m_detail->addWidget(m_detailPage);
    split->addWidget(m_detail);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    column->addWidget(split, 1);
    // Last, because it writes to the four total labels and reads the row count from m_results.
    showTotals();
}

void RunnerScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        applyTheme();
    }
}

// While a run goes the list is left alone, so it keeps showing the choice the run was started
// with.
void RunnerScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Requests added, renamed or moved while the tab was in the background show when it comes back.
    if (!isRunning()) {
        reload();
    }
}

// Called from the constructor and again at each style change. The labels are colored through their
// runnerRole property, so a new label needs just that property to join in.
void RunnerScreen::applyTheme() {
    const ColorScheme& colors = AppTheme::current().colors();
    const QString sheet =
        QStringLiteral("QLabel[runnerRole=\"title\"] { color: %1; font-weight: 600; font-size: 15px; }"
                       "QLabel[runnerRole=\"section\"] { color: %1; font-weight: 600; }"
                       "QLabel[runnerRole=\"muted\"] { color: %2; }"
                       "QLabel[runnerRole=\"total\"] { color: %2; }"
                       "QLabel[runnerRole=\"error\"] { color: %3; }")
            .arg(AppTheme::css(colors.onSurface), AppTheme::css(colors.onSurfaceVariant), AppTheme::css(colors.error));
    // Setting a style sheet itself raises a StyleChange, which leads back here through
    // changeEvent(). The comparison ends that loop on the second pass, when the sheet is already
    // the same.
    if (styleSheet() != sheet) {
        setStyleSheet(sheet);
    }
    m_clearData->setIcon(ThemedIcon::icon(QStringLiteral("close"), colors.onSurfaceVariant, 14));
    m_requests->applyTheme();
    showTotals();
}

// Stays true after a stop was asked for, until the finished event has been handled, because the
// session is released there and not in stop().
bool RunnerScreen::isRunning() const {
    return m_session != nullptr;
}

// Null for a row out of range, and also for a request that got no response. When the body budget
// was used up, the response returned has its head but no body.
SharedHttpResponse RunnerScreen::responseAt(int row) const {
    return row >= 0 && row < static_cast<int>(m_details.size()) ? m_details[static_cast<std::size_t>(row)].response
                                                                : nullptr;
}

// Rebuilds the combo box from the repository, at construction and when the environment list
// changes. A run under way is not affected: it works with the id that start() stored in
// m_runEnvironmentId.
void RunnerScreen::refreshEnvironments() {
    const RunnerTexts& texts = RunnerTexts::current();
    EnvironmentRepository& repository = AppContext::instance().environmentRepository();
    const std::string workspace = m_workspaceId.toStdString();
    // The first fill chooses the active environment; later ones keep the user's choice while it exists.
    const bool first = m_environment->count() == 0;
    // Must be read before clear() below, which loses the selection.
    QString chosen = m_environment->currentData().toString();
    if (first) {
        if (const std::optional<Environment> active = repository.getActiveByWorkspaceId(workspace)) {
            chosen = fromStd(active->id);
        }
    }
    m_environment->clear();
    // The empty id is what start() reads as "no environment". This entry also keeps the count
    // above 0, so later refreshes do not take themselves for the first fill and jump back to the
    // active environment.
    m_environment->addItem(texts.noEnvironment, QString());
    for (const Environment& environment : repository.getByWorkspaceId(workspace)) {
        m_environment->addItem(fromStd(environment.name), fromStd(environment.id));
    }
    // findData() gives -1 when the chosen environment no longer exists; max() turns that into 0,
    // the "no environment" entry.
    m_environment->setCurrentIndex(std::max(0, m_environment->findData(chosen)));
}

// Reads the plan from the database, so changes made since the last load are included, and narrows
// it to the folder for a folder run. A standard exception ends up as text in the problem label and
// an empty result, so callers need only test the optional.
std::optional<RunPlan> RunnerScreen::loadPlan() {
    const RunnerTexts& texts = RunnerTexts::current();
    try {
        // Empty when the constructor did not find the folder. Throwing here sends this case
        // through the same handler as a failed load.
        if (m_collectionId.isEmpty()) {
            throw std::invalid_argument("Folder not found: " + m_scopeId.toStdString());
        }
        RunPlan plan = RunPlanLoader::fromDatabase(AppContext::instance().databaseManager(), m_collectionId.toStdString());
        QString name = fromStd(plan.collectionName);
        if (m_kind == Scope::folder) {
            const std::string folderId = m_scopeId.toStdString();
            // The plan's folders are pairs of id and name. The folder may have been deleted since
            // the screen opened, so its absence is reported and not taken for an empty run.
            const auto folder = std::find_if(plan.folders.begin(), plan.folders.end(),
                                             [&folderId](const auto& each) { return each.first == folderId; });
            if (folder == plan.folders.end()) {
                throw std::invalid_argument("Folder not found: " + folderId);
            }
            name = fromStd(folder->second);
            // folderIds is searched as a whole, so requests in subfolders stay: one whose ids are
            // A and B is kept in a run of A and in a run of B, while one with A alone is dropped
            // from a run of B.
            std::erase_if(plan.items, [&folderId](const RunItem& item) {
                return std::find(item.folderIds.begin(), item.folderIds.end(), folderId) == item.folderIds.end();
            });
        }
        // Set once the plan is known to be good; after a failure the heading keeps the name it
        // had.
        m_nameLabel->setText(name);
        m_nameLabel->setToolTip(name);
        return plan;
    } catch (const std::exception& error) {
        showProblem(texts.loadFailed.arg(QString::fromUtf8(error.what())));
        return std::nullopt;
    }
}

// On success the old problem text is cleared. On failure it must stay, since loadPlan() has just
// written the reason there, and the list is emptied so that nothing from an earlier load looks
// runnable.
void RunnerScreen::reload() {
    if (std::optional<RunPlan> plan = loadPlan()) {
        m_requests->setItems(plan->items);
        showProblem(QString());
    } else {
        m_requests->setItems({});
    }
}

void RunnerScreen::chooseDataFile() {
    const RunnerTexts& texts = RunnerTexts::current();
    const QString path = QFileDialog::getOpenFileName(this, texts.dataFile, QFileInfo(m_dataPath).absolutePath(),
                                                      texts.dataFileFilter);
    // A cancelled dialog returns an empty path. Passing that on would clear the file chosen
    // before.
    if (!path.isEmpty()) {
        setDataFile(path);
    }
}

// Makes this file the run's data and returns whether it is usable; an empty path clears it and
// counts as success. The path is stored before reading and kept after a failure, so start() tries
// it again and refuses to run until the file reads well or is cleared.
bool RunnerScreen::setDataFile(const QString& path) {
    const RunnerTexts& texts = RunnerTexts::current();
    m_dataPath = path;
    // Emptied before the read, so that a failed one does not leave the rows of the previous file
    // behind.
    m_data.clear();
    m_dataField->setText(path.isEmpty() ? QString() : QFileInfo(path).fileName());
    // Shows the beginning of a long file name; setText() leaves the cursor, and so the view, at
    // the end.
    m_dataField->setCursorPosition(0);
    m_dataField->setToolTip(path);
    m_clearData->setVisible(!path.isEmpty());
    if (path.isEmpty()) {
        m_dataInfo->hide();
        return true;
    }
    try {
        m_data = RunDataFile::read(path.toStdString());
    } catch (const std::exception& error) {
        m_dataInfo->setProperty("runnerRole", QStringLiteral("error"));
        m_dataInfo->setText(texts.dataFileError.arg(QString::fromUtf8(error.what())));
        // A style sheet rule that matches on a property is not evaluated again when the property
        // changes. Unpolishing and polishing makes the label take the color of its new role.
        m_dataInfo->style()->unpolish(m_dataInfo);
        m_dataInfo->style()->polish(m_dataInfo);
        m_dataInfo->show();
        return false;
    }
    m_dataInfo->setProperty("runnerRole", QStringLiteral("muted"));
    m_dataInfo->setText(texts.dataFileRows.arg(m_data.size()));
    m_dataInfo->style()->unpolish(m_dataInfo);
    m_dataInfo->style()->polish(m_dataInfo);
    m_dataInfo->show();
    if (!m_data.empty()) {
        // One iteration per row, cut to the spin box's limit before the conversion to int: 250
        // rows give 250, 200000 rows give 100000. A file without rows leaves the count as it was.
        m_iterations->setValue(static_cast<int>(std::min<std::size_t>(m_data.size(), kMaxIterations)));
    }
    return true;
}

void RunnerScreen::showProblem(const QString& text) {
    m_problem->setText(text);
    m_problem->setVisible(!text.isEmpty());
}

// Returns true once a run is going. The checks that can refuse come first, before the previous
// results are cleared, so a failed start leaves those on screen.
bool RunnerScreen::start() {
    const RunnerTexts& texts = RunnerTexts::current();
    if (isRunning()) {
        return false;
    }
    // The data file is read again: it may have changed since it was chosen, and a bad one starts nothing.
    if (!m_dataPath.isEmpty() && !setDataFile(m_dataPath)) {
        return false; // the reason shows under the data file
    }
    std::optional<RunPlan> plan = loadPlan();
    if (!plan) {
        return false;
    }
    // The list takes over the fresh plan before the choice is read. Requests added since the last
    // load therefore count as chosen, and those the user had left out stay out.
    m_requests->setItems(plan->items);
    const std::set<std::string> chosen = m_requests->chosenIds();
    // Filtering the plan, and not building one from the ids, keeps the requests in their order;
    // the set of ids has none.
    std::erase_if(plan->items, [&chosen](const RunItem& item) { return chosen.count(item.requestId) == 0; });
    if (plan->items.empty()) {
        // Two different cases end up empty: a plan without requests, and one where the user chose
        // none.
        showProblem(m_requests->itemCount() == 0 ? texts.noRequests : texts.nothingSelected);
        return false;
    }
    showProblem(QString());

    RunOptions options;
    options.iterations = m_iterations->value();
    options.delay = std::chrono::milliseconds(m_delay->value());
    options.bail = m_bail->isChecked();
    // A copy, so m_data stays for the next start.
    options.data = m_data;
    // Clears the id of the run before. It stays unset when "no environment" is chosen, and
    // storeChanges() then drops changes to environment values.
    m_runEnvironmentId.reset();
    try {
        const QString environmentId = m_environment->currentData().toString();
        if (!environmentId.isEmpty()) {
            EnvironmentRepository& repository = AppContext::instance().environmentRepository();
            const std::string workspace = m_workspaceId.toStdString();
            const std::string id = environmentId.toStdString();
            // The id is taken over only if the environment is still in the workspace.
            for (const Environment& environment : repository.getByWorkspaceId(workspace)) {
                if (environment.id == id) {
                    options.environmentName = environment.name;
                    m_runEnvironmentId = id;
                }
            }
            // A variable carries one value entry per environment it is set in; the entry of the
            // chosen one is picked. A variable without an entry for it is left out of the run, not
            // passed as empty, and so are those without a name.
            for (const EnvironmentVariable& variable : repository.getVariablesByWorkspaceId(workspace)) {
                for (const EnvironmentVariableValue& value : variable.values) {
                    if (value.environmentId == id && !variable.key.empty()) {
                        options.environment[variable.key] = value.value;
                    }
                }
            }
        }
        // The workspace's globals, as a send from a request's tab has them.
        for (const GlobalVariable& global :
             AppContext::instance().globalVariableRepository().getByWorkspaceId(m_workspaceId.toStdString())) {
            options.globals[global.key] = global.value;
        }
    } catch (const std::exception& error) {
        showProblem(texts.runFailed.arg(QString::fromUtf8(error.what())));
        return false;
    }
    // Read once here; onResult() reaches it through storeChanges() for the whole run.
    m_keepChanges = m_keep->isChecked();
    // The run's sends join their requests' history, marked as the runner's, their secrets masked.
    if (const int keep = historyKeepPerRequest(m_scope.service<Preferences>()); keep > 0) {
        // History is an extra: if its secrets cannot be gathered, the run goes on unrecorded and a
        // warning is logged. options.history must therefore be assigned in one step, after
        // everything that can throw.
        try {
            AppContext& context = AppContext::instance();
            const std::string workspace = m_workspaceId.toStdString();
            options.history = RunHistory{
                &context.historyWriter(), workspace,
                send_history::secretValues(context.environmentRepository(), context.collectionVariableRepository(),
                                           context.globalVariableRepository(), workspace, m_runEnvironmentId,
                                           plan->collectionId),
                keep};
        } catch (const std::exception& error) {
            qWarning() << "The run's sends are not recorded in the history:" << error.what();
        }
    }

    // Only the last run is kept: the viewer lets go of a response of the one before.
    m_responseView->setResponse(nullptr);
    // The detail page would otherwise stay open on a result that is about to be removed.
    m_detail->setCurrentWidget(m_pickLabel);
    m_results->clear();
    // Cleared together with m_results above, since the two share their row numbers.
    m_details.clear();
    m_details.shrink_to_fit();
    m_testsPassed = m_testsFailed = m_failedRequests = 0;
    // The body budget applies to one run, so it starts from 0 again.
    m_bodyBytes = 0;
    // Iterations times requests, such as 3 * 4 = 12. The product is formed in 64 bits and then
    // limited to what the progress bar's int can hold: 100000 iterations of 30000 requests would
    // be 3000000000, more than 2147483647.
    m_expectedRequests = static_cast<int>(std::min<qint64>(
        qint64(options.iterations) * static_cast<qint64>(plan->items.size()), std::numeric_limits<int>::max()));
    m_progress->setRange(0, std::max(1, m_expectedRequests));
    m_progress->setValue(0);
    // Starts the time that showTotals() displays while results come in.
    m_clock.start();

    RunEvents events;
    // These callbacks capture this and run on the screen's thread. They rely on the destructor
    // detaching the session before the widget goes.
    events.iterationStarted = [this](int index, int count) { onIteration(index, count); };
    events.requestFinished = [this](const RequestResult& result, const SharedHttpResponse& response) {
        onResult(result, response);
    };
    events.finished = [this](const RunSummary& summary) { onFinished(summary); };
    // The run may produce events at once, but they are queued to this widget and handled after
    // start() has returned to the event loop. So m_session and the locked controls are in place
    // before the first callback. The plan and options are moved from and must not be used below.
    m_session = RunSession::start(std::move(*plan), std::move(options), this, std::move(events));
    setRunning(true);
    // Shows the first iteration right away, without waiting for its event.
    m_status->setText(texts.running.arg(1).arg(m_iterations->value()));
    showTotals();
    return true;
}

// Only asks the run to end; the screen counts as running until onFinished(). One mode cancels the
// request in flight, the other lets it finish first. Without a run it does nothing.
void RunnerScreen::stop(StopMode mode) {
    if (!m_session) {
        return;
    }
    if (mode == StopMode::cancelInFlight) {
        m_session->cancel();
    } else {
        m_session->stop();
    }
    // Besides preventing a second click, the disabled button tells onIteration() that a stop was
    // asked for. setRunning() restores button and text.
    m_stop->setEnabled(false);
    m_stop->setText(RunnerTexts::current().stopping);
}

// Locks or frees the whole setup in one place. A new setup control belongs here too, because
// onFinished() and storeChanges() expect the choices made at the start to hold for the whole run.
void RunnerScreen::setRunning(bool running) {
    const RunnerTexts& texts = RunnerTexts::current();
    m_start->setEnabled(!running && m_requests->chosenCount() > 0);
    m_stop->setEnabled(running);
    m_stop->setText(texts.stop);
    m_iterations->setEnabled(!running);
    m_delay->setEnabled(!running);
    m_environment->setEnabled(!running);
    m_chooseData->setEnabled(!running);
    m_clearData->setEnabled(!running);
    m_bail->setEnabled(!running);
    m_keep->setEnabled(!running);
    m_requests->setEditable(!running);
}

void RunnerScreen::onIteration(int index, int count) {
    // An iteration event may still be waiting in the queue when the user stops the run; the status
    // is then left alone.
    if (m_stop->isEnabled()) {
        m_status->setText(RunnerTexts::current().running.arg(index + 1).arg(count));
    }
}

// Handles one finished request: stores its variable changes, files its detail, then adds its row.
// A null response is normal here and means that none was received.
void RunnerScreen::onResult(const RequestResult& result, const SharedHttpResponse& response) {
    auto report = std::make_shared<ScriptReport>();
    report->tests = result.tests;
    report->console = result.console;
    // A failure to store must not cost the result: it is reported, and the row and its detail are
    // still added below. Without the catch the exception would leave through Qt's event handling.
    try {
        storeChanges(result, *report);
    } catch (...) {
        UnhandledErrorHandler::report(std::current_exception());
    }
    Detail detail;
    detail.report = std::move(report);
    if (response) {
        const qint64 bytes = bodyBytes(*response);
        // A response that would exceed the budget keeps its head alone and adds nothing to the
        // sum, so a smaller one later can still be kept whole. Reaching the budget exactly is
        // allowed.
        if (m_bodyBytes + bytes > kBodyBudgetBytes) {
            detail.response = headOnly(*response);
            detail.bodyDropped = true;
        } else {
            m_bodyBytes += bytes;
            detail.response = response;
        }
    }
    // Pushed for requests without a response too, to keep the indexes in step with the model. It
    // comes before append(), so the detail is there as soon as the view can select the row.
    m_details.push_back(std::move(detail));

    RunResultModel::Row row = RunResultModel::rowOf(result);
    m_testsFailed += row.testsFailed;
    m_testsPassed += row.testsPassed;
    m_failedRequests += row.failed ? 1 : 0;
    QScrollBar* scroll = m_table->verticalScrollBar();
    // Must be read before the row is added, because the maximum can grow with it. At 40 of 40 the
    // user is at the end and the table keeps following; at 25 of 40 they are reading and it stays
    // put.
    const bool following = scroll->value() == scroll->maximum();
    m_results->append(std::move(row));
    if (following) {
        m_table->scrollToBottom();
    }
    const int done = m_results->rowCount();
    // A jump with setNextRequest may send more requests than the plan holds.
    if (done > m_progress->maximum()) {
        m_progress->setMaximum(done);
    }
    m_progress->setValue(done);
    showTotals();
}

// Writes the variable changes a request's scripts made to the workspace, if the user chose to keep
// them. Changes that cannot be stored become error lines in the report's console, which is why
// this must run before the report is filed as const detail.
void RunnerScreen::storeChanges(const RequestResult& result, ScriptReport& report) {
    if (!m_keepChanges || result.variableChanges.empty()) {
        return;
    }
    // A copy, because the result is const and entries may have to be removed.
    std::vector<VariableChange> changes = result.variableChanges;
    // Without an environment the run's environment values have nowhere to go but the run itself.
    if (!m_runEnvironmentId) {
        std::erase_if(changes, [](const VariableChange& change) { return change.scope == VariableScope::environment; });
    }
    // Nothing may be left after the filter; returning here avoids refreshing the providers for no
    // change.
    if (changes.empty()) {
        return;
    }
    AppContext& context = AppContext::instance();
    for (const std::string& failure :
         storeVariableChanges(changes, context.environmentRepository(), context.collectionVariableRepository(),
                              m_workspaceId.toStdString(), m_collectionId.toStdString(),
                              &context.globalVariableRepository(), m_runEnvironmentId)) {
        report.console.push_back(ConsoleEntry{ConsoleEntry::Level::error,
                                              RunnerTexts::current().variablesNotStored.arg(fromStd(failure))
                                                  .toStdString(),
                                              {}, {}});
    }
    // The stored values were written past the providers, so these are told to drop what they hold.
    // This happens even if some changes failed, as others may have gone through.
    m_scope.invalidate(activeEnvironmentVariablesProvider(m_workspaceId));
    m_scope.invalidate(activeEnvironmentProvider(m_workspaceId));
    m_scope.invalidate(variableListProvider(m_workspaceId));
}

void RunnerScreen::onFinished(const RunSummary& summary) {
    const RunnerTexts& texts = RunnerTexts::current();
    // Released before setRunning() and the signal, so that isRunning() is already false for
    // whatever they lead to. The queued event holds its own reference, so the session does not
    // vanish while its callback is still running.
    m_session.reset();
    setRunning(false);
    if (summary.stoppedBecause) {
        if (summary.stopFailed) {
            // The run ended on an error, including one that kept it from starting, and the reason
            // is shown with it.
            m_status->setText(texts.loopGuard.arg(fromStd(*summary.stoppedBecause)));
        } else if (m_bail->isChecked() && summary.failedRequests() > 0) {
            // The check box was locked during the run, so it still says whether this run was to
            // end at the first failure. A stop with failures is put down to that; the remaining
            // case is the user's stop.
            m_status->setText(texts.bailed);
        } else {
            m_status->setText(texts.stopped);
        }
    } else {
        m_status->setText(summary.passed() ? texts.finished : texts.finishedWithFailures);
        // A run that came to its own end fills the bar, even if it sent fewer requests than
        // expected.
        m_progress->setValue(m_progress->maximum());
    }
    m_status->setToolTip(m_status->text());
    showTotals();
    if (summary.durationMs > 0) {
        // Overwrites the screen's own clock, just written by showTotals(), with the duration the
        // runner measured; the two calls must stay in this order.
        m_totalTime->setText(texts.totalTime.arg(AppLocalizations::current().durationMs(summary.durationMs)));
    }
    // Last, so a listener finds the controls, status and totals in their final state and may start
    // another run.
    emit runFinished();
}

// Rewrites the four totals from the counters, so it can be called at any moment after
// buildResults(), including before the first run.
void RunnerScreen::showTotals() {
    const RunnerTexts& texts = RunnerTexts::current();
    const ColorScheme& colors = AppTheme::current().colors();
    m_totalRequests->setText(texts.totalRequests.arg(m_results->rowCount()));
    m_totalPassed->setText(texts.totalPassed.arg(m_testsPassed));
    m_totalFailed->setText(texts.totalFailed.arg(m_testsFailed));
    // The clock is invalid until the first start; the time then shows as 0.
    const qint64 elapsed = m_clock.isValid() ? m_clock.elapsed() : 0;
    m_totalTime->setText(texts.totalTime.arg(AppLocalizations::current().durationMs(elapsed)));
    // Red from the first failed test on; the empty sheet hands the label back to the screen's own
    // style.
    m_totalFailed->setStyleSheet(m_testsFailed > 0 ? QStringLiteral("color: %1;").arg(AppTheme::css(colors.error))
                                                   : QString());
}

void RunnerScreen::showDetail(int row) {
    // A request without a response has nothing to display, so the hint is shown in place of the
    // viewer.
    if (row < 0 || row >= static_cast<int>(m_details.size()) || !m_details[static_cast<std::size_t>(row)].response) {
        m_detail->setCurrentWidget(m_pickLabel);
        return;
    }
    const Detail& detail = m_details[static_cast<std::size_t>(row)];
    m_bodyNotKept->setVisible(detail.bodyDropped);
    // The report goes along with the response so that the viewer can show the request's tests and
    // console, including changes that could not be stored.
    m_responseView->setResponse(detail.response, detail.report);
    m_detail->setCurrentWidget(m_detailPage);
}

} // namespace vantiro
