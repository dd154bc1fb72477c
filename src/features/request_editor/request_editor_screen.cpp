#include "features/request_editor/request_editor_screen.h"
#include "features/request_editor/url_preview.h"
#include "widgets/placeholder_context.h"
#include "widgets/placeholder_marker.h"

#include "core/errors/unhandled_error_handler.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/history_texts.h"
#include "core/theme/app_theme.h"
#include "domain/entities/header.h"
#include "domain/entities/request_version.h"
#include "domain/repositories/request_repository.h"
#include "core/i18n/tool_texts.h"
#include "features/request_editor/body_editor.h"
#include "features/request_editor/curl_paste_controller.h"
#include "features/request_editor/history_tab.h"
#include "features/request_editor/method_selector.h"
#include "features/request_editor/request_auth_step.h"
#include "features/request_editor/query_rows.h"
#include "providers/provider_scope.h"
#include "providers/repository_providers.h"
#include "providers/version_list.h"
#include "widgets/progress_spinner.h"
#include "widgets/request_path_bar.h"
#include "widgets/themed_icon.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace vantiro {

namespace {

constexpr int kBarHeight = 34;
constexpr int kUrlFontPixelSize = 13;
constexpr int kSendIconSize = 16;
constexpr int kPageMargin = 12;
constexpr int kUrlMinimumWidth = 320;

QFont monospaced(int pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    return font;
}

// "None" stores no body; every other kind stores its text (the structured kinds their JSON form).
std::optional<std::string> bodyToStore(BodyType type, const QString& text) {
    return type == BodyType::none ? std::nullopt : std::optional<std::string>(text.toStdString());
}

HeaderTable::FieldDecorator markPlaceholdersWith(PlaceholderContext* context) {
    return [context](QLineEdit* field) { PlaceholderMarker::attach(field, context); };
}

} // namespace

RequestEditorScreen::RequestEditorScreen(ProviderScope& scope, QString workspaceId, QString requestId, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_workspaceId(std::move(workspaceId)), m_requestId(std::move(requestId)) {
    setObjectName(QStringLiteral("requestEditorScreen"));
    m_variables = m_scope.watch(activeEnvironmentVariablesProvider(m_workspaceId));
    m_execution = m_scope.watch(httpExecutionProvider);
    m_tabs = m_scope.watch(workspaceTabsProvider);
    m_scriptSends = m_scope.watch(scriptSendsProvider);
    m_placeholders = new PlaceholderContext(m_scope, m_workspaceId, m_requestId, this);

    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &RequestEditorScreen::save);
    // The window's editors are normally destroyed with it; quitting by other paths must not lose edits either.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &RequestEditorScreen::savePendingChanges);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    m_loadingPage = new QWidget(m_stack);
    auto* loadingLayout = new QVBoxLayout(m_loadingPage);
    auto* spinner = new ProgressSpinner(28, m_loadingPage);
    spinner->setObjectName(QStringLiteral("requestEditorProgressSpinner"));
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);
    m_stack->addWidget(m_loadingPage);

    buildEditor();
    m_stack->addWidget(m_editorPage);
    m_stack->setCurrentWidget(m_loadingPage);
    applyTheme();

    // Loading waits for the event loop so the progress indicator is drawn first. Saves run to completion on this
    // thread, so the final save of an editor this one replaces has always finished by then.
    QTimer::singleShot(0, this, &RequestEditorScreen::load);
}

RequestEditorScreen::~RequestEditorScreen() {
    savePendingChanges();
}

void RequestEditorScreen::buildEditor() {
    const AppLocalizations& texts = AppLocalizations::current();
    m_editorPage = new QWidget(m_stack);
    m_editorPage->setObjectName(QStringLiteral("requestEditorPage"));
    auto* column = new QVBoxLayout(m_editorPage);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, 0);
    column->setSpacing(8);

    column->addWidget(new RequestPathBar(m_scope, m_workspaceId, m_requestId, m_editorPage));
    auto* bar = new QHBoxLayout();
    bar->setSpacing(8);
    m_methodSelector = new MethodSelector(m_editorPage);
    m_methodSelector->setFixedHeight(kBarHeight);
    connect(m_methodSelector, &MethodSelector::methodChosen, this, &RequestEditorScreen::onMethodChosen);
    bar->addWidget(m_methodSelector);

    m_urlField = new QLineEdit(m_editorPage);
    m_urlField->setObjectName(QStringLiteral("urlLineEdit"));
    m_urlField->setPlaceholderText(texts.urlHint());
    m_urlField->setFont(monospaced(kUrlFontPixelSize));
    m_urlField->setFixedHeight(kBarHeight);
    // What the editor keeps however the window is shared (a response panel docked beside it is narrowed first).
    m_urlField->setMinimumWidth(kUrlMinimumWidth);
    connect(m_urlField, &QLineEdit::textChanged, this, &RequestEditorScreen::onUrlEdited);
    bar->addWidget(m_urlField, 1);
    PlaceholderMarker::attach(m_urlField, m_placeholders);

    m_sendButton = new QPushButton(texts.send(), m_editorPage);
    m_sendButton->setObjectName(QStringLiteral("sendButton"));
    m_sendButton->setProperty("kind", QStringLiteral("filled"));
    m_sendButton->setCursor(Qt::PointingHandCursor);
    m_sendButton->setFixedHeight(kBarHeight);
    m_sendButton->setIconSize(QSize(kSendIconSize, kSendIconSize));
    // Enter in the URL field does not send: only the button does.
    m_sendButton->setAutoDefault(false);
    connect(m_sendButton, &QPushButton::clicked, this, [this] { isSending() ? cancelSend() : send(); });
    bar->addWidget(m_sendButton);
    column->addLayout(bar);
    m_urlPreview = new UrlPreview(m_placeholders, m_editorPage);
    connect(m_urlField, &QLineEdit::textChanged, m_urlPreview, &UrlPreview::setUrl);
    column->addWidget(m_urlPreview);
    buildTools(m_editorPage, column);
    bar->addWidget(m_moreButton);

    m_sections = new QTabWidget(m_editorPage);
    m_sections->setObjectName(QStringLiteral("requestSectionsTabWidget"));
    m_sections->setDocumentMode(false);
    m_sections->tabBar()->setDrawBase(false);

    m_paramsTable = new HeaderTable(
        {texts.noQueryParameters(), texts.addParam(), texts.removeParameter(), texts.parameter(), texts.value()},
        m_sections);
    m_paramsTable->setObjectName(QStringLiteral("paramsHeaderTable"));
    connect(m_paramsTable, &HeaderTable::rowsChanged, this, &RequestEditorScreen::onQueryRowsChanged);
    m_paramsTable->setFieldDecorator(markPlaceholdersWith(m_placeholders));
    m_sections->addTab(HeaderTable::scrollingPage(m_paramsTable, m_sections, 8), texts.params());

    m_headersTable =
        new HeaderTable({texts.headers(), std::nullopt, std::nullopt, std::nullopt, std::nullopt}, m_sections);
    m_headersTable->setObjectName(QStringLiteral("headersHeaderTable"));
    connect(m_headersTable, &HeaderTable::rowsChanged, this, &RequestEditorScreen::onHeaderRowsChanged);
    m_headersTable->setFieldDecorator(markPlaceholdersWith(m_placeholders));
    m_sections->addTab(HeaderTable::scrollingPage(m_headersTable, m_sections, 8), texts.headers());

    m_body = new BodyEditor(m_sections);
    m_bodyPage = m_body;
    connect(m_body, &BodyEditor::edited, this, &RequestEditorScreen::onBodyEdited);
    m_body->setPlaceholderContext(m_placeholders);
    m_sections->addTab(m_bodyPage, texts.body());
    buildAuthTab();
    buildScriptTabs();
    buildHistoryTab();

    column->addWidget(m_sections, 1);
}

void RequestEditorScreen::load() {
    try {
        RequestRepository& repository = requestRepositoryProvider();
        const std::string requestId = m_requestId.toStdString();
        const std::vector<RequestVersion> versions = repository.getVersionsByRequestId(requestId);
        const std::vector<Header> headers = repository.getRequestHeaders(requestId);
        if (!versions.empty()) {
            const RequestVersion& first = versions.front();
            m_method = first.method;
            m_url = QString::fromStdString(first.url);
            m_bodyType = first.bodyType;
            m_bodyText = first.body ? QString::fromStdString(*first.body) : QString();
            m_unknownBodyType =
                first.unknownBodyType ? std::optional(QString::fromStdString(*first.unknownBodyType)) : std::nullopt;
            m_followRedirects = first.followRedirects;
            m_queryRows = query_rows::fromUrl(m_url);
        }
        m_headerRows.clear();
        for (const Header& header : headers) {
            m_headerRows.push_back(
                HeaderRow{QString::fromStdString(header.key), QString::fromStdString(header.value), header.enabled});
        }
        if (m_headerRows.isEmpty()) {
            m_headerRows.push_back(HeaderRow{});
        }
        loadScripts();
        loadAuth(versions.empty() ? nullptr : &versions.front());
    } catch (const std::exception& e) {
        // The editor opens with what it has; the tables stay empty so their empty states show.
        qWarning().noquote() << QStringLiteral("RequestEditorScreen: loading failed:") << QString::fromUtf8(e.what());
        m_method = HttpMethod::get;
        m_url.clear();
        m_bodyText.clear();
        m_bodyType = BodyType::none;
        m_followRedirects = false;
        m_queryRows.clear();
        m_headerRows.clear();
        m_loadFailed = true;
    }
    showLoaded();
}

void RequestEditorScreen::showLoaded() {
    m_methodSelector->setMethod(m_method);
    // Filling the fields reports their text back, which equals the state and so schedules nothing.
    m_urlField->setText(m_url);
    m_urlField->setCursorPosition(0);
    m_body->load(m_bodyType, m_bodyText, m_unknownBodyType);
    m_paramsTable->setRows(m_queryRows);
    m_headersTable->setRows(m_headerRows);
    m_loading = false;
    m_stack->setCurrentWidget(m_editorPage);
}

void RequestEditorScreen::scheduleSave() {
    m_dirty = true;
    m_saveTimer.start();
}

void RequestEditorScreen::savePendingChanges() {
    m_saveTimer.stop();
    save();
}

// A save reads the current version and writes it with all header rows in one transaction, start to finish on
// this thread: two saves of one request (from this editor or from another editor of the same request) never
// interleave, and a failure leaves the previous version and headers as they were.
void RequestEditorScreen::save() {
    if (!m_dirty) {
        return;
    }
    m_dirty = false;
    if (m_loadFailed || m_requestGone) {
        return;
    }
    try {
        RequestRepository& repository = requestRepositoryProvider();
        const std::string requestId = m_requestId.toStdString();
        // Deleted while its tab was open (alone, or with its folder or collection): writing the edit would create a
        // version and headers of a request that no longer exists.
        if (!repository.getById(requestId)) {
            m_requestGone = true;
            return;
        }
        std::vector<Header> headers;
        headers.reserve(static_cast<size_t>(m_headerRows.size()));
        for (const HeaderRow& row : m_headerRows) {
            try {
                headers.push_back(Header::create(row.key.toStdString(), row.value.toStdString(), row.enabled));
            } catch (const std::invalid_argument&) {
                // A key of spaces only is not a header; the rows after it are still stored.
            }
        }
        const std::vector<RequestVersion> versions = repository.getVersionsByRequestId(requestId);
        const std::optional<std::string> body = bodyToStore(m_bodyType, m_bodyText);
        if (!versions.empty()) {
            RequestVersion version = versions.front();
            version.method = m_method;
            version.url = m_url.toStdString();
            // A body the user has not touched stays as stored, one this version could not read included.
            if (m_body->isTouched()) {
                version.body = body;
                version.bodyType = m_bodyType;
                version.unknownBodyType.reset();
            }
            version.followRedirects = m_followRedirects;
            version.auth = m_auth;
            repository.saveVersionWithHeaders(version, false, headers);
        } else {
            RequestVersion created =
                RequestVersion::create(requestId, m_method, m_url.toStdString(), body, m_bodyType, m_followRedirects);
            created.auth = m_auth;
            repository.saveVersionWithHeaders(created, true, headers);
        }
        saveScripts();
        m_scope.invalidate(versionListProvider(m_requestId));
    } catch (const std::exception& e) {
        // Nothing is shown; the edit stays pending so the next save (or the one when the editor goes) tries again.
        m_dirty = true;
        qWarning().noquote() << QStringLiteral("RequestEditorScreen: saving failed:") << QString::fromUtf8(e.what());
    }
}

void RequestEditorScreen::onUrlEdited(const QString& text) {
    if (text == m_url) {
        return;
    }
    m_url = text;
    // The table follows the URL as it is typed, so its next edit starts from this URL rather than from the rows
    // read when the request opened (which would put back a query the user has since changed).
    const HeaderRows rows = query_rows::mergeIntoRows(m_url, m_queryRows);
    if (rows != m_queryRows) {
        m_queryRows = rows;
        m_paramsTable->setRows(m_queryRows);
    }
    scheduleSave();
}

void RequestEditorScreen::onBodyEdited() {
    m_bodyType = m_body->bodyType();
    m_bodyText = m_body->storedText();
    scheduleSave();
}

void RequestEditorScreen::onMethodChosen(HttpMethod method) {
    if (method == m_method) {
        return;
    }
    m_method = method;
    scheduleSave();
}

void RequestEditorScreen::onQueryRowsChanged(HeaderRows rows) {
    if (rows.isEmpty()) {
        rows.push_back(HeaderRow{});
    }
    m_queryRows = std::move(rows);
    m_url = query_rows::applyToUrl(m_url, m_queryRows);
    if (m_urlField->text() != m_url) {
        // Rewritten in place, so a cursor left in the URL stays where it was.
        const int cursor = m_urlField->cursorPosition();
        m_urlField->setText(m_url);
        m_urlField->setCursorPosition(std::min(cursor, int(m_url.size())));
    }
    m_paramsTable->setRows(m_queryRows);
    scheduleSave();
}

void RequestEditorScreen::onHeaderRowsChanged(HeaderRows rows) {
    if (rows.isEmpty()) {
        rows.push_back(HeaderRow{});
    }
    m_headerRows = std::move(rows);
    m_headersTable->setRows(m_headerRows);
    scheduleSave();
}

void RequestEditorScreen::send() {
    // A send started over a running one replaces it.
    cancelSend();
    HttpService::Request request;
    request.method = std::string(toValue(m_method));
    request.url = m_url.toStdString();
    for (const HeaderRow& row : m_headerRows) {
        if (!row.enabled || row.key.isEmpty()) {
            continue;
        }
        std::string key = row.key.toStdString();
        std::string value = row.value.toStdString();
        const auto same = std::find_if(request.headers.begin(), request.headers.end(),
                                       [&key](const auto& pair) { return pair.first == key; });
        if (same != request.headers.end()) {
            same->second = std::move(value);
        } else {
            request.headers.emplace_back(std::move(key), std::move(value));
        }
    }
    request.body = bodyToStore(m_bodyType, m_bodyText);
    request.bodyType = std::string(toValue(m_bodyType));
    request.followRedirects = m_followRedirects;
    request.cancelFlag = std::make_shared<std::atomic<bool>>(false);
    if (const VariableMap* variables = m_variables->state().shownValue()) {
        for (const auto& [name, value] : *variables) {
            request.variables[name] = value;
        }
    }

    // The response belongs to the tab, which may outlive this editor (a workspace switch disposes it while the
    // send runs); the scope outlives the execution holder that runs this completion.
    ProviderScope* scope = &m_scope;
    const QString workspaceId = m_workspaceId;
    const QString tabId = QStringLiteral("request_") + m_requestId;
    const auto flag = request.cancelFlag;
    QPointer<RequestEditorScreen> self(this);
    const auto deliver = [scope, workspaceId, tabId, self, flag](const SharedHttpResponse& response) {
        if (self && self->m_sendCancelFlag == flag) {
            self->setSending(nullptr);
        }
        if (!response) {
            return;
        }
        if (WorkspaceTabs* tabs = scope->find(workspaceTabsProvider)) {
            tabs->updateTabResponse(workspaceId, tabId, response);
        }
    };
    try {
        // The enclosing folders' and collection's settings are read now; the step runs after the pre-request
        // scripts, on the send's worker.
        SendPipeline::AuthStep authStep = request_auth_step::prepare(m_requestId.toStdString());
        m_scriptSends->send(*m_execution, m_workspaceId, m_requestId, std::move(request),
                            {m_scripts.preRequest.toStdString(), m_scripts.postResponse.toStdString(),
                             m_scripts.tests.toStdString()},
                            deliver, std::move(authStep));
        setSending(flag);
    } catch (...) {
        if (m_sendCancelFlag == flag) {
            setSending(nullptr);
        }
        UnhandledErrorHandler::report(std::current_exception());
    }
}

void RequestEditorScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        applyTheme();
    }
}

void RequestEditorScreen::applyTheme() {
    showSendButton();
}

// The everyday tools live apart from loading and saving: the curl paste note under the URL bar, the menu with
// "Copy as curl", and the keyboard shortcuts of the editor.
void RequestEditorScreen::buildTools(QWidget* page, QVBoxLayout* column) {
    const ToolTexts& texts = ToolTexts::current();
    auto* note = new QLabel(page);
    column->addWidget(note);
    m_curlPaste = new CurlPasteController(
        m_urlField, note, [this] { return fields(); }, [this](const RequestFields& f) { applyFields(f); }, this);

    m_moreButton = new QToolButton(page);
    m_moreButton->setObjectName(QStringLiteral("requestMoreToolButton"));
    m_moreButton->setToolTip(texts.moreActions);
    m_moreButton->setText(QStringLiteral("\u22EF"));
    m_moreButton->setFixedHeight(kBarHeight);
    m_moreButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_moreButton);
    menu->setObjectName(QStringLiteral("requestMoreMenu"));
    QAction* copy = menu->addAction(texts.copyAsCurl);
    copy->setObjectName(QStringLiteral("copyAsCurlAction"));
    connect(copy, &QAction::triggered, this, [this] {
        QApplication::clipboard()->setText(CurlRequest::print(fields(), nullptr));
    });
    QAction* copyResolved = menu->addAction(texts.copyAsCurlResolved);
    copyResolved->setObjectName(QStringLiteral("copyAsCurlResolvedAction"));
    connect(copyResolved, &QAction::triggered, this, [this] {
        const VariableResolver::Variables variables = currentVariables();
        QApplication::clipboard()->setText(CurlRequest::print(fields(), &variables));
    });
    m_moreButton->setMenu(menu);

    // Window-wide, but a shortcut of a hidden page (another tab's editor) never fires.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* sendShortcut = new QShortcut(keys, this);
        sendShortcut->setContext(Qt::WindowShortcut);
        connect(sendShortcut, &QShortcut::activated, this, [this] {
            if (!m_loading) {
                send();
            }
        });
    }
    auto* urlShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    urlShortcut->setContext(Qt::WindowShortcut);
    connect(urlShortcut, &QShortcut::activated, this, &RequestEditorScreen::focusUrl);
    // Enabled only while a send runs, so Escape keeps its other uses (closing a find bar, a menu) otherwise.
    m_cancelShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_cancelShortcut->setObjectName(QStringLiteral("cancelSendShortcut"));
    m_cancelShortcut->setContext(Qt::WindowShortcut);
    m_cancelShortcut->setEnabled(false);
    connect(m_cancelShortcut, &QShortcut::activated, this, &RequestEditorScreen::cancelSend);
}

RequestFields RequestEditorScreen::fields() const {
    return RequestFields{m_method, m_url, m_headerRows, m_bodyText, m_bodyType, m_followRedirects};
}

void RequestEditorScreen::applyFields(const RequestFields& fields) {
    m_method = fields.method;
    m_url = fields.url;
    m_headerRows = fields.headers;
    if (m_headerRows.isEmpty()) {
        m_headerRows.push_back(HeaderRow{});
    }
    m_body->apply(fields.bodyType, fields.bodyText);
    m_bodyType = m_body->bodyType();
    m_bodyText = m_body->storedText();
    m_followRedirects = fields.followRedirects;
    m_queryRows = query_rows::fromUrl(m_url);
    m_methodSelector->setMethod(m_method);
    if (m_urlField->text() != m_url) {
        m_urlField->setText(m_url);
    }
    m_paramsTable->setRows(m_queryRows);
    m_headersTable->setRows(m_headerRows);
    scheduleSave();
}

void RequestEditorScreen::buildHistoryTab() {
    m_historyTab = new HistoryTab(m_scope, m_workspaceId, m_requestId, m_sections);
    connect(m_historyTab, &HistoryTab::restoreRequested, this, &RequestEditorScreen::restoreFromHistory);
    m_sections->addTab(m_historyTab, HistoryTexts::current().tab);
}

// Restoring is an edit like any other: it is saved, and the send before it stays in the history.
void RequestEditorScreen::restoreFromHistory(const RequestLogEdit& request) {
    RequestFields restored;
    try {
        restored.method = httpMethodFromString(request.method);
    } catch (const std::invalid_argument&) {
        restored.method = m_method;
    }
    restored.url = QString::fromStdString(request.url);
    for (const auto& [name, value] : request.headers) {
        restored.headers.push_back(HeaderRow{QString::fromStdString(name), QString::fromStdString(value), true});
    }
    try {
        restored.bodyType = request.bodyType.empty() ? BodyType::none : bodyTypeFromString(request.bodyType);
    } catch (const std::invalid_argument&) {
        restored.bodyType = BodyType::text;
    }
    restored.bodyText = request.body ? QString::fromStdString(*request.body) : QString();
    restored.followRedirects = m_followRedirects;
    applyFields(restored);
}

void RequestEditorScreen::cancelSend() {
    if (m_sendCancelFlag) {
        try {
            httpServiceProvider().cancel(m_sendCancelFlag);
        } catch (...) {
            UnhandledErrorHandler::report(std::current_exception());
        }
    }
}

void RequestEditorScreen::focusUrl() {
    m_urlField->setFocus(Qt::ShortcutFocusReason);
    m_urlField->selectAll();
}

void RequestEditorScreen::setSending(std::shared_ptr<std::atomic<bool>> flag) {
    const bool was = isSending();
    m_sendCancelFlag = std::move(flag);
    m_cancelShortcut->setEnabled(isSending());
    showSendButton();
    if (was != isSending()) {
        emit sendingChanged(isSending());
    }
}

void RequestEditorScreen::showSendButton() {
    const AppLocalizations& texts = AppLocalizations::current();
    const ColorScheme& colors = AppTheme::current().colors();
    m_sendButton->setText(isSending() ? texts.cancel() : texts.send());
    m_sendButton->setIcon(isSending() ? QIcon()
                                      : ThemedIcon::icon(QStringLiteral("play"), colors.onPrimary, kSendIconSize));
}

} // namespace vantiro
