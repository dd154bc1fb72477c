#pragma once

#include "domain/entities/environment.h"
#include "providers/environment_list.h"
#include "providers/subscription.h"

#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace vantiro {

class EmptyState;
class EnvironmentCard;
class ProviderScope;

/// The left panel of the environment editor: the workspace's environments as cards, with the operations on
/// them (create, activate, clone, rename, delete) behind the cards, their menus and the dialogs.
class EnvironmentListPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EnvironmentListPanel)

public:
    static constexpr int kWidth = 280;

    // Values of the card menu's actions.
    static inline const QString kActivateAction = QStringLiteral("activate");
    static inline const QString kCloneAction = QStringLiteral("clone");
    static inline const QString kRenameAction = QStringLiteral("rename");
    static inline const QString kDeleteAction = QStringLiteral("delete");

    EnvironmentListPanel(ProviderScope& scope, QString workspaceId, QWidget* parent = nullptr);
    ~EnvironmentListPanel() override;

    [[nodiscard]] QVector<EnvironmentCard*> cards() const { return m_cards; }
    [[nodiscard]] EnvironmentCard* cardFor(const QString& environmentId) const;

    /// What a menu action does, by its value; the menu calls this.
    void runAction(const Environment& environment, const QString& action);
    /// Opens the create-environment dialog.
    void openCreateDialog();
    /// The entry above the environments that shows the workspace's global variables instead of theirs.
    [[nodiscard]] QPushButton* globalsButton() const { return m_globalsButton; }
    [[nodiscard]] bool globalsShown() const;
    void setGlobalsShown(bool shown);

signals:
    /// The globals entry was chosen (true), or an environment was chosen while it was (false).
    void globalsShownChanged(bool shown);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void rebuildCards(const std::vector<Environment>& environments);
    void applyTheme();
    void openMenu(EnvironmentCard* card);
    void activate(const QString& environmentId);
    void openCloneDialog(const Environment& environment);
    void openRenameDialog(const Environment& environment);
    void openDeleteDialog(const Environment& environment);
    /// Runs an operation once control is back in the event loop (the dialog has closed by then); a failure
    /// reaches the application's error handler.
    void runLater(std::function<void()> operation);

    ProviderScope& m_scope;
    QString m_workspaceId;
    Subscription<EnvironmentList> m_environments;
    // The list the cards show, to skip rebuilding them when a reload brings the same list.
    std::optional<std::vector<Environment>> m_shownEnvironments;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_progressPage = nullptr;
    QLabel* m_errorLabel = nullptr;
    QWidget* m_loadedPage = nullptr;
    QLabel* m_header = nullptr;
    QWidget* m_headerDivider = nullptr;
    QStackedWidget* m_contentStack = nullptr;
    EmptyState* m_emptyState = nullptr;
    QWidget* m_listPage = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_cardsContainer = nullptr;
    QVBoxLayout* m_cardsLayout = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_globalsButton = nullptr;
    QVector<EnvironmentCard*> m_cards;
    QPointer<QMenu> m_openMenu;
};

} // namespace vantiro
