#pragma once

#include "auth/model/auth_setting.h"
#include "auth/model/oauth2_token.h"
#include "core/utils/variable_resolver.h"

#include <QFutureWatcher>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QUrl;

namespace vantiro {

struct OAuth2Result;
class SecretLineEdit;

// The token part of an OAuth 2.0 setting: "Get New Access Token", the kept token (masked, with a reveal) and its
// expiry, and what went wrong. Fetching runs off the UI thread; the authorization-code grant opens the system
// browser and waits for the loopback redirect, with a Cancel button, until its time-out. A new token is kept for
// the setting's owner (the request version, folder or collection), where a send finds it.
class OAuth2TokenArea final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OAuth2TokenArea)

public:
    // What the area needs from the place it sits in, asked for when a fetch starts.
    struct Sources {
        std::function<OAuth2Settings()> settings;
        std::function<VariableResolver::Variables()> variables;
        // The token's owner id; it may store the owner first. Empty: there is nowhere to keep a token.
        std::function<std::string()> owner;
        // Opens the authorization URL in the browser; QDesktopServices by default.
        std::function<bool(const QUrl&)> openUrl;
    };

    explicit OAuth2TokenArea(QWidget* parent = nullptr);
    // Cancels a running authorization; its late result is dropped.
    ~OAuth2TokenArea() override;

    void setSources(Sources sources);
    void setCodeFlowTimeout(std::chrono::milliseconds timeout) { m_codeFlowTimeout = timeout; }
    // Shows the token kept for this owner (none for an empty id).
    void showKeptToken(const std::string& ownerId);

    void fetchNewToken();
    void cancel();
    [[nodiscard]] bool isBusy() const { return m_job != nullptr; }
    [[nodiscard]] const std::optional<OAuth2Token>& token() const { return m_token; }

signals:
    // A fetch ended: a token was kept, or `error` says why not (empty when cancelled).
    void finished(bool ok);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Job;

    void finish(const OAuth2Result& result);
    void showToken();
    void showStatus(const QString& text, bool isError);
    void setBusy(bool busy);
    void applyTheme();

    Sources m_sources;
    std::chrono::milliseconds m_codeFlowTimeout;
    std::string m_ownerId;
    std::optional<OAuth2Token> m_token;
    std::shared_ptr<Job> m_job;
    QFutureWatcher<OAuth2Result>* m_watcher = nullptr;

    QPushButton* m_fetchButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QLabel* m_statusLabel = nullptr;
    SecretLineEdit* m_tokenField = nullptr;
    QLabel* m_expiryLabel = nullptr;
};

} // namespace vantiro
