#pragma once

#include "execution/variable_catalog.h"
#include "providers/placeholder_catalog.h"
#include "providers/subscription.h"
#include "providers/value_holder.h"
#include "providers/workspace_tabs.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVector>

class QMenu;
class QPoint;
class QWidget;

#include <optional>

namespace vantiro {

class AppTheme;
class ProviderScope;

/// The variable to bring into view in a workspace's environment editor (its id), set when a placeholder's menu adds
/// it; the editor clears it once shown.
class VariableFocus final : public ValueHolder<QString> {
public:
    VariableFocus() : ValueHolder(QString()) {}
    void request(const QString& variableId) { setState(variableId); }
    void clear() { setState(QString()); }
};
extern const Family<VariableFocus> variableFocusProvider;

/// What the {{name}} placeholders of one request resolve to, for every field of its editor: the marks, the hovers,
/// the completions and the URL preview all ask here. Follows the request's placeholder catalog and says when it
/// changed.
class PlaceholderContext final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderContext)

public:
    PlaceholderContext(ProviderScope& scope, QString workspaceId, QString requestId, QObject* parent = nullptr);
    ~PlaceholderContext() override;

    /// The catalog as last loaded (empty before the first load).
    [[nodiscard]] const VariableCatalog& catalog() const;
    [[nodiscard]] std::optional<VariableInfo> find(const QString& name) const;
    /// What hovering `{{name}}` shows: the value (secrets masked) and where it comes from, or that nothing
    /// defines it.
    [[nodiscard]] QString hoverText(const QString& name) const;
    /// Where a value comes from, in the interface language ("Environment: Staging").
    [[nodiscard]] static QString originText(const VariableInfo& info);
    /// The text with every placeholder that resolves replaced by what may be shown of its value.
    [[nodiscard]] QString preview(const QString& text) const;
    [[nodiscard]] std::optional<QString> activeEnvironmentName() const;

    /// Gives `name` an empty value in the active environment (creating the workspace's variable when it has
    /// none), opens the environment editor and asks it to show the variable. Returns the message to show instead
    /// when no environment is active or the name cannot be a variable key; an empty text on success.
    QString addToActiveEnvironment(const QString& name);
    /// Opens, at `globalPosition`, the menu of a placeholder nothing defines: "Add to environment …", or a note
    /// that no environment is active. Returns it (it deletes itself once closed).
    QMenu* openAddMenu(const QString& name, QWidget* parent, const QPoint& globalPosition);
    /// The names a placeholder can use here, as completion lists show them: the name, then its value (secrets
    /// masked, cut to a few dozen characters) or, for a dynamic value, where it comes from.
    struct Completion {
        QString name;
        QString shown;
        QString origin;
    };
    [[nodiscard]] QVector<Completion> completions() const;

    [[nodiscard]] const QString& workspaceId() const { return m_workspaceId; }

    /// The colours of a placeholder that resolves and of one nothing defines, in a theme.
    [[nodiscard]] static QColor resolvedColor(const AppTheme& theme);
    [[nodiscard]] static QColor unresolvedColor(const AppTheme& theme);

signals:
    void changed();

private:
    ProviderScope& m_scope;
    QString m_workspaceId;
    Subscription<PlaceholderCatalog> m_catalog;
    Subscription<VariableFocus> m_focus;
    Subscription<WorkspaceTabs> m_tabs;
};

} // namespace vantiro
