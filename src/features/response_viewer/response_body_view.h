#pragma once

#include "features/response_viewer/body_document_builder.h"
#include "providers/history_responses.h"
#include "providers/script_sends.h"
#include "providers/http_execution.h"
#include "providers/subscription.h"
#include "services/http_response.h"

#include <QHash>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

class QLabel;
class QStackedWidget;
class QTabWidget;
class QTextBrowser;
class QThread;
class QsciScintillaBase;

namespace vantiro {

class ProviderScope;
class ProgressSpinner;
class ResponseActionsBar;
class ResponseCodeView;
class ResponseScriptResults;
class ResponseFilterBar;
class ResponseFindBar;
class ResponseStatusBar;

/// Shows one response: a status bar with the code, its meaning and the elapsed time (and, for a failed
/// exchange, why it failed), then a Body tab with the formatted, highlighted body and a Headers tab.
///
/// Given a response, it shows that one; given none, it follows the shared send state: "Sending request..."
/// while a send runs, otherwise the latest response of any tab, or an invitation to send one.
///
/// The status bar and headers appear at once. The body is detected, formatted and loaded into the code view's
/// document on a worker thread, with a progress indicator until it is ready; a newer response drops an older
/// result, and a response already prepared (switching back to its tab) is shown again without formatting it
/// twice. The response is shared, never copied.
class ResponseBodyView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponseBodyView)

public:
    enum class State { Loading, NoResponse, Response };

    explicit ResponseBodyView(ProviderScope& scope, QWidget* parent = nullptr);
    ~ResponseBodyView() override;

    /// The response to show; null follows the shared send state.
    void setResponse(SharedHttpResponse response);
    /// A response that did not come from the editor's sends (a collection run's), with what its scripts reported.
    void setResponse(SharedHttpResponse response, std::shared_ptr<const ScriptReport> report);

    [[nodiscard]] State state() const { return m_state; }
    /// The response shown, or null.
    [[nodiscard]] const SharedHttpResponse& shownResponse() const { return m_shown; }
    /// True once the shown response's body is in the code view (or known to be empty).
    [[nodiscard]] bool isBodyReady() const { return m_bodyReady; }
    /// The thread that formatted the body shown last (diagnostics and tests).
    [[nodiscard]] QThread* lastFormattingThread() const { return m_lastFormattingThread; }

    // Everyday tools: the size in the status bar, Pretty / Raw, wrapping, Copy body, Save response, the find bar
    // (Ctrl+F) and the jq filter under a JSON body, whose expression is remembered per key (the tab shown).
    void openFind();
    void setFilterKey(const QString& key);
    /// Writes the body exactly as received to `path`; false, with the reason shown, when that fails.
    bool saveBodyTo(const QString& path);
    [[nodiscard]] ResponseActionsBar* actionsBar() const { return m_actionsBar; }
    [[nodiscard]] ResponseFindBar* findBar() const { return m_findBar; }
    [[nodiscard]] ResponseFilterBar* filterBar() const { return m_filterBar; }
    [[nodiscard]] ResponseCodeView* codeView() const { return m_codeView; }
    /// What the body area shows: the filter's result while there is one, else the response.
    [[nodiscard]] const SharedHttpResponse& bodySource() const { return m_filtered ? m_filtered : m_shown; }

    /// Offers the workspace's cookies beside the body's tools (see cookiesRequested).
    void setCookiesAvailable(bool available);

signals:
    /// The shown response's body has reached the code view.
    void bodyShown();
    /// The Cookies button was pressed.
    void cookiesRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct CachedBody {
        std::weak_ptr<const HttpResponse> response;
        std::shared_ptr<ScintillaDocument> document;
        CodeLanguage language = CodeLanguage::PlainText;
        qsizetype lineCount = 1;
        std::size_t textSize = 0;
        std::size_t textHash = 0;
        bool linesBroken = false;
        bool raw = false;
    };
    struct PendingBody {
        std::weak_ptr<const HttpResponse> response;
        std::shared_ptr<std::atomic<bool>> cancelled;
        bool raw = false;
    };

    void buildUi();
    void applyTheme();
    void refresh();
    void showLoading();
    void showNoResponse();
    void showResponse(const SharedHttpResponse& response);
    void showHeaders(const HttpResponse& response);
    void showHistoryMark(const HttpResponse& response);
    void showBody(const SharedHttpResponse& response);
    void startPreparing(const SharedHttpResponse& response);
    void onPrepared(const SharedHttpResponse& response, PreparedBody prepared);
    void display(const CachedBody& body);
    void forgetExpired();
    [[nodiscard]] const CachedBody* cached(const HttpResponse* response) const;
    void buildTools(QWidget* bodyPage);
    void showSize(const HttpResponse& response);
    void showFiltered(SharedHttpResponse result);
    void saveBody();
    [[nodiscard]] std::shared_ptr<ScintillaDocument> shownDocument() const;
    [[nodiscard]] bool isPending(const HttpResponse* response) const;
    [[nodiscard]] const ScriptReport* reportFor(const HttpResponse* response) const;

    ProviderScope& m_scope;
    Subscription<HttpExecution> m_execution;
    SharedHttpResponse m_given;
    std::shared_ptr<const ScriptReport> m_givenReport;
    SharedHttpResponse m_shown;
    const HttpResponse* m_headersShownFor = nullptr;
    State m_state = State::NoResponse;
    bool m_bodyReady = false;
    QThread* m_lastFormattingThread = nullptr;

    // Creates the document loaders on worker threads; shared with running work, deleted on the UI thread.
    std::shared_ptr<QsciScintillaBase> m_loaderFactory;
    std::vector<CachedBody> m_cache;
    std::vector<PendingBody> m_pending;

    QWidget* m_loadingArea = nullptr;
    QWidget* m_emptyArea = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_emptyText = nullptr;
    QWidget* m_responseArea = nullptr;
    ResponseStatusBar* m_statusBar = nullptr;
    // Says that the response shown came from the history, and when it was sent.
    QLabel* m_historyLabel = nullptr;
    Subscription<HistoryResponses> m_historyResponses;
    QLabel* m_failureLabel = nullptr;
    QLabel* m_brokenLinesLabel = nullptr;
    QTabWidget* m_tabs = nullptr;
    ResponseScriptResults* m_scriptResults = nullptr;
    Subscription<ScriptSends> m_scriptSends;
    QStackedWidget* m_bodyStack = nullptr;
    QWidget* m_bodyBlank = nullptr;
    QWidget* m_bodyProgress = nullptr;
    QLabel* m_emptyBodyLabel = nullptr;
    ResponseCodeView* m_codeView = nullptr;
    QStackedWidget* m_headersStack = nullptr;
    QWidget* m_headersBlank = nullptr;
    QLabel* m_noHeadersLabel = nullptr;
    QTextBrowser* m_headersList = nullptr;
    bool m_appliedDark = false;

    ResponseActionsBar* m_actionsBar = nullptr;
    ResponseFindBar* m_findBar = nullptr;
    ResponseFilterBar* m_filterBar = nullptr;
    bool m_raw = false;
    SharedHttpResponse m_filtered;
    QString m_filterKey;
    QHash<QString, QString> m_filterExpressions;
};

} // namespace vantiro
