/*
 * Takes a file or folder path from the user, parses it on a worker thread, previews what was found
 * and writes it to the workspace on confirmation. A picked path goes through pick, a typed one
 * through goToTypedPath, and both end in startImport; onImportFinished stores the result or the
 * error, and confirm hands a good result to a second worker. The loading flag, the result and the
 * error text are the shared state: code changes them on the UI thread, then calls render, which
 * derives from them which view, error and button show. renderPreview fills the preview and has to
 * run before render, because render ends by measuring the visible content. Closing does not stop a
 * worker, so the finish handlers check m_closed before they touch the state.
 */
#include "features/import/import_dialog.h"

#include "core/di/app_context.h"
#include "core/i18n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "data/database/database_manager.h"
#include "features/import/background_work.h"
#include "features/import/import_issue_list.h"
#include "features/import/option_button.h"
#include "features/import/stat_row.h"
#include "imports/core/import_parse_exception.h"
#include "imports/core/import_service.h"
#include "providers/collection_list.h"
#include "providers/environment_list.h"
#include "providers/provider_scope.h"
#include "providers/variable_list.h"
#include "widgets/progress_spinner.h"
#include "widgets/themed_icon.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include <exception>

namespace vantiro {

namespace {

constexpr int kSideMargin = 24;
constexpr int kTitlePixelSize = 18;
constexpr int kBodyPixelSize = 14;
constexpr int kSmallPixelSize = 12;
constexpr int kPathPixelSize = 12;
constexpr int kHeaderIconSize = 24;
constexpr int kButtonIconSize = 18;
constexpr int kProgressViewHeight = 200;

// Works on a copy, so the family and other traits of the base font stay. The weight is set in
// every call: leaving it out gives Normal even when the base is bold.
QFont pixelFont(const QFont& base, int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Sets both foreground roles, since labels paint with WindowText and input-like widgets with Text;
// the rest of the widget's palette is kept.
void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QLabel* makeLabel(const QString& objectName, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    // Texts here quote file names, paths and error messages: never let them render as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Starts hidden and empty; render fills and shows it when there is an error for its view. The text
// wraps, so its height depends on the width, which fitToContent takes into account, and it can be
// selected so that a message can be copied.
QLabel* makeErrorLabel(const QString& objectName, QWidget* parent) {
    QLabel* label = makeLabel(objectName, QString(), parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFont(pixelFont(label->font(), 13));
    setTextColor(label, AppTheme::current().colors().error);
    label->hide();
    return label;
}

// The line is simply a filled background one pixel high. A child widget does not paint its Window
// colour by default, so without the auto-fill flag nothing would be seen.
QFrame* makeLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, AppTheme::current().colors().outlineVariant);
    line->setPalette(palette);
    return line;
}

// Rethrowing is the standard way to look inside an exception_ptr. The pointer must not be null, as
// rethrowing a null one is undefined; the callers pass one taken inside a catch block.
QString errorTextOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// A file that cannot be read at all, said in the interface's language where we know what went wrong; the JSON
// reader's own detail stays as it comes.
QString parseErrorText(const std::exception_ptr& error) {
    // Three cases in order: a JSON syntax error gives a translated text with line and column,
    // another ImportParseException gives its own message, and anything else falls through to
    // errorTextOf.
    try {
        std::rethrow_exception(error);
    } catch (const ImportParseException& e) {
        if (const auto& syntax = e.jsonSyntaxError()) {
            return AppLocalizations::current().invalidJsonFile(qint64(syntax->line), qint64(syntax->column),
                                                               QString::fromStdString(syntax->detail));
        }
        return QString::fromStdString(e.message());
    } catch (...) {
        // Within this handler current_exception is the very exception just rethrown, so it can be
        // passed on without being null.
        return errorTextOf(std::current_exception());
    }
}

} // namespace

// What the parsing worker sends back: exactly one of the two members is set. The exception itself
// travels, not a text, so that parseErrorText can still tell its type on the UI thread.
struct ImportDialog::ParseOutcome {
    std::shared_ptr<const ImportResult> result; // null when the import failed
    std::exception_ptr error;
};

// What the writing worker sends back. The text is filled only when the write threw; written turns
// true only after persist has returned.
struct ImportDialog::PersistOutcome {
    bool written = false;
    QString errorText;
};

// Qt's dialogs answer a cancel with an empty string; both pickers turn that into nullopt, which
// pick takes as "nothing chosen".
ImportDialog::Pickers ImportDialog::nativePickers() {
    Pickers pickers;
    pickers.file = [](QWidget* parent) -> std::optional<QString> {
        const QString path =
            QFileDialog::getOpenFileName(parent, AppLocalizations::current().importCollection(), QString(),
                                         QStringLiteral("Postman, Bruno, OpenCollection (*.json *.bru *.yml *.yaml)"));
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    };
    pickers.directory = [](QWidget* parent) -> std::optional<QString> {
        const QString path = QFileDialog::getExistingDirectory(parent, AppLocalizations::current().selectFolder());
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    };
    return pickers;
}

ImportDialog::ImportDialog(ImportService& service, DatabaseManager& databaseManager, QString workspaceId,
                           QWidget* parent)
    : QDialog(parent), m_service(service), m_databaseManager(databaseManager), m_workspaceId(std::move(workspaceId)),
      m_pickers(nativePickers()) {
    setObjectName(QStringLiteral("importDialog"));
    const AppLocalizations& texts = AppLocalizations::current();
    setWindowTitle(texts.importFromOtherClients());
    setModal(true);
    // With the side margins of 24 this gives 480 + 2 * 24 = 528, leaving the views exactly
    // kContentWidth. The width stays fixed for the dialog's life; only the height follows the
    // content.
    setFixedWidth(kContentWidth + 2 * kSideMargin);

    m_frame = new QVBoxLayout(this);
    m_frame->setContentsMargins(kSideMargin, 22, kSideMargin, 18);
    m_frame->setSpacing(0);

    QLabel* title = makeLabel(QStringLiteral("titleLabel"), texts.importFromOtherClients(), this);
    title->setFont(pixelFont(title->font(), kTitlePixelSize, QFont::DemiBold));
    m_frame->addWidget(title);
    m_frame->addSpacing(16);

    // The progress, options and preview views are stacked in the same frame and render shows one
    // of them at a time. This one has a fixed height because a spinner alone would make the dialog
    // collapse while work runs.
    m_progressView = new QWidget(this);
    m_progressView->setObjectName(QStringLiteral("progressView"));
    m_progressView->setFixedHeight(kProgressViewHeight);
    auto* progressLayout = new QVBoxLayout(m_progressView);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new ProgressSpinner(36, m_progressView);
    spinner->setObjectName(QStringLiteral("importProgressSpinner"));
    progressLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_frame->addWidget(m_progressView);

    buildOptionsView();
    buildPreviewView();
    m_frame->addSpacing(20);
    buildActions();
    // Needs every view and button to exist, since it sets the visibility of all of them; it has to
    // stay after the three build calls.
    render();
    m_pathField->setFocus(Qt::OtherFocusReason);
}

ImportDialog::~ImportDialog() {
    // A large result (thousands of requests) takes tens of milliseconds to free; a worker does that so the
    // window never stalls as the dialog goes.
    if (m_result) {
        // The lambda is mutable so that it can reset its captured pointer. A write still running
        // holds its own reference, and then the last holder to let go frees the result.
        QThreadPool::globalInstance()->start([result = std::move(m_result)]() mutable { result.reset(); });
    }
}

// Returns at once, as show does not wait for an answer. The returned pointer is valid only until
// the dialog closes, so a caller that keeps it should hold it in a QPointer.
ImportDialog* ImportDialog::showForWorkspace(const QString& workspaceId, QWidget* parent) {
    AppContext& context = AppContext::instance();
    auto* dialog = new ImportDialog(context.importService(), context.databaseManager(), workspaceId, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    return dialog;
}

void ImportDialog::markWorkspaceListsStale(ProviderScope& scope, const QString& workspaceId) {
    scope.invalidate(collectionListProvider(workspaceId));
    scope.invalidate(environmentListProvider(workspaceId));
    // Imported variables and merged values belong to the workspace's variable list too.
    scope.invalidate(variableListProvider(workspaceId));
}

// The buttons read m_pickers when clicked, so a replacement applies from the next click on. An
// empty picker makes its button do nothing.
void ImportDialog::setPickers(Pickers pickers) {
    m_pickers = std::move(pickers);
}

// confirm copies the handler when a write starts, so a change made later does not reach a write
// already under way. It can run after the dialog has gone, so whatever it captures must not depend
// on the dialog's life.
void ImportDialog::setWrittenHandler(std::function<void()> handler) {
    m_writtenHandler = std::move(handler);
}

// Builds the view for choosing a source: two picker buttons, then the typed path, then the error
// label. It also adds itself to the frame, so the order of the build calls in the constructor is
// the order on screen.
void ImportDialog::buildOptionsView() {
    const AppLocalizations& texts = AppLocalizations::current();
    const ColorScheme& colors = AppTheme::current().colors();
    m_optionsView = new QWidget(this);
    m_optionsView->setObjectName(QStringLiteral("optionsView"));
    auto* layout = new QVBoxLayout(m_optionsView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QLabel* prompt = makeLabel(QStringLiteral("promptLabel"), texts.importPrompt(), m_optionsView);
    prompt->setFont(pixelFont(prompt->font(), kBodyPixelSize));
    setTextColor(prompt, colors.onSurfaceVariant);
    layout->addWidget(prompt);
    layout->addSpacing(12);

    m_fileButton = new OptionButton(QStringLiteral("file_open"), texts.importCollection(),
                                    texts.importCollectionSubtitle(), m_optionsView);
    m_fileButton->setObjectName(QStringLiteral("importCollectionOptionButton"));
    connect(m_fileButton, &OptionButton::clicked, this, [this] { pick(m_pickers.file); });
    layout->addWidget(m_fileButton);
    layout->addSpacing(10);

    m_folderButton = new OptionButton(QStringLiteral("folder_open"), texts.selectFolder(), texts.selectFolderSubtitle(),
                                      m_optionsView);
    m_folderButton->setObjectName(QStringLiteral("selectFolderOptionButton"));
    connect(m_folderButton, &OptionButton::clicked, this, [this] { pick(m_pickers.directory); });
    layout->addWidget(m_folderButton);
    layout->addSpacing(18);

    auto* separator = new QHBoxLayout();
    separator->setSpacing(12);
    // The lines on both sides have the same stretch, which keeps the word between them centred
    // whatever its length in the current language.
    separator->addWidget(makeLine(m_optionsView), 1, Qt::AlignVCenter);
    QLabel* orLabel = makeLabel(QStringLiteral("orLabel"), texts.orSeparator(), m_optionsView);
    orLabel->setFont(pixelFont(orLabel->font(), kSmallPixelSize));
    setTextColor(orLabel, colors.onSurfaceVariant);
    separator->addWidget(orLabel);
    separator->addWidget(makeLine(m_optionsView), 1, Qt::AlignVCenter);
    layout->addLayout(separator);
    layout->addSpacing(18);

    auto* pathRow = new QHBoxLayout();
    pathRow->setSpacing(8);
    m_pathField = new QLineEdit(m_optionsView);
    m_pathField->setObjectName(QStringLiteral("pathLineEdit"));
    m_pathField->setPlaceholderText(texts.importPathHint());
    m_pathField->setFont(pixelFont(QFontDatabase::systemFont(QFontDatabase::FixedFont), kPathPixelSize));
    m_pathField->setMinimumHeight(34);
    m_pathField->setClearButtonEnabled(true);
    connect(m_pathField, &QLineEdit::returnPressed, this, &ImportDialog::goToTypedPath);
    pathRow->addWidget(m_pathField, 1);

    m_goButton = new QPushButton(texts.go(), m_optionsView);
    m_goButton->setObjectName(QStringLiteral("goButton"));
    m_goButton->setProperty("kind", QStringLiteral("tonal"));
    m_goButton->setIcon(
        ThemedIcon::icon(QStringLiteral("arrow_forward"), colors.onSecondaryContainer, kButtonIconSize));
    m_goButton->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    // The arrow reads as "go on" after the word, not before it.
    m_goButton->setLayoutDirection(Qt::RightToLeft);
    m_goButton->setCursor(Qt::PointingHandCursor);
    m_goButton->setMinimumHeight(m_pathField->minimumHeight());
    // A push button in a QDialog is auto-default unless told otherwise. Enter in the field would
    // then click Go on top of returnPressed, and goToTypedPath would run twice.
    m_goButton->setAutoDefault(false);
    connect(m_goButton, &QPushButton::clicked, this, &ImportDialog::goToTypedPath);
    pathRow->addWidget(m_goButton);
    layout->addLayout(pathRow);

    m_optionsErrorLabel = makeErrorLabel(QStringLiteral("errorLabel"), m_optionsView);
    m_optionsErrorLabel->setContentsMargins(0, 12, 0, 0);
    layout->addWidget(m_optionsErrorLabel);
    m_frame->addWidget(m_optionsView);
}

// Creates the preview as an empty shell: the header, the counts and the issues are filled by
// renderPreview once a result exists.
void ImportDialog::buildPreviewView() {
    m_previewView = new QWidget(this);
    m_previewView->setObjectName(QStringLiteral("previewView"));
    auto* layout = new QVBoxLayout(m_previewView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    m_headerIcon = new QLabel(m_previewView);
    m_headerIcon->setObjectName(QStringLiteral("previewHeaderIcon"));
    m_headerIcon->setFixedSize(kHeaderIconSize, kHeaderIconSize);
    header->addWidget(m_headerIcon);
    m_headerLabel = makeLabel(QStringLiteral("previewHeaderLabel"), QString(), m_previewView);
    m_headerLabel->setFont(pixelFont(m_headerLabel->font(), 16, QFont::DemiBold));
    m_headerLabel->setWordWrap(true);
    header->addWidget(m_headerLabel, 1);
    layout->addLayout(header);

    m_previewErrorLabel = makeErrorLabel(QStringLiteral("previewErrorLabel"), m_previewView);
    m_previewErrorLabel->setContentsMargins(0, 10, 0, 0);
    layout->addWidget(m_previewErrorLabel);

    m_statRows = new QWidget(m_previewView);
    m_statRows->setObjectName(QStringLiteral("statRows"));
    auto* statLayout = new QVBoxLayout(m_statRows);
    statLayout->setContentsMargins(0, 12, 0, 0);
    statLayout->setSpacing(2);
    layout->addWidget(m_statRows);

    m_issueSection = new QWidget(m_previewView);
    m_issueSection->setObjectName(QStringLiteral("issueSection"));
    auto* issueLayout = new QVBoxLayout(m_issueSection);
    issueLayout->setContentsMargins(0, 14, 0, 0);
    issueLayout->setSpacing(0);
    issueLayout->addWidget(makeLine(m_issueSection));
    issueLayout->addSpacing(12);
    const AppLocalizations& texts = AppLocalizations::current();
    // Both headings stand above one shared list; renderPreview shows the ones that apply, and both
    // appear when a result has errors as well as warnings.
    m_errorsHeading = makeLabel(QStringLiteral("errorsHeadingLabel"), texts.errors(), m_issueSection);
    m_errorsHeading->setFont(pixelFont(m_errorsHeading->font(), kBodyPixelSize, QFont::DemiBold));
    setTextColor(m_errorsHeading, AppTheme::current().colors().error);
    issueLayout->addWidget(m_errorsHeading);
    m_warningsHeading = makeLabel(QStringLiteral("warningsHeadingLabel"), texts.warnings(), m_issueSection);
    m_warningsHeading->setFont(pixelFont(m_warningsHeading->font(), kBodyPixelSize, QFont::DemiBold));
    setTextColor(m_warningsHeading, ImportIssueList::warningColor());
    issueLayout->addWidget(m_warningsHeading);
    issueLayout->addSpacing(6);
    m_issueList = new ImportIssueList(m_issueSection);
    m_issueList->setObjectName(QStringLiteral("issueList"));
    issueLayout->addWidget(m_issueList);
    layout->addWidget(m_issueSection);
    m_frame->addWidget(m_previewView);
}

void ImportDialog::buildActions() {
    const AppLocalizations& texts = AppLocalizations::current();
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    row->addStretch(1);
    m_cancelButton = new QPushButton(texts.cancel(), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setProperty("kind", QStringLiteral("text"));
    m_importButton = new QPushButton(texts.importAction(), this);
    m_importButton->setObjectName(QStringLiteral("confirmButton"));
    m_importButton->setProperty("kind", QStringLiteral("filled"));
    const ColorScheme& colors = AppTheme::current().colors();
    QIcon publish = ThemedIcon::icon(QStringLiteral("publish"), colors.onPrimary, kButtonIconSize);
    // While a write runs the button is disabled; its icon fades with its text.
    for (const qreal ratio : {1.0, 2.0}) {
        // Adds one faded pixmap per device pixel ratio, so the icon has a fitting source on normal
        // and on double-density screens. Without a Disabled pixmap Qt would generate its own
        // greyed version.
        publish.addPixmap(ThemedIcon::pixmap(QStringLiteral("publish"), AppTheme::withOpacity(colors.onSurface, 0.38),
                                             kButtonIconSize, ratio),
                          QIcon::Disabled);
    }
    m_importButton->setIcon(publish);
    m_importButton->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    for (QPushButton* button : {m_cancelButton, m_importButton}) {
        // Enter in the path field means "Go"; it must never press a default button behind the user's back.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
    }
    m_frame->addLayout(row);
    // Cancel stays enabled while work runs. It goes through reject to done, which marks the dialog
    // closed; the worker carries on.
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_importButton, &QPushButton::clicked, this, &ImportDialog::confirm);
}

// Brings the widgets in line with the state and changes none of it, so it can be called after any
// change. Loading shows the spinner alone; otherwise a result shows the preview, and no result
// shows the options.
void ImportDialog::render() {
    const bool hasResult = m_result != nullptr;
    m_progressView->setVisible(m_isLoading);
    m_optionsView->setVisible(!m_isLoading && !hasResult);
    m_previewView->setVisible(!m_isLoading && hasResult);

    const QString error = m_errorText.value_or(QString());
    // The error goes to the view it belongs to: a failed parse leaves no result and shows under
    // the path field, while a failed write keeps the result and shows in the preview.
    m_optionsErrorLabel->setText(hasResult ? QString() : error);
    m_optionsErrorLabel->setVisible(!hasResult && m_errorText.has_value());
    m_previewErrorLabel->setText(hasResult ? error : QString());
    m_previewErrorLabel->setVisible(hasResult && m_errorText.has_value());

    // A result with an error cannot be imported; while a write runs the button stays but does nothing.
    m_importButton->setVisible(hasResult && !m_result->hasErrors());
    m_importButton->setEnabled(!m_isLoading);
    // Comes last because it skips hidden items, so the visibilities above must already be final.
    fitToContent();
}

// Requires m_result to be set, as it is dereferenced without a check. It fills the widgets but
// leaves the visibility of the view itself to render.
void ImportDialog::renderPreview() {
    const AppLocalizations& texts = AppLocalizations::current();
    const ColorScheme& colors = AppTheme::current().colors();
    const ImportResult& result = *m_result;
    const bool failed = result.hasErrors();

    m_headerIcon->setPixmap(ThemedIcon::pixmap(failed ? QStringLiteral("error") : QStringLiteral("check_circle"),
                                               failed ? colors.error : colors.primary, kHeaderIconSize,
                                               devicePixelRatioF(), colors.surface));
    // Nothing is written until Import is pressed; the dialog closes once it has been.
    m_headerLabel->setText(failed       ? texts.importFailed()
                           : m_persisted ? texts.importCompletedSuccessfully()
                                         : texts.readyToImport());

    // Rows of an earlier call are deleted at once rather than later, so they are not measured
    // along with the new ones; deleting a widget also takes it out of its layout. Only direct
    // children are listed, because the parts inside a row go with the row.
    for (QWidget* row : m_statRows->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        delete row;
    }
    // Summed over all collections: one with 3 requests and 1 folder plus one with 5 requests and 2
    // folders gives 8 requests and 3 folders.
    size_t requests = 0;
    size_t folders = 0;
    for (const ImportedCollection& collection : result.collections) {
        requests += collection.requests.size();
        folders += collection.folders.size();
    }
    // Request and folder counts are shown whenever there is a collection, even when they are 0. A
    // result with environments alone gets a single row, and one with neither hides the whole
    // block.
    QVector<QPair<QString, size_t>> rows;
    if (!result.collections.empty()) {
        rows.push_back({texts.collections(), result.collections.size()});
    }
    if (!result.environments.empty()) {
        rows.push_back({texts.environments(), result.environments.size()});
    }
    if (!result.collections.empty()) {
        rows.push_back({texts.requests(), requests});
        rows.push_back({texts.folders(), folders});
    }
    const QLocale locale(texts.languageCode());
    for (const auto& [label, count] : rows) {
        // The cast picks one fixed overload of toString whatever size_t is on the platform; the
        // locale then writes the number in the style of the interface's language, not the
        // system's.
        auto* row = new StatRow(label, locale.toString(static_cast<qulonglong>(count)), m_statRows);
        row->setObjectName(QStringLiteral("statRow"));
        m_statRows->layout()->addWidget(row);
    }
    m_statRows->setVisible(!rows.isEmpty());

    bool anyWarning = false;
    for (const ImportIssue& issue : result.issues) {
        anyWarning = anyWarning || issue.severity == ImportIssueSeverity::warning;
    }
    m_issueSection->setVisible(result.hasIssues());
    m_errorsHeading->setVisible(failed);
    m_warningsHeading->setVisible(anyWarning);
    m_issueList->setIssues(result.issues);
}

void ImportDialog::fitToContent() {
    // The dialog is as tall as the content it shows now; hidden views take no room. The views are asked
    // directly: the layout's own cached height-for-width answers lag behind a view that was just filled.
    const QMargins margins = m_frame->contentsMargins();
    // Wrapped labels need the real inner width to tell their height: 528 - 24 - 24 = 480.
    const int innerWidth = width() - margins.left() - margins.right();
    int height = margins.top() + margins.bottom();
    for (int i = 0; i < m_frame->count(); ++i) {
        QLayoutItem* item = m_frame->itemAt(i);
        // A hidden widget counts as empty and is skipped. A spacer also reports itself as empty,
        // so it is tested first, or the fixed gaps would be lost from the sum.
        if (item->spacerItem() == nullptr && item->isEmpty()) {
            continue;
        }
        QWidget* widget = item->widget();
        // Items without height-for-width, such as spacers, the button row and the spinner view,
        // count with their size hint. While loading, the sum is 22 + 18 for the margins, 16 + 20
        // for the gaps and 200 for the spinner view, plus the title and the buttons. The frame's
        // own spacing is 0, so nothing is added between items.
        height += widget != nullptr && widget->hasHeightForWidth() ? widget->heightForWidth(innerWidth)
                                                                   : item->sizeHint().height();
    }
    setFixedHeight(height);
}

void ImportDialog::pick(const Picker& picker) {
    // Once a result is held, no other source can be chosen in this dialog; another import needs a
    // new one.
    if (m_isLoading || m_result || !picker) {
        return;
    }
    std::optional<QString> path;
    try {
        path = picker(this);
    } catch (...) {
        m_errorText = AppLocalizations::current().filePickerError(errorTextOf(std::current_exception()));
        render();
        return;
    }
    // A cancelled picker changes nothing: an error shown before it opened stays on screen.
    if (path && !path->isEmpty()) {
        startImport(*path);
    }
}

void ImportDialog::goToTypedPath() {
    // Trimmed because a pasted path often brings spaces or a line end along; a field with nothing
    // else in it is treated as empty and ignored.
    const QString path = m_pathField->text().trimmed();
    if (path.isEmpty() || m_isLoading || m_result) {
        return;
    }
    // A typing mistake is said as such, here, where the path can be corrected.
    if (!QFileInfo::exists(path)) {
        m_errorText = AppLocalizations::current().fileNotFound(path);
        render();
        return;
    }
    startImport(path);
}

void ImportDialog::startImport(const QString& path) {
    if (m_isLoading || m_result) {
        return;
    }
    // From here until the outcome arrives, every way to start an import or a write returns early,
    // so only one job runs at a time.
    m_isLoading = true;
    m_errorText.reset();
    m_result.reset();
    render();

    // The worker gets copies only: the dialog may be closed, and deleted, before it ends.
    ImportService* service = &m_service;
    const std::string filePath = QFile::encodeName(path).toStdString();
    const std::string workspaceId = m_workspaceId.toStdString();
    // Owned by the dialog: if the dialog is deleted first, the watcher goes with it, the handler
    // never runs and the outcome is dropped. The service is used through a plain pointer, so it
    // has to outlive the worker.
    auto* watcher = new QFutureWatcher<ParseOutcome>(this);
    // Connected before setFuture, because a quick job could otherwise finish before anyone
    // listens.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // Deleted later, not now: the watcher is still sending this signal, and its result is read
        // on the next line.
        watcher->deleteLater();
        onImportFinished(watcher->result());
    });
    watcher->setFuture(runInBackground<ParseOutcome>([service, filePath, workspaceId] {
        try {
            // The result is shared and const from the start, so the dialog and later the writing
            // worker can read the same object without copying it.
            return ParseOutcome{std::make_shared<const ImportResult>(service->importFromPath(filePath, workspaceId)),
                                nullptr};
        } catch (...) {
            return ParseOutcome{nullptr, std::current_exception()};
        }
    }));
}

void ImportDialog::onImportFinished(const ParseOutcome& outcome) {
    if (m_closed) {
        return; // cancelled while running: the result is dropped
    }
    m_isLoading = false;
    if (outcome.result) {
        // Shares the worker's object rather than copying it, then fills the preview before render
        // measures it.
        m_result = outcome.result;
        renderPreview();
    } else {
        m_errorText = parseErrorText(outcome.error);
    }
    render();
    if (!m_result) {
        // The options view is back with the error, and the focus returns to the path so it can be
        // corrected straight away.
        m_pathField->setFocus(Qt::OtherFocusReason);
    }
}

void ImportDialog::confirm() {
    // A second press while the first write runs (or after it) must never write the result again.
    if (m_isLoading || m_persisting || m_persisted || !m_result || m_result->hasErrors()) {
        return;
    }
    // The connection goes to the writing thread for the whole write; anything the UI thread asks of the
    // database meanwhile waits for it instead of slipping into the import's transaction.
    std::shared_ptr<std::optional<DatabaseManager::ConnectionLease>> lease;
    try {
        // Taken before any flag changes, so a failure leaves the preview as it was and Import can
        // be pressed again. The shared pointer keeps the closure copyable, as std::function
        // demands, and the optional lets the worker end the lease at a chosen moment while copies
        // of the pointer still exist.
        lease = std::make_shared<std::optional<DatabaseManager::ConnectionLease>>(m_databaseManager.lendConnection());
    } catch (...) {
        m_errorText = errorTextOf(std::current_exception());
        render();
        return;
    }
    m_persisting = true;
    m_isLoading = true;
    m_errorText.reset();
    render();

    ImportService* service = &m_service;
    // An own reference for the worker, so the result stays alive even if the dialog is deleted
    // during the write.
    std::shared_ptr<const ImportResult> result = m_result;
    // The watcher outlives a dialog closed (and deleted) while the write runs, so the written handler still
    // hears of the finished write.
    auto* watcher = new QFutureWatcher<PersistOutcome>(QCoreApplication::instance());
    // The watcher is its own context object, not the dialog, so the connection survives the
    // dialog. The QPointer turns null when the dialog is deleted, and the handler is a copy, so
    // neither is reached through a dead object.
    connect(watcher, &QFutureWatcherBase::finished, watcher,
            [dialog = QPointer<ImportDialog>(this), handler = m_writtenHandler, watcher] {
                watcher->deleteLater();
                const PersistOutcome outcome = watcher->result();
                // The handler runs before the dialog is told, so its reloads are already under way
                // when importFinished is sent. A failed write does not call it.
                if (outcome.written && handler) {
                    handler();
                }
                if (dialog) {
                    dialog->onPersistFinished(outcome);
                }
            });
    watcher->setFuture(runInBackground<PersistOutcome>([service, result, lease] {
        PersistOutcome outcome;
        try {
            service->persist(*result);
            outcome.written = true;
        } catch (...) {
            // Turned into text here, on the worker, so the lease is given back and an outcome
            // returned after a failure too.
            outcome.errorText = errorTextOf(std::current_exception());
        }
        // Handed back before anyone hears of the outcome, so the reloads that follow never wait.
        lease->reset();
        return outcome;
    }));
}

void ImportDialog::onPersistFinished(const PersistOutcome& outcome) {
    m_persisting = false;
    if (m_closed) {
        return; // cancelled while writing: the writes completed, but the opener was already told false
    }
    m_isLoading = false;
    if (outcome.written) {
        // Has to be set before accept, because done reads it to decide what importFinished
        // reports.
        m_persisted = true;
        renderPreview();
        accept();
        return;
    }
    // The write was all or nothing, so the same result can be confirmed again.
    m_errorText = outcome.errorText;
    render();
}

// Accepting, rejecting and pressing Escape all end here. The closed flag is set before the base
// call, so nothing that runs during the close takes the dialog for open, and a second call sends
// no second signal.
void ImportDialog::done(int result) {
    const bool firstClose = !m_closed;
    m_closed = true;
    QDialog::done(result);
    if (firstClose) {
        // Accepted alone is not enough; the write must have succeeded as well. Cancelling during a
        // write therefore reports false here, even if the write completes afterwards and the
        // written handler is called.
        emit importFinished(result == QDialog::Accepted && m_persisted);
    }
}

} // namespace vantiro
