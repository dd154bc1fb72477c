/*
 * Shows a workspace's environments as a column of cards and carries out the actions on them. The
 * panel watches environmentListProvider; each notification runs rebuild(), which picks the
 * progress, error or loaded page and replaces the cards if the list differs from the one last
 * shown. User actions go the other way: a card click, a menu entry or a dialog ends in a call on
 * m_environments or the repository, and the cards change only when a new list comes back through
 * rebuild(). Exceptions from those calls go to UnhandledErrorHandler.
 */
#include "features/environments/environment_list_panel.h"

#include "core/errors/unhandled_error_handler.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/variable_texts.h"
#include "core/theme/app_theme.h"
#include "domain/repositories/environment_repository.h"
#include "features/environments/empty_state.h"
#include "features/environments/environment_card.h"
#include "features/environments/environment_dialogs.h"
#include "features/environments/panel_parts.h"
#include "providers/provider_scope.h"
#include "providers/repository_providers.h"
#include "widgets/confirm_dialog.h"
#include "widgets/name_dialog.h"
#include "widgets/themed_icon.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vantiro {

namespace {

constexpr int kHeaderPixelSize = 14;
constexpr int kEmptyIconSize = 36;

QString toQString(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

EnvironmentListPanel::EnvironmentListPanel(ProviderScope& scope, QString workspaceId, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_workspaceId(std::move(workspaceId)) {
    setObjectName(QStringLiteral("environmentListPanel"));
    setFixedWidth(kWidth);
    const AppLocalizations& texts = AppLocalizations::current();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Two stacks are nested. This outer one switches between progress, error and loaded;
    // m_contentStack inside the loaded page switches between the empty message and the cards, so
    // the header stays in place for both.
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    m_progressPage = PanelParts::progressPage(QStringLiteral("environmentsProgressPage"),
                                              QStringLiteral("environmentsProgressSpinner"), m_stack);
    m_stack->addWidget(m_progressPage);

    m_errorLabel = PanelParts::errorLabel(QStringLiteral("environmentsErrorLabel"), m_stack);
    m_stack->addWidget(m_errorLabel);

    m_loadedPage = new QWidget(m_stack);
    m_loadedPage->setObjectName(QStringLiteral("environmentsLoadedPage"));
    auto* loadedLayout = new QVBoxLayout(m_loadedPage);
    loadedLayout->setContentsMargins(0, 0, 0, 0);
    loadedLayout->setSpacing(0);
    m_header = new QLabel(texts.environments(), m_loadedPage);
    m_header->setObjectName(QStringLiteral("environmentsHeaderLabel"));
    m_header->setContentsMargins(16, 14, 16, 14);
    PanelParts::setHeaderFont(m_header, kHeaderPixelSize);
    loadedLayout->addWidget(m_header);
    m_headerDivider = PanelParts::headerDivider(m_loadedPage);
    loadedLayout->addWidget(m_headerDivider);
    // Above the environments, and there even when there are none: globals apply whatever is active.
    const VariableTexts& variableTexts = VariableTexts::current();
    m_globalsButton = new QPushButton(variableTexts.globals, m_loadedPage);
    m_globalsButton->setObjectName(QStringLiteral("globalsButton"));
    m_globalsButton->setToolTip(variableTexts.globalsSubtitle);
    m_globalsButton->setProperty("kind", QStringLiteral("text"));
    m_globalsButton->setCheckable(true);
    m_globalsButton->setCursor(Qt::PointingHandCursor);
    // toggled() fires for a user's click and for setGlobalsShown() alike, so listeners hear of the
    // change whichever way it came about.
    connect(m_globalsButton, &QPushButton::toggled, this, &EnvironmentListPanel::globalsShownChanged);
    auto* globalsRow = new QVBoxLayout();
    globalsRow->setContentsMargins(12, 8, 12, 0);
    globalsRow->addWidget(m_globalsButton);
    loadedLayout->addLayout(globalsRow);

    m_contentStack = new QStackedWidget(m_loadedPage);
    m_emptyState = new EmptyState(m_contentStack);
    m_emptyState->setObjectName(QStringLiteral("environmentsEmptyState"));
    connect(m_emptyState, &EmptyState::buttonClicked, this, &EnvironmentListPanel::openCreateDialog);
    m_contentStack->addWidget(m_emptyState);

    m_listPage = new QWidget(m_contentStack);
    m_listPage->setObjectName(QStringLiteral("environmentCardsPage"));
    auto* listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    m_scrollArea = new QScrollArea(m_listPage);
    m_scrollArea->setObjectName(QStringLiteral("environmentCardsScrollArea"));
    // The container follows the viewport's width, so the cards get narrower with it and shorten
    // their names; there is no horizontal scroll bar to reach anything wider.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel's own colour shows through the scroll area.
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_cardsContainer = new QWidget(m_scrollArea);
    m_cardsContainer->setAutoFillBackground(false);
    m_cardsContainer->setObjectName(QStringLiteral("environmentCardsContainer"));
    m_cardsLayout = new QVBoxLayout(m_cardsContainer);
    // Room around the cards for the active card's shadow.
    m_cardsLayout->setContentsMargins(12, 12, 12, 12);
    m_cardsLayout->setSpacing(8);
    // This stretch stays the last item: rebuildCards() inserts in front of it, which keeps a short
    // list at the top instead of spreading it over the height.
    m_cardsLayout->addStretch(1);
    m_scrollArea->setWidget(m_cardsContainer);
    listLayout->addWidget(m_scrollArea, 1);
    m_newButton = PanelParts::newButton(texts.newEnvironment(), QStringLiteral("newEnvironmentButton"), m_listPage);
    connect(m_newButton, &QPushButton::clicked, this, &EnvironmentListPanel::openCreateDialog);
    auto* buttonRow = new QVBoxLayout();
    buttonRow->setContentsMargins(12, 8, 12, 12);
    buttonRow->addWidget(m_newButton);
    listLayout->addLayout(buttonRow);
    m_contentStack->addWidget(m_listPage);
    loadedLayout->addWidget(m_contentStack, 1);
    m_stack->addWidget(m_loadedPage);

    applyTheme();
    // Watching starts only now because rebuild() uses the stacks, labels and card layout built
    // above. The direct call that follows shows the state as it is already, without waiting for a
    // first change.
    m_environments = m_scope.watch(environmentListProvider(m_workspaceId), [this] { rebuild(); });
    rebuild();
}

// An open menu is closed while the panel is still whole, since its triggered() handler calls back
// into the panel.
EnvironmentListPanel::~EnvironmentListPanel() {
    if (m_openMenu) {
        m_openMenu->close();
    }
}

bool EnvironmentListPanel::globalsShown() const {
    return m_globalsButton->isChecked();
}

void EnvironmentListPanel::setGlobalsShown(bool shown) {
    m_globalsButton->setChecked(shown);
}

// Gives null when no card has this id. The pointer is good only until the next rebuildCards(),
// which replaces all the cards.
EnvironmentCard* EnvironmentListPanel::cardFor(const QString& environmentId) const {
    const std::string wanted = environmentId.toStdString();
    for (EnvironmentCard* card : m_cards) {
        if (card->environment().id == wanted) {
            return card;
        }
    }
    return nullptr;
}

// The order of the checks matters: a value that can be shown wins over an error, so the error page
// appears only when there is no list to show.
void EnvironmentListPanel::rebuild() {
    const auto& state = m_environments->state();
    // While the list reloads the previous one stays: shownValue() still holds it then.
    if (state.showsLoading()) {
        m_stack->setCurrentWidget(m_progressPage);
    } else if (const std::vector<Environment>* environments = state.shownValue()) {
        if (environments->empty()) {
            const AppLocalizations& texts = AppLocalizations::current();
            m_emptyState->show(QStringLiteral("environment"), kEmptyIconSize, texts.noEnvironment(),
                               texts.newEnvironment());
            m_contentStack->setCurrentWidget(m_emptyState);
        } else {
            m_contentStack->setCurrentWidget(m_listPage);
        }
        // An unchanged list keeps its card widgets, so a reload that brings nothing new causes no
        // flicker and does not disturb a press in progress. The comparison also runs for an empty
        // list, which is how the last card is removed after its environment is deleted.
        if (m_shownEnvironments != *environments) {
            rebuildCards(*environments);
            m_shownEnvironments = *environments;
        }
        m_stack->setCurrentWidget(m_loadedPage);
    } else if (state.hasError()) {
        m_errorLabel->setText(AppLocalizations::current().errorWithText(state.errorText()));
        m_stack->setCurrentWidget(m_errorLabel);
    }
}

void EnvironmentListPanel::rebuildCards(const std::vector<Environment>& environments) {
    for (EnvironmentCard* card : std::as_const(m_cards)) {
        m_cardsLayout->removeWidget(card);
        card->hide();
        // The card may be the sender of the very signal that led here, as when its clicked()
        // activates an environment, so it must outlive the current call. It is hidden first
        // because it stays a child of the container until the event loop deletes it.
        card->deleteLater();
    }
    m_cards.clear();
    // Cards take indexes 0, 1, 2 and so on in list order; with three environments the trailing
    // stretch ends up at index 3.
    int position = 0;
    for (const Environment& environment : environments) {
        auto* card = new EnvironmentCard(environment, m_cardsContainer);
        const QString id = toQString(environment.id);
        connect(card, &EnvironmentCard::clicked, this, [this, card, id] {
            // This comes before the active check, so clicking the active card still leaves the
            // globals view and returns to the environment's variables.
            setGlobalsShown(false);
            // The active environment's card does nothing else when clicked.
            if (!card->environment().isActive) {
                activate(id);
            }
        });
        connect(card, &EnvironmentCard::menuRequested, this, [this, card] { openMenu(card); });
        m_cardsLayout->insertWidget(position++, card);
        m_cards.push_back(card);
    }
}

void EnvironmentListPanel::openMenu(EnvironmentCard* card) {
    const AppLocalizations& texts = AppLocalizations::current();
    // The menu works on a copy, because the list may be rebuilt and this card deleted while the
    // menu is still open.
    const Environment environment = card->environment();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("environmentActionsMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The active environment gets three entries, the others four. Each action carries a fixed key
    // as its data, so runAction() does not depend on the translated label.
    if (!environment.isActive) {
        menu->addAction(texts.setActive())->setData(kActivateAction);
    }
    menu->addAction(texts.clone())->setData(kCloneAction);
    menu->addAction(texts.rename())->setData(kRenameAction);
    menu->addAction(texts.deleteAction())->setData(kDeleteAction);
    connect(menu, &QMenu::triggered, this,
            [this, environment](QAction* action) { runAction(environment, action->data().toString()); });
    m_openMenu = menu;
    QToolButton* button = card->menuButton();
    // popup() returns at once and the choice arrives later through triggered(). The menu's corner
    // goes to the button's lower left: the button is 32 px high, so that is its point (0, 32) in
    // screen coordinates.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void EnvironmentListPanel::runAction(const Environment& environment, const QString& action) {
    if (action == kActivateAction) {
        activate(toQString(environment.id));
    } else if (action == kCloneAction) {
        openCloneDialog(environment);
    } else if (action == kRenameAction) {
        openRenameDialog(environment);
    } else if (action == kDeleteAction) {
        openDeleteDialog(environment);
    }
}

// Called straight from signal handlers, so exceptions are caught here: Qt does not support
// throwing out of a slot into its event loop.
void EnvironmentListPanel::activate(const QString& environmentId) {
    try {
        m_environments->setActive(m_workspaceId, environmentId);
    } catch (...) {
        UnhandledErrorHandler::report(std::current_exception());
    }
}

// open() does not block, so the work hangs on the signal, which is connected before the dialog is
// shown. Cancelling emits no name, and nothing is created.
void EnvironmentListPanel::openCreateDialog() {
    NameDialog* dialog = EnvironmentDialogs::createEnvironment(this);
    connect(dialog, &NameDialog::nameConfirmed, this, [this](const QString& name) {
        runLater([this, name] { m_environments->createEnvironment(name, m_workspaceId); });
    });
    dialog->open();
}

void EnvironmentListPanel::openCloneDialog(const Environment& environment) {
    NameDialog* dialog = EnvironmentDialogs::cloneEnvironment(toQString(environment.name), this);
    // The id is copied out because the reference passed in may be gone by the time the dialog is
    // confirmed.
    const QString sourceId = toQString(environment.id);
    connect(dialog, &NameDialog::nameConfirmed, this, [this, sourceId](const QString& name) {
        runLater([this, sourceId, name] { m_environments->cloneEnvironment(sourceId, name, m_workspaceId); });
    });
    dialog->open();
}

void EnvironmentListPanel::openRenameDialog(const Environment& environment) {
    NameDialog* dialog = EnvironmentDialogs::renameEnvironment(toQString(environment.name), this);
    connect(dialog, &NameDialog::nameConfirmed, this, [this, environment](const QString& name) {
        runLater([this, environment, name] {
            // Only the name changes; the rest comes from the latest list, so a stale copy never undoes
            // another change (such as the active flag) made since the menu opened.
            Environment renamed = environment;
            // Suppose the menu opened on an inactive environment that was made active before the
            // new name was confirmed: the entry found here has isActive set, and saving it keeps
            // that. If no list is loaded or the id is no longer in it, the copy taken when the
            // menu opened is saved instead.
            if (const auto& loaded = m_environments->state().value()) {
                const auto it = std::find_if(loaded->begin(), loaded->end(),
                                             [&environment](const Environment& e) { return e.id == environment.id; });
                if (it != loaded->end()) {
                    renamed = *it;
                }
            }
            renamed.name = name.toStdString();
            // The rename goes directly to the repository, past m_environments, so the list has to
            // be invalidated to be read again. If update() throws, the invalidation is skipped and
            // runLater() reports the error.
            environmentRepositoryProvider().update(renamed);
            m_scope.invalidate(environmentListProvider(m_workspaceId));
        });
    });
    dialog->open();
}

void EnvironmentListPanel::openDeleteDialog(const Environment& environment) {
    ConfirmDialog* dialog = EnvironmentDialogs::deleteEnvironment(toQString(environment.name), this);
    const QString id = toQString(environment.id);
    connect(dialog, &QDialog::accepted, this,
            [this, id] { runLater([this, id] { m_environments->deleteEnvironment(id); }); });
    dialog->open();
}

// Runs the operation from the event loop, after the dialog's signal handler has returned, so a
// rebuild or an error report does not happen inside it. As `this` is the context object, Qt drops
// the call if the panel is destroyed first, and the captured pointer is never used after that.
void EnvironmentListPanel::runLater(std::function<void()> operation) {
    QMetaObject::invokeMethod(
        this,
        [operation = std::move(operation)] {
            try {
                operation();
            } catch (...) {
                UnhandledErrorHandler::report(std::current_exception());
            }
        },
        Qt::QueuedConnection);
}

void EnvironmentListPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // applyTheme() sets the panel's own palette, which raises PaletteChange and not StyleChange,
    // so it does not call itself again from here.
    if (event->type() == QEvent::StyleChange) {
        applyTheme();
    }
}

// Colours only the widgets the panel owns directly; the cards and the empty state renew theirs in
// their own changeEvent(). It needs all of those widgets to exist, so the constructor calls it
// after building them.
void EnvironmentListPanel::applyTheme() {
    const ColorScheme& colors = AppTheme::current().colors();
    QPalette own = palette();
    own.setColor(QPalette::Window, colors.surfaceContainerLow);
    setPalette(own);
    setAutoFillBackground(true);
    // The scroll area would otherwise paint its viewport in the page colour.
    QPalette scrollPalette = m_scrollArea->palette();
    scrollPalette.setColor(QPalette::Window, colors.surfaceContainerLow);
    scrollPalette.setColor(QPalette::Base, colors.surfaceContainerLow);
    m_scrollArea->setPalette(scrollPalette);
    m_scrollArea->viewport()->setPalette(scrollPalette);
    m_cardsContainer->setPalette(scrollPalette);
    PanelParts::setColor(m_header, QPalette::WindowText, colors.onSurfaceVariant);
    PanelParts::setColor(m_headerDivider, QPalette::Window, colors.divider);
    m_newButton->setIcon(ThemedIcon::icon(QStringLiteral("plus"), colors.primary, 18));
    PanelParts::setColor(m_errorLabel, QPalette::WindowText, colors.error);
}

} // namespace vantiro
