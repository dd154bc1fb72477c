/*
 * Shows one HTTP response: its status, headers, script results and body, or a loading or empty
 * state in its place. refresh picks the source, a response given through setResponse before the
 * watched execution, and showResponse fills the parts. For the body, showBody uses a cached
 * document or has a worker thread build one; onPrepared takes the result back on the UI thread,
 * and display puts it in the code view. The raw setting and the filter's result decide which body
 * is wanted, and a result that arrives for another one is not displayed.
 */
#include "features/response_viewer/response_body_view.h"

#include "core/i18n/app_localizations.h"
#include "core/i18n/network_texts.h"
#include "core/i18n/history_texts.h"
#include "features/history/request_log_list_model.h"
#include "core/i18n/tool_texts.h"
#include "core/utils/byte_size.h"
#include "core/utils/response_file_name.h"
#include "features/response_viewer/response_actions_bar.h"
#include "features/response_viewer/response_filter_bar.h"
#include "features/response_viewer/response_find_bar.h"
#include "widgets/transient_message.h"
#include "core/theme/app_theme.h"
#include "features/response_viewer/response_code_view.h"
#include "features/response_viewer/response_script_results.h"
#include "features/response_viewer/response_status.h"
#include "features/response_viewer/response_status_bar.h"
#include "providers/provider_scope.h"
#include "widgets/progress_spinner.h"
#include "widgets/themed_icon.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QShortcut>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace vantiro {

namespace {

// Prepared bodies kept for switching back to a tab: the shown one and the few before it.
constexpr std::size_t kCachedBodies = 3;
constexpr int kEmptyIconSize = 56;
// Wrapping lays out every line of the document at once; beyond this it would stall the window.
constexpr std::size_t kMaxWrappedBytes = std::size_t{4} << 20;

QLabel* makeCentredLabel(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QWidget* makeProgressPage(const QString& spinnerName, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    auto* spinner = new ProgressSpinner(28, page);
    spinner->setObjectName(spinnerName);
    layout->addStretch(1);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

// Dropping the last reference to a large document frees hundreds of megabytes; do that off the UI thread. Only
// documents that no view shows reach here, so nothing else touches them.
void releaseInBackground(std::shared_ptr<ScintillaDocument> document) {
    // A count of 1 means the caller moved its reference in and nobody else shares the document.
    // With a second holder, such as another cache entry with equal text, this reference is simply
    // dropped and the other keeps the document alive.
    if (document && document.use_count() == 1) {
        (void)QtConcurrent::run([document = std::move(document)]() mutable { document.reset(); });
    }
}

} // namespace

ResponseBodyView::ResponseBodyView(ProviderScope& scope, QWidget* parent) : QWidget(parent), m_scope(scope) {
    setObjectName(QStringLiteral("responseBodyView"));
    // A send's script report is kept when its response has already reached the viewer.
    m_scriptSends = m_scope.watch(scriptSendsProvider, [this] {
        if (m_shown) {
            m_scriptResults->show(reportFor(m_shown.get()));
        }
    });
    m_historyResponses = m_scope.watch(historyResponsesProvider);
    // The widgets must exist before applyTheme and refresh touch them, and m_execution must be set
    // before refresh reads its state.
    buildUi();
    m_execution = m_scope.watch(httpExecutionProvider, [this] {
        // A given response takes precedence, so changes of the execution are ignored until it is
        // taken back with a null one.
        if (!m_given) {
            refresh();
        }
    });
    applyTheme();
    refresh();
}

ResponseBodyView::~ResponseBodyView() {
    // Builds still running ask for this flag between steps and stop early. What they deliver
    // afterwards is dropped, because their QPointer to this view is null by then.
    for (const PendingBody& pending : m_pending) {
        pending.cancelled->store(true);
    }
    // The code view lets go of its document before the cache drops the last references.
    m_codeView->clearDocument();
    // Entries may share one document: with two of them, the first release finds a count of 2 and
    // only drops its reference, and the second finds 1 and frees the document in the background.
    for (CachedBody& body : m_cache) {
        releaseInBackground(std::move(body.document));
    }
}

// Stacks the loading, empty and response areas above the tabs. showLoading, showNoResponse and
// showResponse each show one of the three and hide the others, while the tabs stay and switch
// their inner pages.
void ResponseBodyView::buildUi() {
    const AppLocalizations& texts = AppLocalizations::current();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_loadingArea = new QWidget(this);
    m_loadingArea->setObjectName(QStringLiteral("responseLoadingArea"));
    auto* loadingRow = new QHBoxLayout(m_loadingArea);
    loadingRow->setContentsMargins(12, 10, 12, 10);
    loadingRow->setSpacing(10);
    auto* loadingSpinner = new ProgressSpinner(16, m_loadingArea);
    loadingSpinner->setObjectName(QStringLiteral("sendingProgressSpinner"));
    loadingRow->addStretch(1);
    loadingRow->addWidget(loadingSpinner);
    auto* sendingLabel = new QLabel(texts.sendingRequest(), m_loadingArea);
    sendingLabel->setObjectName(QStringLiteral("sendingRequestLabel"));
    loadingRow->addWidget(sendingLabel);
    loadingRow->addStretch(1);
    layout->addWidget(m_loadingArea);

    m_emptyArea = new QWidget(this);
    m_emptyArea->setObjectName(QStringLiteral("responseEmptyArea"));
    auto* emptyColumn = new QVBoxLayout(m_emptyArea);
    emptyColumn->setContentsMargins(16, 24, 16, 24);
    emptyColumn->setSpacing(12);
    m_emptyIcon = new QLabel(m_emptyArea);
    m_emptyIcon->setObjectName(QStringLiteral("emptyResponseIconLabel"));
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyIcon);
    m_emptyText = makeCentredLabel(texts.sendRequestToSeeResponse(), QStringLiteral("sendRequestLabel"), m_emptyArea);
    emptyColumn->addWidget(m_emptyText);
    layout->addWidget(m_emptyArea);

    m_responseArea = new QWidget(this);
    m_responseArea->setObjectName(QStringLiteral("responseStatusArea"));
    auto* responseColumn = new QVBoxLayout(m_responseArea);
    responseColumn->setContentsMargins(0, 0, 0, 0);
    responseColumn->setSpacing(0);
    m_historyLabel = new QLabel(m_responseArea);
    m_historyLabel->setObjectName(QStringLiteral("historyBannerLabel"));
    m_historyLabel->setContentsMargins(12, 4, 12, 4);
    m_historyLabel->hide();
    responseColumn->addWidget(m_historyLabel);
    m_statusBar = new ResponseStatusBar(m_responseArea);
    responseColumn->addWidget(m_statusBar);
    m_failureLabel = new QLabel(m_responseArea);
    m_failureLabel->setObjectName(QStringLiteral("failureReasonLabel"));
    m_failureLabel->setContentsMargins(12, 6, 12, 6);
    m_failureLabel->setWordWrap(true);
    m_failureLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    responseColumn->addWidget(m_failureLabel);
    m_brokenLinesLabel = new QLabel(texts.bodyLinesBroken(), m_responseArea);
    m_brokenLinesLabel->setObjectName(QStringLiteral("brokenLinesLabel"));
    m_brokenLinesLabel->setContentsMargins(12, 4, 12, 4);
    m_brokenLinesLabel->hide();
    responseColumn->addWidget(m_brokenLinesLabel);
    layout->addWidget(m_responseArea);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("responseTabWidget"));
    m_tabs->setDocumentMode(true);

    m_bodyStack = new QStackedWidget(m_tabs);
    m_bodyStack->setObjectName(QStringLiteral("bodyStackedWidget"));
    m_bodyBlank = new QWidget(m_bodyStack);
    m_bodyStack->addWidget(m_bodyBlank);
    m_bodyProgress = makeProgressPage(QStringLiteral("bodyProgressSpinner"), m_bodyStack);
    m_bodyStack->addWidget(m_bodyProgress);
    m_emptyBodyLabel = makeCentredLabel(texts.emptyResponse(), QStringLiteral("emptyResponseLabel"), m_bodyStack);
    m_bodyStack->addWidget(m_emptyBodyLabel);
    m_codeView = new ResponseCodeView(m_bodyStack);
    m_bodyStack->addWidget(m_codeView);
    auto* bodyPage = new QWidget(m_tabs);
    bodyPage->setObjectName(QStringLiteral("responseBodyPage"));
    // Comes after the code view and the body stack are made, since buildTools hands the one to the
    // find bar and lays out the other.
    buildTools(bodyPage);
    m_tabs->addTab(bodyPage, texts.body());

    m_headersStack = new QStackedWidget(m_tabs);
    m_headersStack->setObjectName(QStringLiteral("headersStackedWidget"));
    m_headersBlank = new QWidget(m_headersStack);
    m_headersStack->addWidget(m_headersBlank);
    m_noHeadersLabel = makeCentredLabel(texts.noHeaders(), QStringLiteral("noHeadersLabel"), m_headersStack);
    m_headersStack->addWidget(m_noHeadersLabel);
    m_headersList = new QTextBrowser(m_headersStack);
    m_headersList->setObjectName(QStringLiteral("headersTextBrowser"));
    m_headersList->setFrameShape(QFrame::NoFrame);
    m_headersList->setOpenLinks(false);
    m_headersList->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_headersStack->addWidget(m_headersList);
    m_tabs->addTab(m_headersStack, texts.headers());
    m_scriptResults = new ResponseScriptResults(m_tabs);
    layout->addWidget(m_tabs, 1);
}

void ResponseBodyView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Style and palette events also arrive for other reasons; comparing with the mode last applied
    // limits the work to a real switch between light and dark.
    if ((event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) &&
        m_appliedDark != AppTheme::current().isDark()) {
        applyTheme();
    }
}

void ResponseBodyView::applyTheme() {
    const AppTheme& theme = AppTheme::current();
    const ColorScheme& colors = theme.colors();
    m_appliedDark = theme.isDark();
    m_emptyIcon->setPixmap(ThemedIcon::pixmap(QStringLiteral("swap"),
                                              AppTheme::withOpacity(colors.onSurfaceVariant, 0.4), kEmptyIconSize,
                                              devicePixelRatioF()));
    const QString muted = QStringLiteral("QLabel { color: %1; }").arg(colors.onSurfaceVariant.name());
    m_emptyText->setStyleSheet(muted);
    m_emptyBodyLabel->setStyleSheet(muted);
    m_brokenLinesLabel->setStyleSheet(muted);
    m_historyLabel->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; }")
            .arg(colors.onSurfaceVariant.name(), AppTheme::css(AppTheme::withOpacity(colors.primary, 0.08))));
    m_noHeadersLabel->setStyleSheet(muted);
    m_failureLabel->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; }")
            .arg(colors.error.name(), AppTheme::css(AppTheme::withOpacity(colors.error, 0.06))));
    m_statusBar->applyTheme();
    m_codeView->setDark(theme.isDark());
    // The headers list is drawn with the theme's colours baked into its HTML.
    m_headersShownFor = nullptr;
    if (m_shown) {
        showHeaders(*m_shown);
    }
}

void ResponseBodyView::setResponse(SharedHttpResponse response) {
    setResponse(std::move(response), nullptr);
}

void ResponseBodyView::setResponse(SharedHttpResponse response, std::shared_ptr<const ScriptReport> report) {
    // The same response with a new report still passes, so a late report gets shown. A null
    // response passes too and hands the view back to the execution.
    if (response == m_given && m_given && report == m_givenReport) {
        return;
    }
    m_given = std::move(response);
    // A report without a response is dropped, so m_givenReport being set implies that m_given is
    // set.
    m_givenReport = m_given ? std::move(report) : nullptr;
    refresh();
}

// Matches by address: the given report belongs to the given response alone, and for other
// responses the watched script sends are asked.
const ScriptReport* ResponseBodyView::reportFor(const HttpResponse* response) const {
    if (m_givenReport && response == m_given.get()) {
        return m_givenReport.get();
    }
    return m_scriptSends->reportFor(response);
}

// Loading is tested before the value, so a new send shows the spinner even if the state still
// carries an earlier response. A state without a value, or with a null response in it, ends at the
// empty page.
void ResponseBodyView::refresh() {
    if (m_given) {
        showResponse(m_given);
        return;
    }
    const AsyncValue<SharedHttpResponse>& execution = m_execution->state();
    if (execution.isLoading()) {
        showLoading();
    } else if (execution.value() && *execution.value()) {
        showResponse(*execution.value());
    } else {
        showNoResponse();
    }
}

void ResponseBodyView::showLoading() {
    m_state = State::Loading;
    // Forgetting the response makes the next showResponse treat whatever comes as new. It also
    // gives up a reference, so a build for a response that nobody else holds can notice and stop.
    m_shown.reset();
    m_filtered.reset();
    // Comes after m_filtered is reset: should the bar answer with cleared, showFiltered finds
    // nothing to change and returns.
    m_filterBar->setResponse(nullptr);
    m_bodyReady = false;
    m_loadingArea->show();
    m_emptyArea->hide();
    m_responseArea->hide();
    m_bodyStack->setCurrentWidget(m_bodyProgress);
    m_headersStack->setCurrentWidget(m_headersBlank);
    m_headersShownFor = nullptr;
}

void ResponseBodyView::showNoResponse() {
    m_state = State::NoResponse;
    m_shown.reset();
    m_filtered.reset();
    m_filterBar->setResponse(nullptr);
    m_bodyReady = false;
    m_loadingArea->hide();
    m_emptyArea->show();
    m_responseArea->hide();
    m_bodyStack->setCurrentWidget(m_bodyBlank);
    m_headersStack->setCurrentWidget(m_noHeadersLabel);
    // The headers are remembered by address alone, and a later response could be allocated at the
    // same one, so the address is forgotten with the response.
    m_headersShownFor = nullptr;
}

// Also runs again for a response already shown, for instance when only its report changed. The
// status parts are filled anew each time, while the body is left alone if it is the same response
// and ready.
void ResponseBodyView::showResponse(const SharedHttpResponse& response) {
    const AppLocalizations& texts = AppLocalizations::current();
    m_state = State::Response;
    m_loadingArea->hide();
    m_emptyArea->hide();
    m_responseArea->show();
    m_statusBar->setStatus(response->statusCode, ResponseStatus::text(response->statusCode, texts),
                           texts.durationMs(response->durationMs));
    m_statusBar->setUncheckedMark(response->certificatesUnchecked ? NetworkTexts::current().certificatesUnchecked
                                                                  : QString());
    showHistoryMark(*response);
    // A status code of 0 stands for a send that got no HTTP status, so the reason takes its place.
    if (response->statusCode == 0 && response->failure) {
        m_failureLabel->setText(ResponseStatus::failureReason(*response->failure, texts));
        m_failureLabel->show();
    } else {
        m_failureLabel->hide();
    }
    showHeaders(*response);
    m_scriptResults->show(reportFor(response.get()));
    showSize(*response);
    if (response != m_shown) {
        // Set before showBody, which can emit bodyShown at once for a cached or empty body; by
        // then m_shown must be the new response and the old filter result gone.
        m_shown = response;
        m_filtered.reset();
        showBody(response);
        m_filterBar->setResponse(response);
    } else if (!m_bodyReady) {
        // The body was still being prepared: this shows it if it is cached by now, and otherwise
        // starts a build unless one is pending.
        showBody(bodySource());
    }
}

void ResponseBodyView::setCookiesAvailable(bool available) {
    m_actionsBar->setCookiesAvailable(available);
}

void ResponseBodyView::showHistoryMark(const HttpResponse& response) {
    const HistoryResponses::Mark* mark = m_historyResponses ? m_historyResponses->markOf(&response) : nullptr;
    if (mark == nullptr) {
        m_historyLabel->hide();
        return;
    }
    const HistoryTexts& texts = HistoryTexts::current();
    QString text = texts.fromHistory.arg(RequestLogListModel::formatTime(mark->sentAt));
    // The stored body is shorter than the one received, so both sizes are named.
    if (mark->fullBytes > mark->keptBytes) {
        const auto size = [](std::int64_t bytes) {
            // Negative counts are raised to 0 before the cast, since -1 as an unsigned 64-bit
            // number would read as 18446744073709551615 bytes.
            return QString::fromStdString(formatByteSize(static_cast<std::uint64_t>(std::max<std::int64_t>(0, bytes))));
        };
        text += texts.truncated.arg(size(mark->keptBytes), size(mark->fullBytes));
    }
    m_historyLabel->setText(text);
    m_historyLabel->show();
}

void ResponseBodyView::showHeaders(const HttpResponse& response) {
    // Skips rebuilding the table for the same response, which keeps the scroll position and
    // selection. Whoever needs a rebuild, as applyTheme does, clears m_headersShownFor first.
    if (m_headersShownFor == &response && m_state == State::Response) {
        return;
    }
    m_headersShownFor = &response;
    if (response.headers.empty()) {
        m_headersStack->setCurrentWidget(m_noHeadersLabel);
        m_headersList->clear();
        return;
    }
    const ColorScheme& colors = AppTheme::current().colors();
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\" style=\"font-size: 12px; color: %1;\">")
                       .arg(colors.onSurface.name());
    for (const auto& [name, value] : response.headers) {
        // Names and values come from the server, so they are escaped: an angle bracket shows as
        // itself instead of being read as markup.
        html += QStringLiteral("<tr><td valign=\"top\" style=\"font-weight: 600; white-space: pre;\">") +
                QString::fromStdString(name).toHtmlEscaped() + QStringLiteral(": </td><td valign=\"top\">") +
                QString::fromStdString(value).toHtmlEscaped() + QStringLiteral("</td></tr>");
    }
    html += QStringLiteral("</table>");
    m_headersList->setHtml(html);
    m_headersStack->setCurrentWidget(m_headersList);
}

// Takes the cheapest way to the body: an empty one needs only a label, a cached one is displayed
// at once, and anything else shows the spinner until onPrepared. bodyShown is emitted in the first
// two cases here and otherwise when the build is displayed.
void ResponseBodyView::showBody(const SharedHttpResponse& response) {
    forgetExpired();
    m_brokenLinesLabel->hide();
    if (!response->body || response->body->empty()) {
        m_bodyReady = true;
        m_bodyStack->setCurrentWidget(m_emptyBodyLabel);
        emit bodyShown();
        return;
    }
    if (const CachedBody* body = cached(response.get())) {
        display(*body);
        return;
    }
    m_bodyReady = false;
    m_bodyStack->setCurrentWidget(m_bodyProgress);
    // Switching away and back while a build runs must not start a second one for the same body.
    if (!isPending(response.get())) {
        startPreparing(response);
    }
}

void ResponseBodyView::startPreparing(const SharedHttpResponse& response) {
    if (!m_loaderFactory) {
        // Made on the UI thread like every widget, and given back to it for deletion by whoever drops it last.
        m_loaderFactory = std::shared_ptr<QsciScintillaBase>(
            new QsciScintillaBase(), [](QsciScintillaBase* factory) { factory->deleteLater(); });
    }
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // The entry holds the response weakly. A strong reference here would keep the count above 1,
    // and a build whose response everyone else has dropped would never count as abandoned. The raw
    // setting is recorded because it may be toggled before the build ends.
    m_pending.push_back({response, cancelled, m_raw});

    QPointer<ResponseBodyView> self(this);
    (void)QtConcurrent::run([self, response, cancelled, factory = m_loaderFactory, raw = m_raw]() mutable {
        // A response that nobody but this work holds any more (replaced in its tab and no longer shown) is not
        // worth finishing.
        const auto abandoned = [&response, &cancelled] { return cancelled->load() || response.use_count() <= 1; };
        auto prepared =
            std::make_shared<PreparedBody>(BodyDocumentBuilder::build(*response, *factory, abandoned, raw));
        // Without an application object there is no event loop to deliver to; the result is then
        // released here on the worker.
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr) {
            return;
        }
        // Queued to the application, not to the view, which may be destroyed at any moment as seen
        // from this thread. The null check inside runs on the UI thread, where widgets are
        // destroyed, so the view cannot vanish between the check and the call.
        QMetaObject::invokeMethod(
            application,
            [self, response, prepared]() mutable {
                if (self.isNull()) {
                    return; // the document is released with `prepared`
                }
                self->onPrepared(response, std::move(*prepared));
            },
            Qt::QueuedConnection);
    });
}

void ResponseBodyView::onPrepared(const SharedHttpResponse& response, PreparedBody prepared) {
    // Clears the finished build and any whose response is gone. The raw setting is compared
    // because a pretty and a raw build of one response can be pending together.
    std::erase_if(m_pending, [&response, &prepared](const PendingBody& pending) {
        const SharedHttpResponse locked = pending.response.lock();
        return !locked || (locked == response && pending.raw == prepared.raw);
    });
    if (!prepared.document) {
        // Cancelled; if it is wanted again after all, start over.
        if (response == bodySource() && prepared.raw == m_raw && !m_bodyReady) {
            // Happens when the response was let go during the build and then shown again: the
            // spinner would otherwise stay, as nothing else is preparing this body.
            startPreparing(response);
        }
        return;
    }
    m_lastFormattingThread = prepared.formattedOn;

    CachedBody body;
    body.response = response;
    body.language = prepared.language;
    body.lineCount = prepared.lineCount;
    body.textSize = prepared.textSize;
    body.textHash = prepared.textHash;
    body.linesBroken = prepared.linesBroken;
    body.raw = prepared.raw;
    // An equal text in the same language reuses the document already made for it (and its highlighting).
    const auto same = std::find_if(m_cache.begin(), m_cache.end(), [&body](const CachedBody& other) {
        // Sending a request twice with the same answer gives two responses but one document: the
        // second entry points at the first one's, and the newly built copy goes away with
        // `prepared`. Size and hash stand in for comparing the texts.
        return other.document && other.language == body.language && other.textSize == body.textSize &&
               other.textHash == body.textHash;
    });
    body.document =
        same != m_cache.end() ? same->document : std::make_shared<ScintillaDocument>(std::move(prepared.document));
    m_cache.push_back(std::move(body));

    // Keep the most recent few, never the one shown.
    while (m_cache.size() > kCachedBodies) {
        // Entries are added at the end, so the search meets the oldest first. With a fourth entry,
        // the first goes unless its document is on screen, in which case the second is tried, and
        // so on.
        auto victim = std::find_if(m_cache.begin(), m_cache.end(), [this](const CachedBody& candidate) {
            return candidate.document->pointer() != m_codeView->shownDocument();
        });
        // Every entry shares the document on screen; the cache then stays above its limit for now.
        if (victim == m_cache.end()) {
            break;
        }
        // Taken out before the erase, which would otherwise drop the last reference, and free the
        // document, on the UI thread.
        std::shared_ptr<ScintillaDocument> document = std::move(victim->document);
        m_cache.erase(victim);
        releaseInBackground(std::move(document));
    }
    // The user may have moved to another response, filter result or raw setting during the build;
    // only the body wanted now goes on screen.
    if (response == bodySource() && body.raw == m_raw) {
        display(m_cache.back());
    }
}

void ResponseBodyView::display(const CachedBody& body) {
    m_codeView->showDocument(*body.document, body.language, body.lineCount);
    m_bodyStack->setCurrentWidget(m_codeView);
    m_brokenLinesLabel->setVisible(body.linesBroken);
    m_bodyReady = true;
    // The limit applies to the text as loaded, not as received: 4194304 bytes may still be wrapped
    // and one more may not, so a compact body below the limit can pass it once formatted.
    m_actionsBar->setWrapAvailable(body.textSize <= kMaxWrappedBytes);
    // Positions found in the previous text mean nothing in this one.
    m_findBar->documentChanged();
    emit bodyShown();
}

// Drops entries whose response no longer exists, since cached can no longer match them. One whose
// document is still on screen is kept for a later call, because the code view draws from it; until
// then onPrepared can still reuse it for an equal text.
void ResponseBodyView::forgetExpired() {
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (it->response.expired() && it->document->pointer() != m_codeView->shownDocument()) {
            std::shared_ptr<ScintillaDocument> document = std::move(it->document);
            it = m_cache.erase(it);
            releaseInBackground(std::move(document));
        } else {
            ++it;
        }
    }
}

// Compares through the weak reference, not a stored address, so an entry of a freed response
// cannot match a new one allocated in the same place. A response can have two entries, raw and
// pretty, and the current setting picks between them.
const ResponseBodyView::CachedBody* ResponseBodyView::cached(const HttpResponse* response) const {
    for (const CachedBody& body : m_cache) {
        const SharedHttpResponse locked = body.response.lock();
        if (locked && locked.get() == response && body.raw == m_raw) {
            return &body;
        }
    }
    return nullptr;
}

bool ResponseBodyView::isPending(const HttpResponse* response) const {
    return std::any_of(m_pending.begin(), m_pending.end(), [this, response](const PendingBody& pending) {
        const SharedHttpResponse locked = pending.response.lock();
        return locked && locked.get() == response && pending.raw == m_raw && !pending.cancelled->load();
    });
}

// The tools around the body live apart from showing it: they only choose what it shows (raw or pretty, the
// filter's result) and act on the response shown.
void ResponseBodyView::buildTools(QWidget* bodyPage) {
    auto* column = new QVBoxLayout(bodyPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_actionsBar = new ResponseActionsBar(bodyPage);
    column->addWidget(m_actionsBar);
    // The bar gets a function, not a document, because the shown one changes with every body. The
    // shared pointer it returns keeps that document alive for as long as the bar holds it.
    m_findBar = new ResponseFindBar(m_codeView, [this] { return shownDocument(); }, bodyPage);
    column->addWidget(m_findBar);
    column->addWidget(m_bodyStack, 1);
    m_filterBar = new ResponseFilterBar(bodyPage);
    column->addWidget(m_filterBar);

    connect(m_actionsBar, &ResponseActionsBar::rawToggled, this, [this](bool raw) {
        // Set before showBody, because the cache lookup and a new build both read it.
        m_raw = raw;
        if (const SharedHttpResponse& source = bodySource()) {
            showBody(source);
        }
    });
    connect(m_actionsBar, &ResponseActionsBar::wrapToggled, this, [this](bool wrap) {
        m_codeView->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    });
    connect(m_actionsBar, &ResponseActionsBar::copyRequested, this, [this] {
        if (m_shown && m_shown->body) {
            // Copies the body of the response itself, not the formatted or filtered text on
            // screen.
            QApplication::clipboard()->setText(QString::fromStdString(*m_shown->body));
            TransientMessage::show(this, ToolTexts::current().copied);
        }
    });
    connect(m_actionsBar, &ResponseActionsBar::saveRequested, this, &ResponseBodyView::saveBody);
    connect(m_actionsBar, &ResponseActionsBar::cookiesRequested, this, &ResponseBodyView::cookiesRequested);
    connect(m_filterBar, &ResponseFilterBar::filtered, this, &ResponseBodyView::showFiltered);
    connect(m_filterBar, &ResponseFilterBar::cleared, this, [this] { showFiltered(nullptr); });
    connect(m_filterBar, &ResponseFilterBar::expressionEdited, this, [this](const QString& expression) {
        m_filterExpressions.insert(m_filterKey, expression);
    });
    auto* find = new QShortcut(QKeySequence::Find, this);
    // Works wherever the focus is in the window, so openFind has to ignore it while this view is
    // hidden or has no response.
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, &ResponseBodyView::openFind);
}

void ResponseBodyView::showSize(const HttpResponse& response) {
    const ToolTexts& texts = ToolTexts::current();
    const char separator = texts.decimalPoint.isEmpty() ? '.' : texts.decimalPoint.at(0).toLatin1();
    const std::size_t decoded = response.rawBody ? response.rawBody->size() : response.body ? response.body->size() : 0;
    if (response.statusCode == 0) {
        m_statusBar->setSize(QString(), QString());
        return;
    }
    // A count of 0 or less means no transfer size is known, and the decoded size is used. With 300
    // bytes received and 1200 decoded, the bar shows the 300 and the tooltip names both; equal
    // sizes need no tooltip.
    const auto received = response.receivedBytes > 0 ? static_cast<std::uint64_t>(response.receivedBytes) : decoded;
    const QString shown = QString::fromStdString(formatByteSize(received, separator));
    const QString tooltip = received == decoded ? QString()
                                                : texts.sizeTooltip.arg(shown, QString::fromStdString(
                                                                                   formatByteSize(decoded, separator)));
    m_statusBar->setSize(shown, tooltip);
    // The filter is offered for bodies that look like JSON; the detection of the shown body decides the rest.
    const std::string_view body = response.body ? std::string_view(*response.body) : std::string_view();
    const auto first = body.find_first_not_of(" \t\r\n");
    bool json = first != std::string_view::npos && (body[first] == '{' || body[first] == '[');
    // A JSON content type offers the filter even where the first character does not suggest it, as
    // with a bare number.
    for (const auto& [name, value] : response.headers) {
        if (name == "content-type" && value.find("json") != std::string::npos) {
            json = true;
        }
    }
    m_filterBar->setVisible(json);
}

// A null result returns to the whole body. The filter's result is a response of its own, so it
// goes through the same cache and worker as any other, and m_filtered keeps it alive while it is
// built.
void ResponseBodyView::showFiltered(SharedHttpResponse result) {
    if (result == m_filtered) {
        return;
    }
    m_filtered = std::move(result);
    if (const SharedHttpResponse& source = bodySource()) {
        showBody(source);
    }
}

void ResponseBodyView::setFilterKey(const QString& key) {
    if (key == m_filterKey) {
        return;
    }
    // Changed before the bar is: if setting the expression is reported back as an edit, it is
    // stored under the new key and not over the old key's expression.
    m_filterKey = key;
    m_filterBar->setExpression(m_filterExpressions.value(key));
}

void ResponseBodyView::openFind() {
    if (m_state != State::Response || !isVisible()) {
        return;
    }
    // The body tab is the first one buildUi adds.
    m_tabs->setCurrentIndex(0);
    m_findBar->open(m_codeView->hasSelectedText() ? m_codeView->selectedText() : QString());
}

// The code view knows its document only by address; this finds the cache entry that owns it, or
// null if none does, as before any body was shown.
std::shared_ptr<ScintillaDocument> ResponseBodyView::shownDocument() const {
    for (const CachedBody& body : m_cache) {
        if (body.document && body.document->pointer() == m_codeView->shownDocument()) {
            return body.document;
        }
    }
    return nullptr;
}

void ResponseBodyView::saveBody() {
    if (!m_shown || !m_shown->body) {
        return;
    }
    const std::string_view body = *m_shown->body;
    const QString name = QString::fromStdString(
        suggestedResponseFileName(m_shown->headers, m_shown->effectiveUrl, body.substr(0, std::min<std::size_t>(body.size(), 4096))));
    const QString path =
        QFileDialog::getSaveFileName(this, ToolTexts::current().saveResponse, QDir::home().filePath(name));
    // Empty when the dialog was cancelled.
    if (!path.isEmpty()) {
        saveBodyTo(path);
    }
}

bool ResponseBodyView::saveBodyTo(const QString& path) {
    if (!m_shown || !m_shown->body) {
        return false;
    }
    // Prefers the raw bytes where the response kept them, so the file can differ from the text on
    // screen.
    const std::string& bytes = m_shown->rawBody ? *m_shown->rawBody : *m_shown->body;
    // Written beside the target and renamed over it at the end, so a failure never leaves half a file.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        // A short write, as on a full disk, counts as a failure.
        written = file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
    }
    if (written) {
        // The target appears or changes only here, and this step can fail as well, so its result
        // decides.
        written = file.commit();
    } else {
        file.cancelWriting();
    }
    if (!written) {
        TransientMessage::show(this, ToolTexts::current().saveFailed.arg(file.errorString()));
    }
    return written;
}

} // namespace vantiro
