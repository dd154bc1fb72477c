#pragma once

#include "auth/model/auth_setting.h"
#include "core/utils/variable_resolver.h"
#include "domain/entities/body_type.h"
#include "features/request_editor/curl_request.h"
#include "features/request_editor/owner_script_texts.h"
#include "domain/entities/http_method.h"
#include "providers/active_environment_variables.h"
#include "providers/http_execution.h"
#include "providers/script_sends.h"
#include "providers/subscription.h"
#include "providers/workspace_tabs.h"
#include "widgets/header_table.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <optional>
#include <memory>

class QLabel;
class QLineEdit;
class QShortcut;
class QToolButton;
class QVBoxLayout;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace vantiro {

struct RequestVersion;
class AuthEditor;
class BodyEditor;
class CurlPasteController;
class MethodSelector;
class ProviderScope;
class ScriptsTab;
class TestsTab;
class HistoryTab;
struct RequestLogEdit;
class PlaceholderContext;
class UrlPreview;

// The content of a request tab: loads the request's current version and its headers, lets the user edit method,
// URL, query parameters, headers and body, stores every edit half a second after the last one (and at once when
// the editor goes away), and sends the request as it stands, keeping the response in the tab.
class RequestEditorScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequestEditorScreen)

public:
    static constexpr int kSaveDelayMs = 500;

    RequestEditorScreen(ProviderScope& scope, QString workspaceId, QString requestId, QWidget* parent = nullptr);
    // Stores edits that are still waiting for their quiet period.
    ~RequestEditorScreen() override;

    [[nodiscard]] const QString& requestId() const { return m_requestId; }
    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] bool hasPendingChanges() const { return m_dirty; }
    [[nodiscard]] bool loadFailed() const { return m_loadFailed; }
    [[nodiscard]] HttpMethod method() const { return m_method; }
    [[nodiscard]] const QString& url() const { return m_url; }
    [[nodiscard]] const HeaderRows& queryRows() const { return m_queryRows; }
    [[nodiscard]] const HeaderRows& headerRows() const { return m_headerRows; }
    [[nodiscard]] const QString& bodyText() const { return m_bodyText; }
    [[nodiscard]] BodyType bodyType() const { return m_bodyType; }
    [[nodiscard]] const QString& preRequestScript() const { return m_scripts.preRequest; }
    [[nodiscard]] const QString& postResponseScript() const { return m_scripts.postResponse; }
    [[nodiscard]] const QString& testsScript() const { return m_scripts.tests; }
    [[nodiscard]] const AuthSetting& auth() const { return m_auth; }

    // Cancels the pending save and stores the edits now, if there are any. The page host calls it when the tab
    // closes; it is also what the destructor and the application's quit do.
    void savePendingChanges();
    // Sends the request as it stands, saved or not, with the active environment's variables.
    void send();

    // Everyday tools: what the fields hold, filling them at once (a pasted curl command, its undo), cancelling
    // this editor's running send, and the URL field's focus. Ctrl+Enter sends, Ctrl+L goes to the URL and Escape
    // cancels while a send runs; the Send button becomes Cancel meanwhile.
    [[nodiscard]] RequestFields fields() const;
    void applyFields(const RequestFields& fields);
    [[nodiscard]] bool isSending() const { return m_sendCancelFlag != nullptr; }
    void cancelSend();
    void focusUrl();
    [[nodiscard]] CurlPasteController* curlPaste() const { return m_curlPaste; }
    // What the editor's placeholders resolve to.
    [[nodiscard]] PlaceholderContext* placeholders() const { return m_placeholders; }

signals:
    void sendingChanged(bool sending);

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildEditor();
    void applyTheme();
    void load();
    void showLoaded();

    void scheduleSave();
    void save();

    void onUrlEdited(const QString& text);
    void onBodyEdited();
    void onMethodChosen(HttpMethod method);
    void onQueryRowsChanged(HeaderRows rows);
    void onHeaderRowsChanged(HeaderRows rows);
    // Scripts and tests: their own tabs, loaded, stored and sent with the rest.
    void buildScriptTabs();
    void buildHistoryTab();
    void restoreFromHistory(const RequestLogEdit& request);
    void loadScripts();
    void saveScripts();
    // Authentication: its own tab, loaded and stored with the version.
    void buildAuthTab();
    void loadAuth(const RequestVersion* version);
    void showAuthContext();
    [[nodiscard]] std::string authTokenOwner();
    [[nodiscard]] VariableResolver::Variables currentVariables() const;
    void buildTools(QWidget* page, QVBoxLayout* column);
    void setSending(std::shared_ptr<std::atomic<bool>> flag);
    void showSendButton();

    ProviderScope& m_scope;
    QString m_workspaceId;
    QString m_requestId;

    Subscription<ActiveEnvironmentVariables> m_variables;
    Subscription<HttpExecution> m_execution;
    Subscription<WorkspaceTabs> m_tabs;
    Subscription<ScriptSends> m_scriptSends;

    bool m_loading = true;
    HttpMethod m_method = HttpMethod::get;
    QString m_url;
    HeaderRows m_queryRows;
    HeaderRows m_headerRows;
    QString m_bodyText;
    BodyType m_bodyType = BodyType::none;
    // The stored body kind when this version does not know it.
    std::optional<QString> m_unknownBodyType;
    bool m_followRedirects = false;
    bool m_dirty = false;
    // Set when the request could not be read: the editor then shows defaults, and writing those over the
    // stored version would destroy it, so nothing is saved.
    bool m_loadFailed = false;
    // Set once a save finds the request deleted; the pending edit is dropped and nothing is stored again.
    bool m_requestGone = false;
    QTimer m_saveTimer;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_editorPage = nullptr;
    MethodSelector* m_methodSelector = nullptr;
    QLineEdit* m_urlField = nullptr;
    QPushButton* m_sendButton = nullptr;
    QTabWidget* m_sections = nullptr;
    HeaderTable* m_paramsTable = nullptr;
    HeaderTable* m_headersTable = nullptr;
    QWidget* m_bodyPage = nullptr;
    BodyEditor* m_body = nullptr;

    OwnerScriptTexts m_scripts;
    bool m_scriptsDirty = false;
    ScriptsTab* m_scriptsTab = nullptr;
    TestsTab* m_testsTab = nullptr;
    HistoryTab* m_historyTab = nullptr;
    AuthSetting m_auth;
    AuthEditor* m_authEditor = nullptr;
    CurlPasteController* m_curlPaste = nullptr;
    PlaceholderContext* m_placeholders = nullptr;
    UrlPreview* m_urlPreview = nullptr;
    QToolButton* m_moreButton = nullptr;
    QShortcut* m_cancelShortcut = nullptr;
    // Set while this editor's send runs; the flag the service watches.
    std::shared_ptr<std::atomic<bool>> m_sendCancelFlag;
};

} // namespace vantiro
