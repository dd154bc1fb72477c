/*
 * Builds the main page and connects it both ways to the state holders watched through
 * ProviderScope. A user action calls a method on a holder, and the holder's watch callback then
 * redraws the part that shows it, so the handlers seldom touch the widgets themselves. The active
 * workspace id drives the rest: while there is none the progress page shows and actions that need
 * a workspace return early. When the id changes, the environment holders are watched anew and the
 * selectors and tabs are refreshed. Widgets must be built before the holders are watched, because
 * the refresh methods use the widget pointers unchecked.
 */
#include "features/home/main_screen.h"

#include "features/home/keyboard_shortcuts.h"

#include "core/errors/unhandled_error_handler.h"
#include "core/di/app_context.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/cookie_texts.h"
#include "core/i18n/history_texts.h"
#include "core/theme/app_theme.h"
#include "domain/repositories/workspace_repository.h"
#include "execution/workspace_cookies.h"
#include "features/cookies/cookies_dialog.h"
#include "features/history/workspace_history_dialog.h"
#include "features/home/response_panel_dock.h"
#include "features/home/selector_button.h"
#include "features/home/selector_menu.h"
#include "features/home/sidebar_divider.h"
#include "features/home/tab_contents.h"
#include "features/home/tab_strip.h"
#include "features/import/import_dialog.h"
#include "providers/collection_list.h"
#include "providers/provider_scope.h"
#include "providers/repository_providers.h"
#include "widgets/confirm_dialog.h"
#include "widgets/name_dialog.h"
#include "widgets/progress_spinner.h"
#include "widgets/sidebar.h"
#include "widgets/themed_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vantiro {

namespace {

// Values reported by the selector menus.
const QString kNewWorkspaceValue = QStringLiteral("__new__");
// Sits in the same menu as the environments, whose values start with kSetActivePrefix, so
// chooseEnvironment can tell the two kinds apart by text alone.
const QString kManageEnvironmentsValue = QStringLiteral("__manage__");
// Joined in front of an environment id to form a menu value: id "e1" travels as "__set_active__e1"
// and chooseEnvironment cuts the prefix off again.
const QString kSetActivePrefix = QStringLiteral("__set_active__");
// This value and the three below are stored as action data in the workspace actions menu, so the
// choice is matched on fixed text and not on the translated label.
const QString kRenameValue = QStringLiteral("rename");
const QString kDeleteValue = QStringLiteral("delete");
const QString kCookiesValue = QStringLiteral("cookies");
const QString kHistoryValue = QStringLiteral("history");

constexpr int kWorkspaceMenuMaxWidth = 220;
constexpr int kEnvironmentMenuMaxWidth = 280;
constexpr int kMenuMaxHeight = 260;
constexpr int kWorkspaceNameMaxWidth = 320;
constexpr int kEnvironmentNameMaxWidth = 180;
// Used both for the button's icon size and for rendering the themed icon, so the picture is drawn
// at the size it is shown.
constexpr int kToolIconSize = 18;

// Ids and names are std::string in the domain types and QString in the interface; the conversion
// reads the bytes as UTF-8.
QString toQString(const std::string& text) {
    return QString::fromStdString(text);
}

// The switch has no default branch, so a compiler that checks enum switches can point out a new
// tab type left out here. Request breaks out to the "code" icon at the end.
QString tabIconName(TabType type) {
    switch (type) {
    case TabType::Settings:
        return QStringLiteral("gear");
    case TabType::Environments:
        return QStringLiteral("environment");
    case TabType::FolderSettings:
    case TabType::CollectionSettings:
        return QStringLiteral("folder");
    case TabType::FolderRunner:
    case TabType::CollectionRunner:
        return QStringLiteral("play");
    case TabType::Request:
        break;
    }
    return QStringLiteral("code");
}

// Leaves the icon unset, because its colour depends on the theme: applyTheme gives each of these
// buttons its icon, and a new button has to be added there too.
QToolButton* makeToolButton(const QString& objectName, const QString& toolTip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(kToolIconSize, kToolIconSize));
    button->setFixedSize(32, 32);
    button->setAutoRaise(true);
    return button;
}

// A workspace without a name (the first one is made so) is shown as "Untitled", never as a blank row.
QString shownName(const Workspace& workspace) {
    // Only an empty name is replaced; a name made of spaces is shown as it is.
    return workspace.name.empty() ? AppLocalizations::current().untitled() : QString::fromStdString(workspace.name);
}

} // namespace

// The order matters: widgets first, then the theme, then the holders, and last the first fill of
// the page.
MainScreen::MainScreen(ProviderScope& scope, QWidget* parent) : QWidget(parent), m_scope(scope) {
    setObjectName(QStringLiteral("mainScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildTopBar();
    buildBody();
    layout->addWidget(m_topBar);
    layout->addWidget(m_body, 1);
    // Needs both build steps done, since it sets icons on the top bar buttons and the palette of
    // the tab contents.
    applyTheme();

    // The callbacks capture this and run on later changes; the first display comes from the direct
    // call at the end of the constructor.
    m_activeId = m_scope.watch(activeWorkspaceIdProvider, [this] { onActiveWorkspaceChanged(); });
    m_workspaces = m_scope.watch(workspaceListProvider, [this] { refreshWorkspaceSelector(); });
    m_tabs = m_scope.watch(workspaceTabsProvider, [this] { refreshTabs(); });
    // Watched without a callback because nothing on this page displays it; holding the
    // subscription is the whole purpose.
    m_networkSettings = m_scope.watch(activeNetworkSettingsProvider);
    // Has to follow the watches above: refreshWorkspaceSelector reads m_workspaces without a null
    // check.
    onActiveWorkspaceChanged();
}

// m_openMenu is a QPointer, so it is null once the menu has been destroyed, and only a menu that
// still exists is closed.
MainScreen::~MainScreen() {
    if (m_openMenu) {
        m_openMenu->close();
    }
}

void MainScreen::buildTopBar() {
    const AppLocalizations& texts = AppLocalizations::current();
    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("topBar"));
    m_topBar->setProperty("role", QStringLiteral("appBar"));
    // Lets the style sheet paint the background of this plain QWidget.
    m_topBar->setAttribute(Qt::WA_StyledBackground);
    m_topBar->setFixedHeight(AppTheme::kToolbarHeight);
    auto* layout = new QHBoxLayout(m_topBar);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(4);

    m_workspaceButton = new SelectorButton(SelectorButton::Look::Title, kWorkspaceNameMaxWidth, m_topBar);
    m_workspaceButton->setObjectName(QStringLiteral("workspaceSelectorButton"));
    connect(m_workspaceButton, &SelectorButton::clicked, this, &MainScreen::openWorkspaceMenu);
    layout->addWidget(m_workspaceButton);

    m_workspaceActionsButton = makeToolButton(QStringLiteral("workspaceActionsButton"), QString(), m_topBar);
    connect(m_workspaceActionsButton, &QToolButton::clicked, this, &MainScreen::openWorkspaceActionsMenu);
    layout->addWidget(m_workspaceActionsButton);
    // The stretch takes up the free width, which keeps the workspace controls at the left and the
    // environment, import and settings controls at the right.
    layout->addStretch(1);

    m_environmentButton = new SelectorButton(SelectorButton::Look::Chip, kEnvironmentNameMaxWidth, m_topBar);
    m_environmentButton->setObjectName(QStringLiteral("environmentSelectorButton"));
    m_environmentButton->setLeadingIcon(QStringLiteral("environment"));
    // Hidden while the active environment loads; keeping its place stops the bar from jumping.
    QSizePolicy chipPolicy = m_environmentButton->sizePolicy();
    chipPolicy.setRetainSizeWhenHidden(true);
    m_environmentButton->setSizePolicy(chipPolicy);
    connect(m_environmentButton, &SelectorButton::clicked, this, &MainScreen::openEnvironmentMenu);
    layout->addWidget(m_environmentButton);
    layout->addSpacing(4);

    // Shown only while a workspace is active (onActiveWorkspaceChanged).
    m_importButton = makeToolButton(QStringLiteral("importButton"), texts.importAction(), m_topBar);
    m_importButton->hide();
    connect(m_importButton, &QToolButton::clicked, this, &MainScreen::openImportDialog);
    layout->addWidget(m_importButton);

    m_settingsButton = makeToolButton(QStringLiteral("settingsButton"), texts.settings(), m_topBar);
    connect(m_settingsButton, &QToolButton::clicked, this, &MainScreen::openSettingsTab);
    layout->addWidget(m_settingsButton);
}

// Makes the two pages that onActiveWorkspaceChanged switches between. The holders are not watched
// yet at this point, so the connected lambdas look up m_tabs when they run and not when they are
// connected.
void MainScreen::buildBody() {
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("bodyStackedWidget"));

    m_progressPage = new QWidget(m_body);
    auto* progressLayout = new QVBoxLayout(m_progressPage);
    auto* spinner = new ProgressSpinner(36, m_progressPage);
    spinner->setObjectName(QStringLiteral("workspaceProgressSpinner"));
    progressLayout->addStretch(1);
    progressLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    progressLayout->addStretch(1);
    // The first page added to a QStackedWidget becomes the current one, so the spinner shows until
    // a workspace is known.
    m_body->addWidget(m_progressPage);

    m_workspacePage = new QWidget(m_body);
    m_workspacePage->setObjectName(QStringLiteral("workspacePage"));
    auto* row = new QHBoxLayout(m_workspacePage);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_sidebar = new Sidebar(m_scope, m_workspacePage);
    m_sidebar->setFixedWidth(m_sidebarWidth);
    connect(m_sidebar, &Sidebar::createCollectionRequested, this, &MainScreen::createCollection);
    connect(m_sidebar, &Sidebar::requestSelected, this, &MainScreen::openRequestTab);
    // The collection flag says which kind of item the id belongs to, and picks between the two tab
    // kinds. The workspace is looked up when the signal arrives, so the tab opens in the one
    // active at that moment.
    connect(m_sidebar, &Sidebar::scopeSettingsRequested, this,
            [this](bool collection, const QString& id, const QString& name) {
                if (const auto workspaceId = activeWorkspaceId()) {
                    collection ? m_tabs->openCollectionSettingsTab(*workspaceId, id, name)
                               : m_tabs->openFolderSettingsTab(*workspaceId, id, name);
                }
            });
    connect(m_sidebar, &Sidebar::runRequested, this, [this](bool collection, const QString& id, const QString& name) {
        if (const auto workspaceId = activeWorkspaceId()) {
            collection ? m_tabs->openCollectionRunnerTab(*workspaceId, id, name)
                       : m_tabs->openFolderRunnerTab(*workspaceId, id, name);
        }
    });
    row->addWidget(m_sidebar);

    m_divider = new SidebarDivider(m_workspacePage);
    m_divider->setObjectName(QStringLiteral("sidebarDivider"));
    // The divider reports how far it was dragged, not a new width; resizeSidebar adds that to the
    // stored width.
    connect(m_divider, &SidebarDivider::dragged, this, &MainScreen::resizeSidebar);
    row->addWidget(m_divider);

    auto* workArea = new QWidget(m_workspacePage);
    workArea->setObjectName(QStringLiteral("workArea"));
    auto* column = new QVBoxLayout(workArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tabStrip = new TabStrip(workArea);
    m_tabStrip->setObjectName(QStringLiteral("tabStrip"));
    // The strip only reports the index. The new active tab is recorded in the holder, whose
    // callback runs refreshTabs and updates strip, contents and sidebar together.
    connect(m_tabStrip, &TabStrip::tabActivated, this, [this](int index) {
        if (const auto id = activeWorkspaceId()) {
            m_tabs->setActiveTab(*id, index);
        }
    });
    connect(m_tabStrip, &TabStrip::tabCloseRequested, this, [this](int index) {
        if (const auto id = activeWorkspaceId()) {
            m_tabs->closeTab(*id, index);
        }
    });
    column->addWidget(m_tabStrip);

    m_tabContents = new TabContents(m_scope, workArea);
    column->addWidget(m_tabContents, 1);
    row->addWidget(workArea, 1);
    // Takes the row layout, the work area and the divider, so these must exist before it is
    // created.
    m_responseDock = new ResponsePanelDock(m_scope, m_workspacePage, row, workArea, m_divider);

    m_body->addWidget(m_workspacePage);
    addKeyboardShortcuts();
}

// Each action reads the active workspace and tab when its shortcut is used, so the functions stay
// right after a workspace switch and do nothing when no workspace is active.
void MainScreen::addKeyboardShortcuts() {
    KeyboardShortcuts::Actions actions;
    actions.newRequest = [this] {
        const auto workspaceId = activeWorkspaceId();
        if (!workspaceId) {
            return;
        }
        // The active tab's request helps the sidebar pick the collection for the new request. With
        // no tab open nullopt is passed, and if the sidebar names no collection no dialog opens.
        const std::optional<TabData> active = m_tabs->activeTabFor(*workspaceId);
        if (const auto collectionId = m_sidebar->currentCollectionId(active ? active->requestId : std::nullopt)) {
            m_sidebar->openNewRequestDialog(*collectionId);
        }
    };
    actions.closeTab = [this] {
        // A negative index means that no tab is active, and then there is nothing to close.
        if (const auto id = activeWorkspaceId(); id && m_tabs->activeTabIndexFor(*id) >= 0) {
            m_tabs->closeTab(*id, m_tabs->activeTabIndexFor(*id));
        }
    };
    actions.switchTab = [this](int step) {
        if (const auto id = activeWorkspaceId()) {
            const int count = static_cast<int>(m_tabs->tabsFor(*id).size());
            // With one tab there is nothing to switch to, and with none the remainder below would
            // divide by zero.
            if (count > 1) {
                // Wraps around at both ends. In C++ the remainder of a negative number is
                // negative, hence the added count: with 3 tabs, index 0 and step -1 give -1, then
                // 2, the last tab. Index 2 and step 1 give 0, the first.
                m_tabs->setActiveTab(*id, ((m_tabs->activeTabIndexFor(*id) + step) % count + count) % count);
            }
        }
    };
    actions.openSettings = [this] { openSettingsTab(); };
    new KeyboardShortcuts(this, std::move(actions));
}

// Themes are told apart by the address of the AppTheme object, so colours changed inside the same
// object would not cause a repaint here.
void MainScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Re-colour only when the theme itself changed: applying it changes palettes and style
    // sheets, which come back here as change events.
    if ((event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) &&
        m_appliedTheme != &AppTheme::current()) {
        applyTheme();
    }
}

void MainScreen::applyTheme() {
    // Recorded before anything is recoloured, so a change event that arrives during the steps
    // below finds the theme already applied and does not start over.
    m_appliedTheme = &AppTheme::current();
    const ColorScheme& colors = AppTheme::current().colors();
    m_workspaceActionsButton->setIcon(
        ThemedIcon::icon(QStringLiteral("more_vertical"), colors.onSurfaceVariant, kToolIconSize));
    m_importButton->setIcon(ThemedIcon::icon(QStringLiteral("download"), colors.onSurfaceVariant, kToolIconSize));
    m_settingsButton->setIcon(ThemedIcon::icon(QStringLiteral("gear"), colors.onSurfaceVariant, kToolIconSize));
    if (m_tabContents != nullptr) {
        // Starts from the widget's own palette so that only the window colour changes. Filling the
        // background must be switched on as well, since a child widget does not paint its window
        // colour by default.
        QPalette palette = m_tabContents->palette();
        palette.setColor(QPalette::Window, colors.background);
        m_tabContents->setPalette(palette);
        m_tabContents->setAutoFillBackground(true);
    }
}

// Gives nullopt both when no workspace is active and before the holder is watched, so callers need
// just one check.
std::optional<QString> MainScreen::activeWorkspaceId() const {
    return m_activeId ? m_activeId->state() : std::nullopt;
}

// Looks the active id up in the loaded list. The result is nullopt while the list has no value and
// also when the list does not contain the id, so a set id alone does not guarantee a workspace.
std::optional<Workspace> MainScreen::activeWorkspace() const {
    const std::optional<QString> id = activeWorkspaceId();
    if (!id || !m_workspaces) {
        return std::nullopt;
    }
    const auto& list = m_workspaces->state().value();
    if (!list) {
        return std::nullopt;
    }
    const std::string wanted = id->toStdString();
    const auto it = std::find_if(list->begin(), list->end(), [&wanted](const Workspace& w) { return w.id == wanted; });
    // Hands out a copy, which stays valid for the caller after the list is replaced by a reload.
    return it == list->end() ? std::nullopt : std::optional<Workspace>(*it);
}

// Brings the whole page in line with the active id. It also serves as the first fill from the
// constructor, so it must cope with there being no workspace.
void MainScreen::onActiveWorkspaceChanged() {
    const std::optional<QString> id = activeWorkspaceId();
    if (!id) {
        // Forgetting the id makes the branch below watch the holders again even if the same
        // workspace comes back.
        m_watchedWorkspaceId.clear();
        m_environments.reset();
        m_activeEnvironment.reset();
        m_body->setCurrentWidget(m_progressPage);
    } else {
        // A notification that carries the same id keeps the current environment subscriptions and
        // leaves the sidebar alone.
        if (*id != m_watchedWorkspaceId) {
            m_watchedWorkspaceId = *id;
            m_environments = m_scope.watch(environmentListProvider(*id), [this] { refreshEnvironmentSelector(); });
            m_activeEnvironment =
                m_scope.watch(activeEnvironmentProvider(*id), [this] { refreshEnvironmentSelector(); });
            m_sidebar->setWorkspaceId(*id);
        }
        m_body->setCurrentWidget(m_workspacePage);
    }
    m_importButton->setVisible(id.has_value());
    // The three refreshes run in both cases: without a workspace they hide the environment button
    // and the workspace actions and empty the tabs.
    refreshWorkspaceSelector();
    refreshEnvironmentSelector();
    refreshTabs();
}

// Shows one of three states: loading, a list, or an error. Only with a list does the button get
// its arrow and accept clicks, because the menu is filled from that list.
void MainScreen::refreshWorkspaceSelector() {
    const AppLocalizations& texts = AppLocalizations::current();
    const auto& state = m_workspaces->state();
    bool loaded = false;
    if (state.showsLoading()) {
        m_workspaceButton->setText(texts.loading());
    } else if (state.shownValue() != nullptr) {
        loaded = true;
        const std::optional<Workspace> active = activeWorkspace();
        // The list may be there while the active workspace is not in it; the button then reads
        // "untitled" and not blank.
        m_workspaceButton->setText(active ? shownName(*active) : texts.untitled());
    } else {
        m_workspaceButton->setText(texts.error());
    }
    m_workspaceButton->setShowsArrow(loaded);
    m_workspaceButton->setEnabled(loaded);
    m_workspaceActionsButton->setVisible(loaded && activeWorkspaceId().has_value());
}

void MainScreen::refreshEnvironmentSelector() {
    const AppLocalizations& texts = AppLocalizations::current();
    // Two levels of absence meet here. A null pointer means there is nothing to show yet and hides
    // the button, while an empty optional behind the pointer means that no environment is chosen
    // and shows that text.
    const std::optional<Environment>* active =
        activeWorkspaceId() && m_activeEnvironment ? m_activeEnvironment->state().shownValue() : nullptr;
    if (active == nullptr) {
        m_environmentButton->hide();
        return;
    }
    m_environmentButton->setText(active->has_value() ? toQString((*active)->name) : texts.noEnvironment());
    m_environmentButton->show();
}

// Redraws strip, contents and sidebar selection from the holder in one go, so the three agree on
// the active tab.
void MainScreen::refreshTabs() {
    const std::optional<QString> workspaceId = activeWorkspaceId();
    if (!workspaceId || !m_tabs) {
        m_tabStrip->setTabs({}, 0);
        m_tabContents->clear();
        m_sidebar->setSelectedRequestId(std::nullopt);
        return;
    }
    const std::vector<TabData> tabs = m_tabs->tabsFor(*workspaceId);
    const int activeIndex = m_tabs->activeTabIndexFor(*workspaceId);

    QVector<TabStrip::Tab> chips;
    chips.reserve(static_cast<qsizetype>(tabs.size()));
    for (const TabData& tab : tabs) {
        chips.push_back({tabIconName(tab.type), tab.title});
    }
    m_tabStrip->setTabs(chips, activeIndex);

    // Gets the same tabs in the same order as the strip, so one index points to the same tab in
    // both.
    m_tabContents->setTabs(*workspaceId, tabs, activeIndex);

    const std::optional<TabData> active = m_tabs->activeTabFor(*workspaceId);
    // Only a request tab marks a row in the sidebar; with a settings or runner tab in front the
    // selection is cleared.
    m_sidebar->setSelectedRequestId(active && active->type == TabType::Request ? active->requestId : std::nullopt);
}

void MainScreen::resizeSidebar(int deltaX) {
    // The clamped width is what gets stored, so dragging past a limit does not add up. From 280 a
    // drag of -100 gives 180, held at 200, and a following +10 gives 210 at once.
    m_sidebarWidth = std::clamp(m_sidebarWidth + deltaX, kMinSidebarWidth, kMaxSidebarWidth);
    m_sidebar->setFixedWidth(m_sidebarWidth);
}

void MainScreen::openWorkspaceMenu() {
    const auto* list = m_workspaces->state().shownValue();
    if (list == nullptr) {
        return;
    }
    const AppLocalizations& texts = AppLocalizations::current();
    const ColorScheme& colors = AppTheme::current().colors();
    const std::optional<QString> activeId = activeWorkspaceId();

    QVector<SelectorMenu::Entry> entries;
    entries.push_back({kNewWorkspaceValue, texts.newWorkspaceMenuEntry(),
                       ThemedIcon::icon(QStringLiteral("plus"), colors.onSurfaceVariant, 18), false, false});
    // An entry without value, text or icon, marked by its last flag, divides the "new workspace"
    // entry from the workspaces.
    entries.push_back({QString(), QString(), QIcon(), false, true});
    for (const Workspace& workspace : *list) {
        const QString id = toQString(workspace.id);
        const bool active = activeId && *activeId == id;
        // The value is the bare workspace id, which chooseWorkspace passes straight to the holder.
        entries.push_back({id, shownName(workspace),
                           active ? ThemedIcon::icon(QStringLiteral("check_circle"), colors.primary, 18, colors.surface)
                                  : ThemedIcon::icon(QStringLiteral("circle"), colors.onSurfaceVariant, 18),
                           active, false});
    }
    auto* menu = new SelectorMenu(entries, kWorkspaceMenuMaxWidth, kMenuMaxHeight, this);
    menu->setObjectName(QStringLiteral("workspaceSelectorMenu"));
    connect(menu, &SelectorMenu::chosen, this, &MainScreen::chooseWorkspace);
    // Remembered so that the destructor can close a menu that is still open.
    m_openMenu = menu;
    menu->popUpBelow(m_workspaceButton);
}

// Receives either kNewWorkspaceValue or a workspace id. With no active workspace the comparison
// below counts as different, so the choice is still recorded.
void MainScreen::chooseWorkspace(const QString& value) {
    if (value == kNewWorkspaceValue) {
        createWorkspace();
        return;
    }
    // Choosing the workspace that is already active records nothing.
    if (value != activeWorkspaceId()) {
        m_activeId->select(value);
    }
}

void MainScreen::openWorkspaceActionsMenu() {
    const AppLocalizations& texts = AppLocalizations::current();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("workspaceActionsMenu"));
    // The menu is made afresh for each click, so it has to delete itself when it closes or old
    // ones would pile up under this parent.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(texts.rename())->setData(kRenameValue);
    menu->addAction(texts.deleteAction())->setData(kDeleteValue);
    menu->addSeparator();
    menu->addAction(CookieTexts::current().menuEntry)->setData(kCookiesValue);
    menu->addAction(HistoryTexts::current().menuEntry)->setData(kHistoryValue);
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        const QString value = action->data().toString();
        if (value == kRenameValue) {
            renameActiveWorkspace();
        } else if (value == kDeleteValue) {
            deleteActiveWorkspace();
        } else if (value == kCookiesValue) {
            openCookies();
        } else if (value == kHistoryValue) {
            openHistory();
        }
    });
    // popup() returns at once, so the choice is handled in the triggered handler above. The point
    // is the button's lower left corner in screen coordinates.
    menu->popup(m_workspaceActionsButton->mapToGlobal(QPoint(0, m_workspaceActionsButton->height())));
}

// Opens even when the environment list has not loaded, because the entry for managing environments
// does not depend on it.
void MainScreen::openEnvironmentMenu() {
    const std::optional<QString> workspaceId = activeWorkspaceId();
    if (!workspaceId) {
        return;
    }
    const AppLocalizations& texts = AppLocalizations::current();
    const ColorScheme& colors = AppTheme::current().colors();
    // Stays empty when no environment is active or the state is not loaded, and then no row is
    // marked.
    std::optional<std::string> activeEnvironmentId;
    if (m_activeEnvironment) {
        if (const auto* active = m_activeEnvironment->state().shownValue(); active != nullptr && active->has_value()) {
            activeEnvironmentId = (*active)->id;
        }
    }

    QVector<SelectorMenu::Entry> entries;
    const std::vector<Environment>* environments = m_environments ? m_environments->state().shownValue() : nullptr;
    if (environments != nullptr) {
        for (const Environment& environment : *environments) {
            const bool active = activeEnvironmentId && *activeEnvironmentId == environment.id;
            entries.push_back(
                {kSetActivePrefix + toQString(environment.id), toQString(environment.name),
                 active ? ThemedIcon::icon(QStringLiteral("check_circle"), colors.primary, 18, colors.surface)
                        : ThemedIcon::icon(QStringLiteral("circle"), colors.onSurfaceVariant, 18),
                 active, false});
        }
        // Without environments the divider would stand alone at the top of the menu.
        if (!environments->empty()) {
            entries.push_back({QString(), QString(), QIcon(), false, true});
        }
    }
    entries.push_back({kManageEnvironmentsValue, texts.manageEnvironments(),
                       ThemedIcon::icon(QStringLiteral("gear"), colors.onSurfaceVariant, 18), false, false});

    auto* menu = new SelectorMenu(entries, kEnvironmentMenuMaxWidth, kMenuMaxHeight, this);
    menu->setObjectName(QStringLiteral("environmentSelectorMenu"));
    connect(menu, &SelectorMenu::chosen, this, &MainScreen::chooseEnvironment);
    m_openMenu = menu;
    menu->popUpBelow(m_environmentButton);
}

void MainScreen::chooseEnvironment(const QString& value) {
    const std::optional<QString> workspaceId = activeWorkspaceId();
    if (!workspaceId) {
        return;
    }
    // Runs as a slot, and Qt does not support exceptions that leave a slot, so a failure is
    // reported here.
    try {
        if (value == kManageEnvironmentsValue) {
            // The tab title is taken in the interface language at the moment of opening.
            m_tabs->openEnvironmentsTab(*workspaceId, AppLocalizations::current().environments());
        } else if (value.startsWith(kSetActivePrefix) && m_environments) {
            // Sent even when the environment is already active: the list reloads either way.
            m_environments->setActive(*workspaceId, value.mid(kSetActivePrefix.size()));
        }
    } catch (...) {
        UnhandledErrorHandler::report(std::current_exception());
    }
}

// The dialog does not block: this method returns right after open(), and the work happens in the
// confirm handler. A blank name closes the dialog.
void MainScreen::createWorkspace() {
    const AppLocalizations& texts = AppLocalizations::current();
    auto* dialog = new NameDialog(
        {texts.newWorkspace(), texts.workspaceName(), texts.workspaceNameHint(), texts.cancel(), texts.create()},
        QString(), NameDialog::EnterKey::Confirms, NameDialog::BlankName::Closes, this);
    dialog->setObjectName(QStringLiteral("createWorkspaceDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaxLength(int(Workspace::kMaxNameLength));
    dialog->setConfirmHandler([this](const QString& name) {
        // The holder hands back the stored workspace, so the new one is selected even when an
        // older workspace has the same name.
        const Workspace created = m_workspaces->createWorkspace(name);
        m_activeId->select(toQString(created.id));
    });
    dialog->open();
}

// The cookie jar comes from the application context, so without an initialised context no dialog
// is opened.
void MainScreen::openCookies() {
    const std::optional<QString> workspaceId = activeWorkspaceId();
    if (!workspaceId || !AppContext::isInitialized()) {
        return;
    }
    auto* dialog = new CookiesDialog(AppContext::instance().workspaceCookies(), workspaceId->toStdString(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void MainScreen::openHistory() {
    const std::optional<QString> workspaceId = activeWorkspaceId();
    if (!workspaceId || !AppContext::isInitialized()) {
        return;
    }
    auto* dialog = new WorkspaceHistoryDialog(m_scope, *workspaceId, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void MainScreen::renameActiveWorkspace() {
    const std::optional<Workspace> workspace = activeWorkspace();
    if (!workspace) {
        return;
    }
    const AppLocalizations& texts = AppLocalizations::current();
    // The field is filled with the stored name and not with shownName, so an unnamed workspace
    // starts with an empty field and the word "Untitled" cannot be saved by accident.
    auto* dialog =
        new NameDialog({texts.renameWorkspace(), texts.workspaceName(), QString(), texts.cancel(), texts.rename()},
                       toQString(workspace->name), NameDialog::EnterKey::Confirms, NameDialog::BlankName::Closes, this);
    dialog->setObjectName(QStringLiteral("renameWorkspaceDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaxLength(int(Workspace::kMaxNameLength));
    // Captured by value, so the name goes to the workspace the dialog was opened for, even if
    // another one becomes active meanwhile.
    const QString id = toQString(workspace->id);
    dialog->setConfirmHandler([this, id](const QString& name) { m_workspaces->renameWorkspace(id, name); });
    dialog->open();
}

void MainScreen::deleteActiveWorkspace() {
    const std::optional<Workspace> workspace = activeWorkspace();
    if (!workspace) {
        return;
    }
    const AppLocalizations& texts = AppLocalizations::current();
    auto* dialog = new ConfirmDialog({texts.deleteWorkspace(), texts.deleteWorkspaceMessage(toQString(workspace->name)),
                                      texts.cancel(), texts.deleteAction()},
                                     this);
    dialog->setObjectName(QStringLiteral("deleteWorkspaceDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString id = toQString(workspace->id);
    // The deletion must come first, since the next step reads what is left in the store. If it
    // throws, the selection stays as it was.
    dialog->setConfirmHandler([this, id] {
        m_workspaces->deleteWorkspace(id);
        afterWorkspaceDeleted(id);
    });
    dialog->open();
}

// Makes sure a workspace is left to select: after deleting the only one, a default workspace is
// created and selected.
void MainScreen::afterWorkspaceDeleted(const QString& deletedId) {
    // deleteWorkspace has already asked the list to reload. The choice of the next workspace reads
    // the store directly: the reloaded list arrives only later.
    WorkspaceRepository& repository = workspaceRepositoryProvider();
    const std::vector<Workspace> remaining = repository.getAll();
    if (remaining.empty()) {
        const Workspace fallback = Workspace::createDefault();
        // Saved before the list is invalidated, so that the reload can find it, and selected last.
        repository.save(fallback);
        m_scope.invalidate(workspaceListProvider);
        m_activeId->select(toQString(fallback.id));
        return;
    }
    // The selection moves only when the deleted workspace is still the active one. The list is not
    // empty here, so front() is valid.
    if (activeWorkspaceId() == deletedId) {
        m_activeId->select(toQString(remaining.front().id));
    }
}

// Unlike the workspace dialogs, this one stays open when the name is blank.
void MainScreen::createCollection() {
    const std::optional<QString> workspaceId = activeWorkspaceId();
    if (!workspaceId) {
        return;
    }
    const AppLocalizations& texts = AppLocalizations::current();
    auto* dialog =
        new NameDialog({texts.newCollection(), texts.collectionName(), QString(), texts.cancel(), texts.create()},
                       QString(), NameDialog::EnterKey::Confirms, NameDialog::BlankName::KeepsOpen, this);
    dialog->setObjectName(QStringLiteral("newCollectionDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Fixes the target workspace when the dialog opens; the collection goes there whichever
    // workspace is active on confirming.
    const QString id = *workspaceId;
    dialog->setConfirmHandler([this, id](const QString& name) {
        // The sidebar watches this list, so the watch below shares its holder and its reload.
        Subscription<CollectionList> collections = m_scope.watch(collectionListProvider(id));
        collections->createCollection(name, id);
    });
    dialog->open();
}

// Shared by the top bar button and the keyboard shortcut.
void MainScreen::openSettingsTab() {
    if (const std::optional<QString> workspaceId = activeWorkspaceId()) {
        m_tabs->openSettingsTab(*workspaceId, AppLocalizations::current().settings());
    }
}

void MainScreen::openImportDialog() {
    const std::optional<QString> workspaceId = activeWorkspaceId();
    if (!workspaceId) {
        return;
    }
    // Both the dialog and the written handler use this copy, so the lists marked stale belong to
    // the workspace the import was started for, not to the one active when it finishes.
    const QString id = *workspaceId;
    try {
        ImportDialog* dialog = ImportDialog::showForWorkspace(id, this);
        // Guarded, so a write that finishes after this screen is gone changes nothing.
        dialog->setWrittenHandler([screen = QPointer<MainScreen>(this), id] {
            if (screen) {
                ImportDialog::markWorkspaceListsStale(screen->m_scope, id);
            }
        });
    } catch (...) {
        UnhandledErrorHandler::report(std::current_exception());
    }
}

void MainScreen::openRequestTab(const QString& requestId, const QString& name) {
    if (const std::optional<QString> workspaceId = activeWorkspaceId()) {
        m_tabs->openRequestTab(*workspaceId, requestId, name);
    }
}

} // namespace vantiro
