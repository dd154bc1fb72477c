/*
 * Fetches an OAuth 2.0 access token on a worker thread and shows it with its expiry and any error.
 * fetchNewToken() resolves the settings, asks for the owner and starts a Job, which m_watcher
 * reports back to finish() on the UI thread. There the token is stored under the job's owner and
 * shown. m_job is the busy state: it is set only once a fetch can really start, and is cleared by
 * finish() or cancel() before they emit finished(). The widgets and m_token are touched on the UI
 * thread only; the worker works on the shared job and on copies.
 */
#include "features/request_editor/oauth2_token_area.h"

#include "auth/oauth2/authorization_code_flow.h"
#include "auth/oauth2/oauth2_client.h"
#include "auth/oauth2/oauth2_token_manager.h"
#include "core/di/app_context.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/auth_texts.h"
#include "core/theme/app_theme.h"
#include "data/repositories/sqlite_auth_settings_repository.h"
#include "widgets/secret_line_edit.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace vantiro {

// One fetch: the client and, for the code grant, the flow whose listener the worker waits on. Shared with the
// worker, so a widget closed meanwhile leaves it a valid object to finish with.
struct OAuth2TokenArea::Job {
    explicit Job(HttpService& http) : client(http) {}

    // Declared before the flow that is built on it, so it is destroyed after the flow.
    OAuth2Client client;
    // Null for grants other than the authorization code; cancel() and the destructor check it.
    std::unique_ptr<AuthorizationCodeFlow> flow;
    // Taken when the fetch starts, so the token is saved for that owner even if showKeptToken()
    // has switched the area to another one meanwhile.
    std::string ownerId;
    std::atomic<bool> cancelled = false;
};

namespace {

// A repository made anew for each use over the application's database manager, so the area holds
// no database object of its own.
SqliteAuthSettingsRepository tokenStore() {
    return SqliteAuthSettingsRepository(AppContext::instance().databaseManager());
}

} // namespace

OAuth2TokenArea::OAuth2TokenArea(QWidget* parent)
    : QWidget(parent), m_codeFlowTimeout(AuthorizationCodeFlow::kDefaultTimeout) {
    setObjectName(QStringLiteral("oauth2TokenArea"));
    const AuthTexts& texts = AuthTexts::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* title = new QLabel(texts.accessToken, this);
    title->setObjectName(QStringLiteral("oauth2TokenTitleLabel"));
    title->setProperty("authRole", QStringLiteral("section"));
    column->addWidget(title);

    auto* tokenRow = new QHBoxLayout();
    tokenRow->setSpacing(8);
    m_tokenField = new SecretLineEdit(this);
    m_tokenField->setObjectName(QStringLiteral("oauth2AccessTokenLineEdit"));
    m_tokenField->setReadOnly(true);
    m_tokenField->setPlaceholderText(texts.noTokenYet);
    tokenRow->addWidget(m_tokenField, 1);
    m_clearButton = new QPushButton(texts.clearToken, this);
    m_clearButton->setObjectName(QStringLiteral("clearTokenButton"));
    m_clearButton->setProperty("kind", QStringLiteral("text"));
    // Without this, Enter in a surrounding dialog could press the button, as push buttons in
    // dialogs are auto-default.
    m_clearButton->setAutoDefault(false);
    connect(m_clearButton, &QPushButton::clicked, this, [this] {
        if (m_ownerId.empty()) {
            return;
        }
        try {
            // The store goes first: if it throws, the token stays on screen, matching what is
            // still stored.
            tokenStore().removeToken(m_ownerId);
            m_token.reset();
            showToken();
            showStatus(QString(), false);
        } catch (const std::exception& e) {
            showStatus(AuthTexts::current().saveFirst.arg(QString::fromUtf8(e.what())), true);
        }
    });
    tokenRow->addWidget(m_clearButton);
    column->addLayout(tokenRow);

    m_expiryLabel = new QLabel(this);
    m_expiryLabel->setObjectName(QStringLiteral("oauth2TokenExpiryLabel"));
    m_expiryLabel->setProperty("authRole", QStringLiteral("muted"));
    m_expiryLabel->setWordWrap(true);
    column->addWidget(m_expiryLabel);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    m_fetchButton = new QPushButton(texts.getNewAccessToken, this);
    m_fetchButton->setObjectName(QStringLiteral("getNewAccessTokenButton"));
    m_fetchButton->setProperty("kind", QStringLiteral("tonal"));
    m_fetchButton->setAutoDefault(false);
    m_fetchButton->setCursor(Qt::PointingHandCursor);
    connect(m_fetchButton, &QPushButton::clicked, this, &OAuth2TokenArea::fetchNewToken);
    buttons->addWidget(m_fetchButton);
    m_cancelButton = new QPushButton(AppLocalizations::current().cancel(), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelTokenButton"));
    m_cancelButton->setAutoDefault(false);
    m_cancelButton->hide();
    connect(m_cancelButton, &QPushButton::clicked, this, &OAuth2TokenArea::cancel);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // The server's own words (error and error_description) go here as they came, selectable for a bug report.
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("oauth2TokenStatusLabel"));
    m_statusLabel->setWordWrap(true);
    // Plain text, so markup in a server's message appears as written instead of being rendered.
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statusLabel->hide();
    column->addWidget(m_statusLabel);

    m_watcher = new QFutureWatcher<OAuth2Result>(this);
    // Connected once for all fetches, since later ones only give the same watcher a new future. By
    // the time it reports, result() has the answer and does not block.
    connect(m_watcher, &QFutureWatcher<OAuth2Result>::finished, this, [this] { finish(m_watcher->result()); });
    showToken();
    applyTheme();
}

OAuth2TokenArea::~OAuth2TokenArea() {
    // The watcher goes with this widget, so the result is never delivered; the listener is closed now rather
    // than at its time-out, and the worker finishes on its own.
    if (m_job) {
        m_job->cancelled = true;
        if (m_job->flow) {
            m_job->flow->cancel();
        }
    }
}

// Takes effect at the next fetch; a running one already holds its resolved settings and owner.
void OAuth2TokenArea::setSources(Sources sources) {
    m_sources = std::move(sources);
}

void OAuth2TokenArea::showKeptToken(const std::string& ownerId) {
    m_ownerId = ownerId;
    // Cleared before reading, so a failed read or an empty id cannot leave the previous owner's
    // token on screen.
    m_token.reset();
    if (!ownerId.empty()) {
        try {
            m_token = tokenStore().token(ownerId);
        } catch (const std::exception&) {
            // An unreadable token reads as none; getting a new one replaces it.
        }
    }
    showToken();
}

void OAuth2TokenArea::fetchNewToken() {
    // One fetch at a time, and none without a settings source. The other sources are optional and
    // have fallbacks below.
    if (m_job || !m_sources.settings) {
        return;
    }
    const AuthTexts& texts = AuthTexts::current();
    OAuth2Settings resolved;
    const VariableResolver::Variables variables =
        m_sources.variables ? m_sources.variables() : VariableResolver::Variables{};
    // Resolving comes before asking for the owner, because that call may store the owner: settings
    // that do not resolve fail here with nothing stored.
    if (const std::optional<std::string> failure =
            OAuth2TokenManager::resolve(m_sources.settings(), variables, resolved)) {
        showStatus(QString::fromStdString(*failure), true);
        return;
    }
    std::string owner;
    try {
        owner = m_sources.owner ? m_sources.owner() : std::string();
    } catch (const std::exception& e) {
        showStatus(texts.saveFirst.arg(QString::fromUtf8(e.what())), true);
        return;
    }
    // Local until nothing more can fail. An early return below drops it and leaves the area idle,
    // with the button still enabled.
    auto job = std::make_shared<Job>(AppContext::instance().httpService());
    job->ownerId = owner;

    if (resolved.grant == OAuth2Grant::authorizationCode) {
        job->flow = std::make_unique<AuthorizationCodeFlow>(job->client, resolved);
        // The flow is started before its address is read and the browser opened, so a failure to
        // start is reported without sending the user to a login page.
        if (const std::optional<std::string> failure = job->flow->start()) {
            showStatus(QString::fromStdString(*failure), true);
            return;
        }
        const QUrl url(QString::fromStdString(job->flow->authorizationUrl()));
        const auto open = m_sources.openUrl ? m_sources.openUrl
                                            : std::function<bool(const QUrl&)>(&QDesktopServices::openUrl);
        m_job = job;
        setBusy(true);
        // Whole minutes, rounded down, for the message only: 150 s reads as 2, and 30 s gives 0,
        // which is raised to 1.
        const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(m_codeFlowTimeout).count();
        if (open(url)) {
            showStatus(texts.waitingForBrowser.arg(std::max<qint64>(1, minutes)), false);
        } else {
            // Still waiting: the user can open the address by hand and the redirect arrives all the same.
            showStatus(texts.browserFailed.arg(url.toString()), true);
        }
        // Copied on the UI thread, so the worker does not read a member of a widget that may be
        // gone by then.
        const std::chrono::milliseconds timeout = m_codeFlowTimeout;
        // The worker blocks here while it waits. Its own reference to the job keeps the client and
        // the flow alive even after cancel() or the destructor lets go.
        m_watcher->setFuture(QtConcurrent::run([job, timeout] { return job->flow->finish(timeout); }));
        return;
    }
    m_job = job;
    setBusy(true);
    showStatus(texts.fetchingToken, false);
    // The settings are captured by value and the manager lives on the worker's stack; only the
    // client comes from the shared job.
    m_watcher->setFuture(QtConcurrent::run([job, resolved] {
        OAuth2TokenManager manager(job->client);
        return manager.fetchNew(resolved);
    }));
}

// Does not wait for the worker: the area is idle at once and a new fetch may start, whose future
// then replaces the old one in the watcher.
void OAuth2TokenArea::cancel() {
    if (!m_job) {
        return;
    }
    m_job->cancelled = true;
    if (m_job->flow) {
        m_job->flow->cancel();
    }
    // A token request already on the wire cannot be called back; its answer is dropped when it comes.
    m_job.reset();
    setBusy(false);
    showStatus(AuthTexts::current().cancelled, false);
    emit finished(false);
}

void OAuth2TokenArea::finish(const OAuth2Result& result) {
    // A watcher reports the future it watches now; a cancelled job's late answer has no job to go with.
    if (!m_job || m_job->cancelled) {
        return;
    }
    // Copied out first, since the reset may destroy the job. Clearing it before the signal lets a
    // slot on finished() start another fetch.
    const std::string owner = m_job->ownerId;
    m_job.reset();
    setBusy(false);
    if (!result.ok()) {
        showStatus(QString::fromStdString(result.error), true);
        emit finished(false);
        return;
    }
    m_token = result.token;
    m_ownerId = owner;
    // Removes the waiting message before the save, so a save error set below stays visible.
    showStatus(QString(), false);
    // With no owner the token is shown but not stored. If the save throws, the token also stays on
    // screen, with the reason in the status line.
    if (!owner.empty()) {
        try {
            tokenStore().saveToken(owner, *result.token);
        } catch (const std::exception& e) {
            showStatus(AuthTexts::current().saveFirst.arg(QString::fromUtf8(e.what())), true);
        }
    }
    showToken();
    emit finished(true);
}

void OAuth2TokenArea::showToken() {
    const AuthTexts& texts = AuthTexts::current();
    m_tokenField->setText(m_token ? QString::fromStdString(m_token->accessToken) : QString());
    // setText() leaves the cursor at the end, which would scroll a long token to its tail; this
    // shows its beginning.
    m_tokenField->setCursorPosition(0);
    m_clearButton->setVisible(m_token.has_value());
    if (!m_token) {
        m_expiryLabel->hide();
        return;
    }
    QString text;
    if (m_token->expiresAt) {
        // The expiry is stored as seconds since the epoch and shown in local time, formatted for
        // the application's language rather than the system's.
        const QDateTime at = QDateTime::fromSecsSinceEpoch(*m_token->expiresAt).toLocalTime();
        const QString when = QLocale(AppLocalizations::current().languageCode()).toString(at, QLocale::ShortFormat);
        // The expiry moment itself counts as expired: a token ending at 12:00:00 reads as expired
        // from 12:00:00 on.
        const bool expired = at <= QDateTime::currentDateTime();
        text = (expired ? texts.expiredAt : texts.expiresAt).arg(when);
    } else {
        text = texts.noExpiry;
    }
    // An empty refresh token counts as none.
    if (m_token->refreshToken && !m_token->refreshToken->empty()) {
        text += QStringLiteral(" ") + texts.refreshTokenKept;
    }
    m_expiryLabel->setText(text);
    m_expiryLabel->show();
}

// Empty text hides the label, which is how callers clear the status.
void OAuth2TokenArea::showStatus(const QString& text, bool isError) {
    m_statusLabel->setText(text);
    m_statusLabel->setProperty("authRole", isError ? QStringLiteral("error") : QStringLiteral("muted"));
    m_statusLabel->setVisible(!text.isEmpty());
    // The role picks the colour from the sheet; a changed property needs the label polished anew.
    m_statusLabel->style()->unpolish(m_statusLabel);
    m_statusLabel->style()->polish(m_statusLabel);
}

void OAuth2TokenArea::setBusy(bool busy) {
    m_fetchButton->setEnabled(!busy);
    m_cancelButton->setVisible(busy);
}

void OAuth2TokenArea::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Applying the sheet below raises StyleChange again. The comparison in applyTheme() ends that
    // loop, so it must stay.
    if (event->type() == QEvent::StyleChange) {
        applyTheme();
    }
}

void OAuth2TokenArea::applyTheme() {
    const ColorScheme& colors = AppTheme::current().colors();
    // The selectors match the authRole property set on the labels. A role without a rule here gets
    // no colour of its own.
    const QString sheet =
        QStringLiteral("QLabel[authRole=\"muted\"] { color: %1; }"
                       "QLabel[authRole=\"error\"] { color: %2; }"
                       "QLabel[authRole=\"section\"] { color: %3; font-weight: 600; }")
            .arg(AppTheme::css(colors.onSurfaceVariant), AppTheme::css(colors.error), AppTheme::css(colors.onSurface));
    if (styleSheet() != sheet) {
        setStyleSheet(sheet);
    }
}

} // namespace vantiro
