#include "features/environments/variables_panel.h"

#include "core/errors/unhandled_error_handler.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/variable_texts.h"
#include "domain/repositories/global_variable_repository.h"
#include "core/theme/app_theme.h"
#include "domain/repositories/environment_repository.h"
#include "features/environments/empty_state.h"
#include "features/environments/environment_dialogs.h"
#include "features/environments/panel_parts.h"
#include "features/environments/variable_list_model.h"
#include "features/environments/variable_list_view.h"
#include "providers/active_environment_variables.h"
#include "providers/provider_scope.h"
#include "providers/repository_providers.h"
#include "widgets/name_dialog.h"
#include "widgets/themed_icon.h"

#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace vantiro {

namespace {

constexpr int kHeaderPixelSize = 16;
constexpr int kStateIconSize = 48;
// What a global's value record names as its environment; environment ids are UUIDs, so never this.
const std::string kGlobalsEnvironment = "globals";

} // namespace

VariablesPanel::VariablesPanel(ProviderScope& scope, QString workspaceId, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_workspaceId(std::move(workspaceId)) {
    setObjectName(QStringLiteral("variablesPanel"));
    const AppLocalizations& texts = AppLocalizations::current();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("variablesHeaderLabel"));
    m_header->setTextFormat(Qt::PlainText);
    m_header->setContentsMargins(16, 12, 16, 12);
    PanelParts::setHeaderFont(m_header, kHeaderPixelSize);
    layout->addWidget(m_header);
    m_headerDivider = PanelParts::headerDivider(this);
    layout->addWidget(m_headerDivider);

    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);

    m_progressPage = PanelParts::progressPage(QStringLiteral("variablesProgressPage"),
                                              QStringLiteral("variablesProgressSpinner"), m_stack);
    m_stack->addWidget(m_progressPage);

    m_errorLabel = PanelParts::errorLabel(QStringLiteral("variablesErrorLabel"), m_stack);
    m_stack->addWidget(m_errorLabel);

    m_emptyState = new EmptyState(m_stack);
    m_emptyState->setObjectName(QStringLiteral("variablesEmptyState"));
    connect(m_emptyState, &EmptyState::buttonClicked, this, &VariablesPanel::openCreateVariableDialog);
    m_stack->addWidget(m_emptyState);

    m_listPage = new QWidget(m_stack);
    m_listPage->setObjectName(QStringLiteral("variablesListPage"));
    auto* listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(0, 8, 0, 0);
    listLayout->setSpacing(0);
    m_model = new VariableListModel(this);
    connect(m_model, &VariableListModel::textEdited, this, &VariablesPanel::onTextEdited);
    m_view = new VariableListView(m_model, m_listPage);
    connect(m_view, &VariableListView::deleteRequested, this, &VariablesPanel::deleteVariable);
    listLayout->addWidget(m_view, 1);
    m_newButton = PanelParts::newButton(texts.newVariable(), QStringLiteral("newVariableButton"), m_listPage);
    connect(m_newButton, &QPushButton::clicked, this, &VariablesPanel::openCreateVariableDialog);
    auto* buttonRow = new QVBoxLayout();
    buttonRow->setContentsMargins(16, 8, 16, 16);
    buttonRow->addWidget(m_newButton);
    listLayout->addLayout(buttonRow);
    m_stack->addWidget(m_listPage);

    applyTheme();
    m_environments = m_scope.watch(environmentListProvider(m_workspaceId), [this] { rebuild(); });
    m_activeEnvironment = m_scope.watch(activeEnvironmentProvider(m_workspaceId), [this] {
        onActiveEnvironmentChanged();
        rebuild();
    });
    m_variables = m_scope.watch(variableListProvider(m_workspaceId), [this] {
        if (m_variables && m_variables->state().hasData() && !m_variables->state().isLoading()) {
            m_writtenSinceLoad.clear();
        }
        rebuild();
        showFocusRequest();
    });
    m_globals = m_scope.watch(globalVariableListProvider(m_workspaceId), [this] { rebuild(); });
    m_focus = m_scope.watch(variableFocusProvider(m_workspaceId), [this] { showFocusRequest(); });
    rebuild();
    showFocusRequest();
}

VariablesPanel::~VariablesPanel() {
    // Nothing typed is lost when the tab closes or its contents are made afresh: every pending value is
    // written now, before the timers go, and requests sent afterwards see the new values.
    const QHash<QString, EnvironmentVariableValue> pending = std::exchange(m_pending, {});
    for (const EnvironmentVariableValue& value : pending) {
        writePending(value);
    }
    for (QTimer* timer : std::as_const(m_saveTimers)) {
        timer->stop();
    }
    if (!pending.isEmpty()) {
        m_scope.invalidate(activeEnvironmentVariablesProvider(m_workspaceId));
    }
}

QString VariablesPanel::headerText() const {
    return m_header->text();
}

void VariablesPanel::onActiveEnvironmentChanged() {
    const auto& state = m_activeEnvironment->state();
    if (!state.hasData() || !state.value()->has_value()) {
        return;
    }
    const std::string id = (*state.value())->id;
    // The variable list holds every environment's values, but edits saved here are newer than it for the
    // environment they were typed in. Only then is it reloaded (tens of thousands of values in a large workspace);
    // the values of every other environment are as the list has them.
    if (m_lastActiveEnvironmentId && *m_lastActiveEnvironmentId != id && m_writtenSinceLoad.contains(id)) {
        m_scope.invalidate(variableListProvider(m_workspaceId));
    }
    m_lastActiveEnvironmentId = id;
}

void VariablesPanel::showGlobals(bool shown) {
    if (shown == m_showsGlobals) {
        return;
    }
    m_showsGlobals = shown;
    // Rows of one table never stand for the other's records.
    m_model->setEntries({});
    rebuild();
    emit globalsShownChanged(shown);
}

void VariablesPanel::showFocusRequest() {
    const QString variableId = m_focus->state();
    if (variableId.isEmpty()) {
        return;
    }
    showGlobals(false);
    rebuild();
    if (m_model->rowFor(variableId) == nullptr) {
        return; // shown once the reloading list has it
    }
    m_focus->clear();
    m_view->openField(variableId);
}

void VariablesPanel::rebuildGlobals() {
    const AppLocalizations& texts = AppLocalizations::current();
    m_header->setText(VariableTexts::current().globalsHeader);
    const auto& globals = m_globals->state();
    if (globals.isLoading()) {
        m_stack->setCurrentWidget(m_progressPage);
        return;
    }
    if (globals.hasError()) {
        m_errorLabel->setText(texts.errorWithText(globals.errorText()));
        m_stack->setCurrentWidget(m_errorLabel);
        return;
    }
    if (globals.value()->empty()) {
        m_model->setEntries({});
        m_emptyState->show(QStringLiteral("code"), kStateIconSize, texts.noVariablesYet(), texts.newVariable());
        m_stack->setCurrentWidget(m_emptyState);
        return;
    }
    std::vector<VariableEntry> entries;
    for (const GlobalVariable& global : *globals.value()) {
        entries.push_back(VariableEntry{
            global.id, global.key,
            EnvironmentVariableValue{global.id, global.id, kGlobalsEnvironment, global.value, global.isSecret}});
    }
    m_model->setEntries(
        entries, [this](const VariableListModel::Row& previous, const std::optional<EnvironmentVariableValue>&) {
            return m_pending.contains(previous.variableId);
        });
    m_stack->setCurrentWidget(m_listPage);
}

void VariablesPanel::rebuild() {
    if (m_showsGlobals) {
        rebuildGlobals();
        return;
    }
    const AppLocalizations& texts = AppLocalizations::current();
    const auto& environments = m_environments->state();
    const auto& active = m_activeEnvironment->state();
    const auto& variables = m_variables->state();

    // The header keeps the last known active environment while it reloads.
    std::optional<QString> activeName;
    if (active.value() && active.value()->has_value()) {
        activeName = QString::fromStdString((*active.value())->name);
    }
    m_header->setText(texts.variablesHeader(activeName));

    if (environments.isLoading() || active.isLoading() || variables.isLoading()) {
        // A reload under a shown list (an import, a script setting a variable, another tab's edit) keeps the rows
        // and the field being typed into until the new list arrives: swapping in the progress page would take the
        // focus from that field and close it mid-word.
        if (m_stack->currentWidget() != m_listPage) {
            m_stack->setCurrentWidget(m_progressPage);
        }
        return;
    }
    if (environments.hasError() || active.hasError() || variables.hasError()) {
        // The first failure, in the order environments, active environment, variables.
        const QString errorText = environments.hasError() ? environments.errorText()
                                  : active.hasError()     ? active.errorText()
                                                          : variables.errorText();
        m_errorLabel->setText(texts.errorWithText(errorText));
        m_stack->setCurrentWidget(m_errorLabel);
        return;
    }
    if (environments.value()->empty()) {
        m_emptyState->show(QStringLiteral("environment"), kStateIconSize, texts.createEnvironmentFirst());
        m_stack->setCurrentWidget(m_emptyState);
        return;
    }
    if (!active.value()->has_value()) {
        m_emptyState->show(QStringLiteral("touch"), kStateIconSize, texts.selectEnvironmentToViewVariables());
        m_stack->setCurrentWidget(m_emptyState);
        return;
    }
    if (variables.value()->empty()) {
        m_model->setEntries({});
        m_emptyState->show(QStringLiteral("code"), kStateIconSize, texts.noVariablesYet(), texts.newVariable());
        m_stack->setCurrentWidget(m_emptyState);
        return;
    }
    rebuildRows(*variables.value(), (*active.value())->id);
    m_stack->setCurrentWidget(m_listPage);
}

void VariablesPanel::rebuildRows(const std::vector<EnvironmentVariable>& variables, const std::string& environmentId) {
    std::vector<VariableEntry> entries;
    entries.reserve(variables.size());
    for (const EnvironmentVariable& variable : variables) {
        VariableEntry entry{variable.id, variable.key, std::nullopt};
        for (const EnvironmentVariableValue& value : variable.values) {
            if (value.environmentId == environmentId) {
                entry.value = value;
                break;
            }
        }
        if (!entry.value) {
            // A record the first keystroke created and whose save is still due is not in a list loaded before it:
            // the row keeps it, so the next keystrokes update that record instead of creating another.
            const auto pending = m_pending.constFind(QString::fromStdString(variable.id));
            if (pending != m_pending.constEnd() && pending->environmentId == environmentId) {
                EnvironmentVariableValue stored = *pending;
                stored.value = {};
                entry.value = std::move(stored);
            }
        }
        entries.push_back(std::move(entry));
    }
    // A field whose edit is still waiting to be written keeps what was typed: the older stored text the list
    // brings back would otherwise replace it on screen until the next keystroke.
    m_model->setEntries(
        entries, [this](const VariableListModel::Row& previous, const std::optional<EnvironmentVariableValue>& value) {
            const auto it = m_pending.constFind(previous.variableId);
            // A record created by typing is not in a list loaded before its save.
            return it != m_pending.constEnd() && (!value || it->id == value->id);
        });
}

void VariablesPanel::onTextEdited(const QString& variableId, const QString& text) {
    const VariableListModel::Row* row = m_model->rowFor(variableId);
    if (row == nullptr) {
        return;
    }
    if (!row->value) {
        // A variable added while another environment was active, or imported without a value here, has no record
        // to update: the first keystroke creates it, so nothing typed is dropped.
        const auto& active = m_activeEnvironment->state();
        if (!active.hasData() || !active.value()->has_value()) {
            return;
        }
        m_model->setValueRecord(variableId,
                                EnvironmentVariableValue::create(variableId.toStdString(), (*active.value())->id));
        row = m_model->rowFor(variableId);
    }
    EnvironmentVariableValue edited = *row->value;
    edited.value = text.toStdString();
    m_pending.insert(variableId, edited);

    QTimer*& timer = m_saveTimers[variableId];
    if (timer == nullptr) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(kSaveDelayMs);
        connect(timer, &QTimer::timeout, this, [this, variableId] { saveDue(variableId); });
    }
    timer->start();
}

void VariablesPanel::saveDue(const QString& variableId) {
    const auto it = m_pending.find(variableId);
    if (it == m_pending.end()) {
        return;
    }
    const EnvironmentVariableValue value = it.value();
    m_pending.erase(it);
    writePending(value);
    if (value.environmentId == kGlobalsEnvironment) {
        // The fields keep what was typed; the list reloads so every request's placeholders see the new value.
        m_scope.invalidate(globalVariableListProvider(m_workspaceId));
        return;
    }
    // Only the variable map is reloaded, so the next send uses the new text; the lists stay as they are and the
    // field keeps showing what was typed.
    m_scope.invalidate(activeEnvironmentVariablesProvider(m_workspaceId));
}

void VariablesPanel::writePending(const EnvironmentVariableValue& value) {
    try {
        if (value.environmentId == kGlobalsEnvironment) {
            std::vector<GlobalVariable> stored =
                globalVariableRepositoryProvider().getByWorkspaceId(m_workspaceId.toStdString());
            for (GlobalVariable& global : stored) {
                if (global.id == value.variableId) {
                    global.value = value.value;
                    globalVariableRepositoryProvider().save(global);
                }
            }
            return;
        }
        // Upserted: a record created by the first keystroke is not stored yet.
        environmentRepositoryProvider().upsertVariableValue(value);
        m_writtenSinceLoad.insert(value.environmentId);
    } catch (...) {
        // Automatic saves are not retried; the field keeps the typed text. Leave a trace for the developer.
        qWarning().noquote() << QStringLiteral("Saving a variable value failed:")
                             << UnhandledErrorHandler::message(std::current_exception());
    }
}

void VariablesPanel::deleteVariable(const QString& variableId) {
    // A value still waiting for its save would be written back for a variable that is gone.
    m_pending.remove(variableId);
    if (QTimer* timer = m_saveTimers.value(variableId)) {
        timer->stop();
    }
    try {
        if (m_showsGlobals) {
            m_globals->deleteVariable(variableId);
        } else {
            m_variables->deleteVariable(variableId);
        }
    } catch (...) {
        UnhandledErrorHandler::report(std::current_exception());
    }
}

void VariablesPanel::openCreateVariableDialog() {
    NameDialog* dialog = EnvironmentDialogs::createVariable(this);
    connect(dialog, &NameDialog::nameConfirmed, this, [this](const QString& key) {
        // Started once the dialog has closed; a key the variable rules reject fails then, reaching the
        // application's error handler with nothing stored.
        QMetaObject::invokeMethod(
            this,
            [this, key] {
                try {
                    if (m_showsGlobals) {
                        m_globals->createVariable(key);
                    } else {
                        m_variables->createVariable(m_workspaceId, key);
                    }
                } catch (...) {
                    UnhandledErrorHandler::report(std::current_exception());
                }
            },
            Qt::QueuedConnection);
    });
    dialog->open();
}

void VariablesPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        applyTheme();
    }
}

void VariablesPanel::applyTheme() {
    const ColorScheme& colors = AppTheme::current().colors();
    QPalette own = palette();
    own.setColor(QPalette::Window, colors.surface);
    setPalette(own);
    setAutoFillBackground(true);
    PanelParts::setColor(m_header, QPalette::WindowText, colors.onSurface);
    PanelParts::setColor(m_headerDivider, QPalette::Window, colors.divider);
    m_newButton->setIcon(ThemedIcon::icon(QStringLiteral("plus"), colors.primary, 18));
    PanelParts::setColor(m_errorLabel, QPalette::WindowText, colors.error);
    m_view->viewport()->update();
}

} // namespace vantiro
