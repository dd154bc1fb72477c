/*
 * Builds the settings block that limits how many history entries are kept per request and clears
 * the active workspace's history. The spin box starts with a fallback number, and a queued load
 * then replaces it with the stored preference. A change by the user saves the number, prunes the
 * log and bumps the history revision. Clearing goes through a confirmation dialog and bumps the
 * same revision, and both actions report failure in one shared label.
 */
#include "features/history/history_settings.h"

#include "core/di/app_context.h"
#include "core/i18n/history_texts.h"
#include "core/preferences/preference_keys.h"
#include "core/preferences/preferences.h"
#include "domain/repositories/request_log_repository.h"
#include "providers/active_workspace_id.h"
#include "providers/history_revision.h"
#include "providers/preferences_provider.h"
#include "providers/provider_scope.h"
#include "widgets/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vantiro {
namespace {

constexpr int kMostKept = 10000;

} // namespace

HistorySettings::HistorySettings(ProviderScope& scope, QWidget* parent) : QWidget(parent), m_scope(scope) {
    setObjectName(QStringLiteral("historySettings"));
    const HistoryTexts& texts = HistoryTexts::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);

    auto* keepRow = new QHBoxLayout();
    auto* keepLabel = new QLabel(texts.keepPerRequest, this);
    keepRow->addWidget(keepLabel, 1);
    m_keep = new QSpinBox(this);
    m_keep->setObjectName(QStringLiteral("historyKeepSpinBox"));
    m_keep->setRange(0, kMostKept);
    // Set before valueChanged is connected, so this first number neither overwrites the preference
    // nor prunes anything.
    m_keep->setValue(historyKeepPerRequest(nullptr));
    // Pruning runs when the user is done with the number, not at every step of the arrows.
    m_keep->setKeyboardTracking(false);
    keepLabel->setBuddy(m_keep);
    keepRow->addWidget(m_keep);
    column->addLayout(keepRow);
    auto* explanation = new QLabel(texts.keepExplanation, this);
    explanation->setWordWrap(true);
    explanation->setProperty("muted", true);
    column->addWidget(explanation);

    m_clear = new QPushButton(texts.clearWorkspace, this);
    m_clear->setObjectName(QStringLiteral("clearWorkspaceHistorySettingsButton"));
    auto* clearRow = new QHBoxLayout();
    clearRow->addWidget(m_clear);
    clearRow->addStretch(1);
    column->addLayout(clearRow);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("historySettingsErrorLabel"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);

    connect(m_keep, &QSpinBox::valueChanged, this, &HistorySettings::setKeepPerRequest);
    connect(m_clear, &QPushButton::clicked, this, &HistorySettings::askToClear);
    m_workspace = m_scope.watch(activeWorkspaceIdProvider);
    // Queued, so the preferences are read once control is back in the event loop; if the widget is
    // destroyed first, Qt drops the call.
    QMetaObject::invokeMethod(this, &HistorySettings::load, Qt::QueuedConnection);
}

void HistorySettings::load() {
    try {
        // Without the blocker, showing the stored number would count as a change and run
        // setKeepPerRequest, pruning the history just because the settings were opened.
        const QSignalBlocker quiet(m_keep);
        m_keep->setValue(historyKeepPerRequest(&preferencesProvider(m_scope)));
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void HistorySettings::setKeepPerRequest(int keep) {
    // When the spin box itself sends the number, both are equal already. A direct call with
    // another number moves the box silently, so the steps below do not run twice.
    if (m_keep->value() != keep) {
        const QSignalBlocker quiet(m_keep);
        m_keep->setValue(keep);
    }
    try {
        // The preference is written before pruning: if writing throws, no entries are deleted, but
        // if pruning throws, the new number is already stored.
        preferencesProvider(m_scope).setDouble(PreferenceKeys::kHistoryKeepPerRequest, keep);
        // What is kept already follows the new number at once, not only at each request's next send.
        AppContext::instance().requestLogRepository().pruneAll(keep);
        if (auto revision = m_scope.watch(historyRevisionProvider)) {
            revision->bump();
        }
        showError(QString());
    } catch (const std::exception& e) {
        showError(HistoryTexts::current().clearFailed.arg(QString::fromUtf8(e.what())));
    }
}

void HistorySettings::clearWorkspaceHistory() {
    try {
        // The workspace is read when the clearing runs, not when the widget was built, so it
        // follows a switch made in between. With no active workspace nothing is deleted.
        const std::optional<QString> workspace = m_workspace->state();
        if (!workspace) {
            return;
        }
        AppContext::instance().requestLogRepository().deleteByWorkspace(workspace->toStdString());
        // Bumped only after the deletion has returned, so whoever watches the revision does not
        // read the old entries again.
        if (auto revision = m_scope.watch(historyRevisionProvider)) {
            revision->bump();
        }
        showError(QString());
    } catch (const std::exception& e) {
        showError(HistoryTexts::current().clearFailed.arg(QString::fromUtf8(e.what())));
    }
}

void HistorySettings::askToClear() {
    const HistoryTexts& texts = HistoryTexts::current();
    ConfirmDialog confirm({texts.clearWorkspace, texts.clearWorkspaceQuestion, texts.cancel, texts.clearWorkspace},
                          this);
    // The handler has to be set before exec, which blocks until the dialog closes.
    confirm.setConfirmHandler([this] { clearWorkspaceHistory(); });
    confirm.exec();
}

// An empty text hides the label, which is how a successful action removes an earlier error; a
// hidden label takes no room in the column.
void HistorySettings::showError(const QString& error) {
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
}

} // namespace vantiro
