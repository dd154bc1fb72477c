/*
 * Tells what the placeholders of a request stand for and helps to define those that are missing.
 * Lookups, hover texts, previews and completions read one watched variable catalog, and changed()
 * is emitted when a newly loaded one arrives. Adding a variable bypasses the catalog: it writes to
 * the environment repository, invalidates the providers that list variables, asks for the focus on
 * the variable and opens the environments tab.
 */
#include "widgets/placeholder_context.h"

#include "core/i18n/app_localizations.h"
#include "core/i18n/variable_texts.h"
#include "core/theme/app_theme.h"
#include "domain/repositories/environment_repository.h"
#include "providers/active_environment.h"
#include "providers/active_environment_variables.h"
#include "providers/environment_list.h"
#include "providers/provider_scope.h"
#include "providers/repository_providers.h"
#include "providers/variable_list.h"
#include "providers/workspace_tabs.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QToolTip>

#include <algorithm>
#include <stdexcept>

namespace vantiro {

// The key is a workspace id, as the constructor below passes it; the factory itself needs neither
// the key nor the scope.
const Family<VariableFocus> variableFocusProvider{
    [](ProviderScope&, const QString&) { return std::make_unique<VariableFocus>(); }};

PlaceholderContext::PlaceholderContext(ProviderScope& scope, QString workspaceId, QString requestId, QObject* parent)
    : QObject(parent), m_scope(scope), m_workspaceId(std::move(workspaceId)) {
    m_catalog = scope.watch(placeholderCatalogProvider(m_workspaceId, requestId), [this] {
        // A reload keeps showing the previous catalog; only a new one changes what fields show.
        if (!m_catalog->state().showsLoading()) {
            emit changed();
        }
    });
    // Held here so a request outlives this editor's tab switch until the environment editor shows it.
    m_focus = scope.watch(variableFocusProvider(m_workspaceId));
    m_tabs = scope.watch(workspaceTabsProvider);
}

PlaceholderContext::~PlaceholderContext() = default;

const VariableCatalog& PlaceholderContext::catalog() const {
    // Stands in until there is a catalog to show, so callers can look up names without a null
    // check and simply find nothing.
    static const VariableCatalog kEmpty;
    const VariableCatalog* shown = m_catalog->state().shownValue();
    return shown != nullptr ? *shown : kEmpty;
}

std::optional<VariableInfo> PlaceholderContext::find(const QString& name) const {
    return catalog().find(name.toStdString());
}

QString PlaceholderContext::originText(const VariableInfo& info) {
    const VariableTexts& texts = VariableTexts::current();
    switch (info.origin) {
    case VariableOrigin::runtime:
        return texts.fromRuntime;
    case VariableOrigin::environment:
        return texts.fromEnvironment.arg(QString::fromStdString(info.environmentName));
    case VariableOrigin::collection:
        return texts.fromCollection;
    case VariableOrigin::global:
        return texts.fromGlobals;
    case VariableOrigin::dynamic:
        // Leaves the switch for the return below, which also serves a value that matches none of
        // the cases.
        break;
    }
    return texts.fromDynamic;
}

// Builds three lines. A known name gives the placeholder, its value and its origin; an unknown one
// gives the placeholder, a note that it is not defined and a hint that depends on whether an
// environment is active.
QString PlaceholderContext::hoverText(const QString& name) const {
    const VariableTexts& texts = VariableTexts::current();
    const QString title = QStringLiteral("{{") % name % QStringLiteral("}}");
    const std::optional<VariableInfo> info = find(name);
    if (!info) {
        const std::optional<QString> environment = activeEnvironmentName();
        return title % u'\n' % texts.notDefined % u'\n' %
               (environment ? texts.addToEnvironment.arg(*environment) : texts.noActiveEnvironment.arg(name));
    }
    QString value;
    if (info->origin == VariableOrigin::dynamic) {
        value = texts.dynamicValue;
    } else {
        value = QString::fromStdString(VariableCatalog::shownValue(*info));
        // An empty value gets a text of its own, as the middle line would otherwise be blank.
        if (value.isEmpty()) {
            value = texts.emptyValue;
        }
    }
    return title % u'\n' % value % u'\n' % originText(*info);
}

QString PlaceholderContext::preview(const QString& text) const {
    return QString::fromStdString(catalog().preview(text.toStdString()));
}

std::optional<QString> PlaceholderContext::activeEnvironmentName() const {
    if (const auto& name = catalog().environmentName()) {
        return QString::fromStdString(*name);
    }
    return std::nullopt;
}

// Returns an empty text on success and a message for the user otherwise. A key the workspace
// already has gets a value entry for the active environment; a new key is saved as a workspace
// variable.
QString PlaceholderContext::addToActiveEnvironment(const QString& name) {
    EnvironmentRepository& repository = environmentRepositoryProvider();
    const std::string workspace = m_workspaceId.toStdString();
    // Asks the repository instead of the catalog, which may still show the previous state during a
    // reload.
    const std::optional<Environment> active = repository.getActiveByWorkspaceId(workspace);
    if (!active) {
        return VariableTexts::current().noActiveEnvironment.arg(name);
    }
    const std::string key = name.toStdString();
    std::vector<EnvironmentVariable> variables = repository.getVariablesByWorkspaceId(workspace);
    const auto existing = std::find_if(variables.begin(), variables.end(),
                                       [&key](const EnvironmentVariable& variable) { return variable.key == key; });
    std::string variableId;
    try {
        if (existing != variables.end()) {
            // The workspace has the variable, but the active environment has no value for it.
            variableId = existing->id;
            repository.upsertVariableValue(EnvironmentVariableValue::create(variableId, active->id));
        } else {
            EnvironmentVariable created = EnvironmentVariable::create(workspace, key);
            // With three variables stored, the new one gets 3, which sorts it last as long as the
            // stored orders are below their count.
            created.sortOrder = static_cast<int>(variables.size());
            repository.saveVariable(created);
            variableId = created.id;
        }
    } catch (const std::invalid_argument& error) {
        // Returning here skips the refresh, the focus request and the tab switch below.
        return QString::fromStdString(error.what());
    }
    // The repository was changed directly, so lists loaded earlier would lack the change.
    // Invalidating them and requesting the focus both come before the tab opens, so the editor
    // finds them ready.
    m_scope.invalidate(variableListProvider(m_workspaceId));
    m_scope.invalidate(activeEnvironmentVariablesProvider(m_workspaceId));
    m_focus->request(QString::fromStdString(variableId));
    m_tabs->openEnvironmentsTab(m_workspaceId, AppLocalizations::current().environments());
    return {};
}

// Returns while the menu is still open, since popup() does not wait. The menu deletes itself when
// closed, so callers must not hold on to the plain pointer beyond that.
QMenu* PlaceholderContext::openAddMenu(const QString& name, QWidget* parent, const QPoint& globalPosition) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("placeholderMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const VariableTexts& texts = VariableTexts::current();
    if (const std::optional<QString> environment = activeEnvironmentName()) {
        QAction* add = menu->addAction(texts.addToEnvironment.arg(*environment));
        add->setObjectName(QStringLiteral("addToEnvironmentAction"));
        // The action fires after this function has returned, when the parent may be gone, so the
        // lambda holds a guarded pointer and its own copy of the name.
        QPointer<QWidget> guard(parent);
        connect(add, &QAction::triggered, this, [this, name, guard] {
            if (const QString problem = addToActiveEnvironment(name); !problem.isEmpty() && guard) {
                // Shows the problem at the widget's lower left corner.
                QToolTip::showText(guard->mapToGlobal(QPoint(0, guard->height())), problem, guard);
            }
        });
    } else {
        QAction* none = menu->addAction(texts.noActiveEnvironment.arg(name));
        none->setObjectName(QStringLiteral("noActiveEnvironmentAction"));
        // The entry only explains why nothing can be added, so it cannot be chosen.
        none->setEnabled(false);
    }
    menu->popup(globalPosition);
    return menu;
}

QVector<PlaceholderContext::Completion> PlaceholderContext::completions() const {
    // Values in completion lists are cut to this many characters.
    constexpr int kShownValueLength = 40;
    QVector<Completion> list;
    for (const VariableInfo& info : catalog().names()) {
        const QString name = QString::fromStdString(info.name);
        // A dynamic variable is listed with its origin in place of a value.
        QString value = info.origin == VariableOrigin::dynamic ? originText(info)
                                                               : QString::fromStdString(VariableCatalog::shownValue(info));
        if (value.size() > kShownValueLength) {
            // The ellipsis counts towards the limit: 41 characters become 39 plus the ellipsis,
            // while 40 stay whole.
            value = value.left(kShownValueLength - 1) + QChar(0x2026);
        }
        // Without a value the bare name is shown, so no dash is left dangling.
        list.push_back(Completion{name, value.isEmpty() ? name : QString(name % QStringLiteral("  —  ") % value),
                                  originText(info)});
    }
    return list;
}

// This colour and the next come from the theme passed in, not from AppTheme::current(), so the
// caller decides which theme applies.
QColor PlaceholderContext::resolvedColor(const AppTheme& theme) {
    return theme.colors().primary;
}

QColor PlaceholderContext::unresolvedColor(const AppTheme& theme) {
    return theme.colors().error;
}

} // namespace vantiro
