/*
 * Shows a workspace's collections, folders and requests as a tree and turns clicks, keys, drags
 * and menu choices on its rows into signals, dialogs and storage writes. After a write the watched
 * lists are invalidated, and their callbacks refill the model, whose resets and insertions reopen
 * rows and finish a pending reveal. Without a filter an open collection has its own pair of
 * watched lists; with one, a single outline of the workspace feeds the model instead. Which rows
 * are open is kept as ids in the model, and the tree view is brought in line with them.
 */
#include "widgets/sidebar.h"

#include "core/preferences/preferences.h"
#include "widgets/curl_request_actions.h"
#include "core/i18n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "domain/repositories/folder_repository.h"
#include "domain/repositories/request_repository.h"
#include "providers/preferences_provider.h"
#include "providers/provider_scope.h"
#include "providers/repository_providers.h"
#include "providers/workspace_tabs.h"
#include "widgets/confirm_dialog.h"
#include "widgets/name_dialog.h"
#include "widgets/progress_spinner.h"
#include "widgets/quick_open_popup.h"
#include "widgets/sidebar_delegate.h"
#include "widgets/themed_icon.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace vantiro {

namespace {

// Rows above and below the viewport whose versions are watched too, so a short scroll shows
// badges that are already known.
constexpr int kVersionMarginRows = 15;
constexpr int kHeaderHeight = 36;
// How long a dragged row hovers over a closed folder before it opens.
constexpr int kAutoExpandDelayMs = 600;

QString toQString(const std::string& text) {
    return QString::fromStdString(text);
}

// A missing id becomes an empty string, which is how the rows carry "no folder"; optionalText
// turns it back into nullopt before it reaches storage.
QString toQString(const std::optional<std::string>& text) {
    return text ? QString::fromStdString(*text) : QString();
}

std::optional<std::string> optionalText(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<std::string>(text.toStdString());
}

QString idOf(const QModelIndex& index) {
    return index.data(SidebarModel::IdRole).toString();
}

// An invalid index has no data, so toInt gives 0 and the result is whichever kind has that value.
// A caller that may hold an invalid index has to test isValid as well, as isContainer does.
SidebarModel::RowKind kindOf(const QModelIndex& index) {
    return static_cast<SidebarModel::RowKind>(index.data(SidebarModel::KindRole).toInt());
}

bool isContainer(const QModelIndex& index) {
    const SidebarModel::RowKind kind = kindOf(index);
    return index.isValid() && (kind == SidebarModel::RowKind::Collection || kind == SidebarModel::RowKind::Folder);
}

// A folder's parent and a request's folder fill the same third field of the row, empty when the
// record has none.
SidebarModel::Row rowOf(const Folder& folder) {
    return {toQString(folder.id), toQString(folder.name), toQString(folder.parentFolderId), folder.sortOrder};
}

// A request from its collection's list or from the workspace's outline.
template <typename Request> SidebarModel::Row rowOf(const Request& request) {
    return {toQString(request.id), toQString(request.name), toQString(request.folderId), request.sortOrder};
}

template <typename Record> QVector<SidebarModel::Row> rowsOf(const std::vector<Record>& records) {
    QVector<SidebarModel::Row> rows;
    rows.reserve(static_cast<qsizetype>(records.size()));
    for (const Record& record : records) {
        // Overload resolution prefers the plain function for a Folder and falls back to the
        // template for the two request types.
        rows.push_back(rowOf(record));
    }
    return rows;
}

// The filter field's shortcut, shown in its hint.
const QKeySequence kFilterShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
const QKeySequence kQuickOpenShortcut(Qt::CTRL | Qt::Key_P);

} // namespace

Sidebar::Sidebar(ProviderScope& scope, QWidget* parent) : QWidget(parent), m_scope(scope) {
    setObjectName(QStringLiteral("sidebar"));
    m_curlActions = new CurlRequestActions(m_scope, this);
    // A QWidget subclass paints the background and border of its style sheet only with this
    // attribute set.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    // The one pixel on the right is left free for the border line that applyTheme draws there;
    // without it the pages would cover the line.
    layout->setContentsMargins(0, 0, 1, 0);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("sidebarStackedWidget"));
    layout->addWidget(m_pages);

    // The pages have to exist before applyTheme, which uses their labels, button, delegate and
    // tree without testing for null.
    buildLoadingPage();
    buildErrorPage();
    buildEmptyPage();
    buildListPage();
    applyTheme();

    // With a zero interval the timeout comes when control is back in the event loop, so a burst of
    // scroll, insert and remove signals ends in one updateWatchedVersions.
    m_visibleTimer.setSingleShot(true);
    m_visibleTimer.setInterval(0);
    connect(&m_visibleTimer, &QTimer::timeout, this, &Sidebar::updateWatchedVersions);
    // Works the same way for the preference: opening several rows in one go, as a reveal does,
    // leads to one write.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(0);
    connect(&m_saveTimer, &QTimer::timeout, this, &Sidebar::writeExpandedState);
    // The path is read when the callback runs. Unlike the collection list in setWorkspaceId, the
    // state is not also read once straight after the watch.
    m_revealRequests = m_scope.watch(sidebarRevealProvider, [this] { revealPath(m_revealRequests->state()); });
}

Sidebar::~Sidebar() {
    // The timer cannot fire once the sidebar is gone, so a pending save is written here. The model
    // it reads is a child object and still exists while the destructor body runs.
    if (m_saveTimer.isActive()) {
        writeExpandedState();
    }
    m_revealRequests.reset();
    // Drop the subscriptions before the model and views they update go away.
    m_outline.reset();
    m_versions.clear();
    m_requestLists.clear();
    m_folderLists.clear();
    m_collections.reset();
}

// This page is added first, which makes it the stack's current one until refreshCollections
// chooses another.
void Sidebar::buildLoadingPage() {
    m_loadingPage = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(m_loadingPage);
    auto* spinner = new ProgressSpinner(28, m_loadingPage);
    spinner->setObjectName(QStringLiteral("sidebarProgressSpinner"));
    layout->addStretch(1);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    m_pages->addWidget(m_loadingPage);
}

void Sidebar::buildErrorPage() {
    m_errorLabel = new QLabel(AppLocalizations::current().error(), m_pages);
    m_errorLabel->setObjectName(QStringLiteral("sidebarErrorLabel"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(m_errorLabel);
}

void Sidebar::buildEmptyPage() {
    const AppLocalizations& texts = AppLocalizations::current();
    m_emptyPage = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(m_emptyPage);
    // Centred in the space below where the list's header stands, which lines it up with the work
    // area's empty state, centred below the tab strip of the same height.
    layout->setContentsMargins(16, kHeaderHeight + 16, 16, 16);
    layout->addStretch(1);
    m_emptyIcon = new QLabel(m_emptyPage);
    m_emptyIcon->setObjectName(QStringLiteral("emptyStateIconLabel"));
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_emptyIcon);
    layout->addSpacing(10);
    m_emptyText = new QLabel(texts.noCollectionsYet(), m_emptyPage);
    m_emptyText->setObjectName(QStringLiteral("emptyStateLabel"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    layout->addWidget(m_emptyText);
    layout->addSpacing(14);
    auto* button = new QPushButton(texts.newCollection(), m_emptyPage);
    button->setObjectName(QStringLiteral("newCollectionButton"));
    button->setProperty("kind", QStringLiteral("filled"));
    button->setCursor(Qt::PointingHandCursor);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(button, &QPushButton::clicked, this, &Sidebar::createCollectionRequested);
    m_pages->addWidget(m_emptyPage);
}

void Sidebar::buildListPage() {
    const AppLocalizations& texts = AppLocalizations::current();
    m_listPage = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(m_listPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // A header with a way to add collections once the list is no longer empty.
    auto* header = new QWidget(m_listPage);
    header->setFixedHeight(kHeaderHeight);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(14, 0, 6, 0);
    m_headerLabel = new QLabel(texts.collections().toUpper(), header);
    m_headerLabel->setObjectName(QStringLiteral("collectionsHeaderLabel"));
    QFont headerFont = m_headerLabel->font();
    headerFont.setPixelSize(11);
    headerFont.setWeight(QFont::DemiBold);
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    m_headerLabel->setFont(headerFont);
    headerLayout->addWidget(m_headerLabel);
    headerLayout->addStretch(1);
    m_addCollectionButton = new QToolButton(header);
    m_addCollectionButton->setObjectName(QStringLiteral("addCollectionButton"));
    m_addCollectionButton->setToolTip(texts.newCollection());
    m_addCollectionButton->setCursor(Qt::PointingHandCursor);
    m_addCollectionButton->setIconSize(QSize(16, 16));
    headerLayout->addWidget(m_addCollectionButton);
    connect(m_addCollectionButton, &QToolButton::clicked, this, &Sidebar::createCollectionRequested);
    layout->addWidget(header);

    auto* filterRow = new QWidget(m_listPage);
    auto* filterLayout = new QHBoxLayout(filterRow);
    filterLayout->setContentsMargins(8, 0, 8, 6);
    m_filterField = new QLineEdit(filterRow);
    m_filterField->setObjectName(QStringLiteral("sidebarFilterLineEdit"));
    // The portable form ("Ctrl+Shift+F") stays short enough for the field in both languages.
    m_filterField->setPlaceholderText(texts.filterRequests() + QStringLiteral(" (") +
                                      kFilterShortcut.toString(QKeySequence::PortableText) + u')');
    m_filterField->setClearButtonEnabled(true);
    filterLayout->addWidget(m_filterField);
    layout->addWidget(filterRow);
    // textChanged is also emitted when code changes the text, so the clear() calls elsewhere in
    // this class run the whole of applyFilter before they return.
    connect(m_filterField, &QLineEdit::textChanged, this, &Sidebar::applyFilter);
    m_filterField->installEventFilter(this);
    auto* shortcut = new QShortcut(kFilterShortcut, this);
    // The window context lets the shortcut work while the focus is outside the sidebar.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &Sidebar::focusFilter);
    auto* quickOpen = new QShortcut(kQuickOpenShortcut, this);
    quickOpen->setContext(Qt::WindowShortcut);
    connect(quickOpen, &QShortcut::activated, this, &Sidebar::openQuickOpen);

    m_model = new SidebarModel(this);
    m_delegate = new SidebarDelegate(this);
    m_delegate->setNoRequestsText(texts.noRequests());

    m_listStack = new QStackedWidget(m_listPage);
    m_tree = new QTreeView(m_listStack);
    m_tree->setObjectName(QStringLiteral("sidebarTreeView"));
    m_tree->setModel(m_model);
    m_tree->setItemDelegate(m_delegate);
    m_tree->setHeaderHidden(true);
    // The delegate draws each row's chevron and indentation, so the whole width is the row's.
    m_tree->setRootIsDecorated(false);
    m_tree->setIndentation(0);
    // Every row has the same height; the view then lays out an expanded collection of thousands of
    // requests without asking for each row's size.
    m_tree->setUniformRowHeights(true);
    // Clicks and double clicks do not open rows by themselves. They reach setExpanded through the
    // event filter, and that method also starts and drops the list watches, which the view knows
    // nothing about.
    m_tree->setItemsExpandable(false);
    m_tree->setExpandsOnDoubleClick(false);
    // The highlighted request is set on the model by setSelectedRequestId, and the row the keys
    // act on is the view's current index, so the view's own selection is not needed.
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    // Reached with Tab; the arrows move between rows and open and close them, Enter or Space taps the
    // current one, F2 renames and Delete deletes it. Clicks do not take the focus.
    m_tree->setFocusPolicy(Qt::TabFocus);
    m_tree->setMouseTracking(true);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tree->setAnimated(false);
    // Drags start here (see startDrag); the view shows where a row would land and hands the drop to
    // the model, which asks for the move.
    m_tree->setDragDropMode(QAbstractItemView::DragDrop);
    m_tree->setDefaultDropAction(Qt::MoveAction);
    m_tree->setDropIndicatorShown(true);
    m_tree->setAutoExpandDelay(kAutoExpandDelayMs);
    // Mouse events arrive at the viewport and key presses at the tree itself, so both are
    // filtered, and eventFilter tells them apart by the watched object.
    m_tree->viewport()->installEventFilter(this);
    m_tree->installEventFilter(this);
    m_listStack->addWidget(m_tree);

    m_noMatchesLabel = new QLabel(texts.noMatches(), m_listStack);
    m_noMatchesLabel->setObjectName(QStringLiteral("sidebarNoMatchesLabel"));
    m_noMatchesLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_noMatchesLabel->setContentsMargins(16, 24, 16, 16);
    m_listStack->addWidget(m_noMatchesLabel);
    layout->addWidget(m_listStack, 1);

    // These connections come after setModel, where the view connects its own slots. Slots run in
    // the order they were connected, so the view already knows about new rows when
    // reapplyExpansion or expandInserted opens them.
    connect(m_model, &QAbstractItemModel::modelReset, this, &Sidebar::reapplyExpansion);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &Sidebar::expandInserted);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &Sidebar::scheduleVisibleUpdate);
    connect(m_model, &SidebarModel::moveRequested, this, &Sidebar::moveRow);
    connect(m_tree->verticalScrollBar(), &QScrollBar::valueChanged, this, &Sidebar::scheduleVisibleUpdate);
    // The view opens rows by itself while a drag hovers over them, and may close them again; take either as the
    // user's, so that the sidebar's state (what the rows draw, what a restart reopens) stays the view's.
    const auto followView = [this](const QModelIndex& index, bool expanded) {
        // The flag is set while the sidebar itself opens or closes rows in the view. Without this
        // test those signals would come back into setExpanded as if the user had caused them.
        if (!m_syncingView && isContainer(index)) {
            setExpanded(idOf(index), expanded);
        }
        scheduleVisibleUpdate();
    };
    connect(m_tree, &QTreeView::expanded, this, [followView](const QModelIndex& index) { followView(index, true); });
    connect(m_tree, &QTreeView::collapsed, this, [followView](const QModelIndex& index) { followView(index, false); });

    m_pages->addWidget(m_listPage);
}

void Sidebar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Re-colour only when the theme itself changed: applying it changes palettes and style
    // sheets, which come back here as change events.
    if ((event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) &&
        m_appliedTheme != &AppTheme::current()) {
        applyTheme();
    }
}

void Sidebar::applyTheme() {
    // Stored before anything is changed, because setStyleSheet below sends a style change at once,
    // and changeEvent would otherwise call this method again from inside itself.
    m_appliedTheme = &AppTheme::current();
    const ColorScheme& colors = AppTheme::current().colors();
    // A style sheet selector writes the namespace separator "::" as two dashes. Naming the class
    // keeps the border and background off the child widgets.
    setStyleSheet(QStringLiteral("vantiro--Sidebar { background-color: %1; border-right: 1px solid %2; }"
                                 "vantiro--Sidebar QTreeView { background-color: transparent; }")
                      .arg(AppTheme::css(colors.surface), AppTheme::css(colors.outlineVariant)));
    QPalette errorPalette = m_errorLabel->palette();
    errorPalette.setColor(QPalette::WindowText, colors.error);
    m_errorLabel->setPalette(errorPalette);
    QPalette muted = m_emptyText->palette();
    muted.setColor(QPalette::WindowText, colors.onSurfaceVariant);
    m_emptyText->setPalette(muted);
    m_headerLabel->setPalette(muted);
    m_emptyIcon->setPixmap(ThemedIcon::pixmap(
        QStringLiteral("folder_open"), AppTheme::withOpacity(colors.onSurfaceVariant, 0.6), 40, devicePixelRatioF()));
    m_addCollectionButton->setIcon(ThemedIcon::icon(QStringLiteral("plus"), colors.onSurfaceVariant, 16));
    if (auto* button = m_emptyPage->findChild<QPushButton*>(QStringLiteral("newCollectionButton"))) {
        button->setIcon(ThemedIcon::icon(QStringLiteral("plus"), colors.onPrimary, 16));
    }
    m_delegate->setColors({colors.onSurface, colors.onSurfaceVariant, colors.primary, colors.selectedRow,
                           AppTheme::withOpacity(colors.onSurface, 0.06), colors.onSurfaceVariant,
                           AppTheme::withOpacity(colors.primary, 0.22)});
    m_noMatchesLabel->setPalette(muted);
    m_tree->viewport()->update();
}

// One key per workspace: for the id "w1" it is "sidebar_expanded/w1", and its value lists the open
// collections and folders, one id per line.
QString Sidebar::expandedPreferenceKey(const QString& workspaceId) {
    return QStringLiteral("sidebar_expanded/") + workspaceId;
}

void Sidebar::setWorkspaceId(const QString& workspaceId) {
    // The second test matters for the first call: m_workspaceId starts empty, and an empty id
    // passed in would otherwise count as already shown although nothing is watched yet.
    if (workspaceId == m_workspaceId && m_collections) {
        return;
    }
    // This has to happen before m_workspaceId changes, since writeExpandedState builds its key
    // from that field and would store the old workspace's ids under the new one.
    if (m_saveTimer.isActive()) {
        writeExpandedState();
    }
    m_workspaceId = workspaceId;
    m_pendingReveal.reset();
    m_outline.reset();
    m_versions.clear();
    m_requestLists.clear();
    m_folderLists.clear();
    // Clearing the field runs applyFilter at once. The outline was dropped above so that
    // applyFilter finds none and skips the step that hands the tree back to the old workspace's
    // lists.
    m_filterField->clear();
    m_model->setCollections({});
    // The ids are loaded before the collections arrive, so that refreshCollections can tell from
    // them which collections to watch, and expandInserted can open the rows as they come in.
    loadExpandedState();
    m_collections = m_scope.watch(collectionListProvider(workspaceId), [this] { refreshCollections(); });
    refreshCollections();
}

// A missing service or preference gives an empty list, which means that everything starts closed.
// The ids go straight to the model and not through setExpanded, so loading them neither schedules
// a save nor starts watches.
void Sidebar::loadExpandedState() {
    Preferences* preferences = m_scope.service<Preferences>();
    const std::optional<QString> stored =
        preferences != nullptr ? preferences->getString(expandedPreferenceKey(m_workspaceId)) : std::nullopt;
    const QStringList ids = stored ? stored->split(u'\n', Qt::SkipEmptyParts) : QStringList();
    // Start from nothing: ids of the last workspace must not leak into this one.
    for (const QString& id : m_model->expandedIds()) {
        m_model->setExpanded(id, false);
    }
    for (const QString& id : ids) {
        m_model->setExpanded(id, true);
    }
}

void Sidebar::saveExpandedState() {
    // Rows opened while filtering are temporary, so they are kept out of the preference.
    if (!m_model->isFiltering()) {
        m_saveTimer.start();
    }
}

void Sidebar::writeExpandedState() {
    // The destructor and setWorkspaceId call this directly while the timer is pending. Left
    // running, it would fire a second time, after a switch under the new workspace's key.
    m_saveTimer.stop();
    Preferences* preferences = m_scope.service<Preferences>();
    if (preferences == nullptr || m_workspaceId.isEmpty()) {
        return;
    }
    QStringList ids = m_model->expandedIds();
    // Sorted so that the same set of open rows gives the same stored text, whatever order the
    // model returns them in.
    ids.sort();
    preferences->setString(expandedPreferenceKey(m_workspaceId), ids.join(u'\n'));
}

void Sidebar::setSelectedRequestId(const std::optional<QString>& requestId) {
    // Compared before the field is overwritten. Passing the request that is already selected again
    // then leaves the scroll position alone.
    const bool changed = requestId != m_selectedRequestId;
    m_selectedRequestId = requestId;
    m_model->setSelectedRequestId(requestId);
    // openNewRequestDialog stores the id of the request it has just made, and that one selection
    // skips the reveal. The id is then forgotten, so coming back to the request later reveals it
    // as usual.
    if (requestId && requestId == m_createdRequestId) {
        m_createdRequestId.reset();
    } else if (changed && requestId) {
        revealRequest(*requestId);
    }
}

void Sidebar::refreshCollections() {
    const auto& state = m_collections->state();
    if (state.showsLoading()) {
        m_pages->setCurrentWidget(m_loadingPage);
        return;
    }
    const std::vector<Collection>* list = state.shownValue();
    if (list == nullptr) {
        // Reached only when there is no value to show. A state that has an error but still a value
        // keeps the list on screen, as the test above looks at the value and not at the error.
        m_pages->setCurrentWidget(state.hasError() ? static_cast<QWidget*>(m_errorLabel) : m_loadingPage);
        return;
    }
    m_pages->setCurrentWidget(list->empty() ? m_emptyPage : m_listPage);

    QVector<SidebarModel::Row> rows;
    rows.reserve(static_cast<qsizetype>(list->size()));
    QSet<QString> present;
    for (const Collection& collection : *list) {
        const QString id = toQString(collection.id);
        rows.push_back({id, toQString(collection.name)});
        present.insert(id);
    }
    // A deleted collection's lists are no longer shown, so nothing needs to watch them.
    for (auto it = m_requestLists.begin(); it != m_requestLists.end();) {
        if (!present.contains(it->first)) {
            // The folder list goes first, because it->first is the key stored inside
            // m_requestLists and is destroyed with the entry that the next line erases.
            m_folderLists.erase(it->first);
            it = m_requestLists.erase(it);
        } else {
            ++it;
        }
    }
    m_model->setCollections(rows);
    // Must follow setCollections, since it walks the model's collections. It picks up those that
    // have just appeared and were left open, such as at start-up, when the ids come from the
    // preference.
    watchExpandedCollections();
    // While filtering, the rows come from the outline, so a collection that was added or removed
    // needs that reloaded as well.
    if (m_outline) {
        m_scope.invalidate(workspaceOutlineProvider(m_workspaceId));
    }
    updateFilterPage();
}

void Sidebar::watchExpandedCollections() {
    for (int i = 0; i < m_model->collectionCount(); ++i) {
        const QString id = m_model->collectionIdAt(i);
        // A collection that already has its watches is skipped, so this can be called repeatedly,
        // after a change of the list and after a filter ends, without watching anything twice.
        if (m_model->isExpanded(id) && m_requestLists.find(id) == m_requestLists.end()) {
            watchContents(id);
        }
    }
}

// Stores both watches and then reads them once, for values that are already there. A callback that
// comes between the two assignments finds no folder list yet, and refreshContents returns without
// touching the rows.
void Sidebar::watchContents(const QString& collectionId) {
    m_requestLists[collectionId] =
        m_scope.watch(requestListProvider(collectionId), [this, collectionId] { refreshContents(collectionId); });
    m_folderLists[collectionId] =
        m_scope.watch(folderListProvider(collectionId), [this, collectionId] { refreshContents(collectionId); });
    refreshContents(collectionId);
}

void Sidebar::refreshContents(const QString& collectionId) {
    const auto requests = m_requestLists.find(collectionId);
    const auto folders = m_folderLists.find(collectionId);
    if (requests == m_requestLists.end() || folders == m_folderLists.end() || !requests->second || !folders->second) {
        return;
    }
    const auto& requestState = requests->second->state();
    const auto& folderState = folders->second->state();
    if (requestState.isLoading() || folderState.isLoading()) {
        // A reload on its way: the rows shown stay until both lists have their new values, so a
        // write that invalidates both rebuilds the tree once, not once per list and stage.
        return;
    }
    if (m_outline) {
        // While filtering the rows come from the outline, which has the URLs the filter searches;
        // a list that changed means the outline is out of date too.
        m_scope.invalidate(workspaceOutlineProvider(m_workspaceId));
        return;
    }
    const std::vector<HttpRequest>* requestList = requestState.shownValue();
    const std::vector<Folder>* folderList = folderState.shownValue();
    if (requestList != nullptr && folderList != nullptr) {
        // Both lists go in together, because the model needs the folders to place the requests;
        // one list alone is not passed on.
        m_model->setContents(collectionId, SidebarModel::LoadState::Loaded, rowsOf(*folderList), rowsOf(*requestList));
        // A pending reveal may be waiting for these rows. If the insertion has already finished it
        // through expandInserted, nothing is pending any more and this call does nothing.
        finishReveal();
    } else if (requestState.hasError() || folderState.hasError()) {
        // Shown as failed only if a list has no value to show. With values for both lists the
        // branch above is taken, even if one of them carries an error.
        m_model->setContents(collectionId, SidebarModel::LoadState::Failed, {}, {});
    }
    // While a freshly watched list loads, the rows from the last time it was open stay until the
    // new ones arrive, which avoids a flash of an empty collection on every re-expansion.
}

void Sidebar::refreshOutline() {
    if (!m_outline) {
        return;
    }
    const WorkspaceOutlineData* outline = m_outline->state().shownValue();
    // Until the outline has a value, the rows that were there before the filter stay in the model.
    if (outline == nullptr) {
        return;
    }
    QHash<QString, QVector<SidebarModel::Row>> folders;
    QHash<QString, QVector<SidebarModel::Row>> requests;
    for (const Folder& folder : outline->folders) {
        folders[toQString(folder.collectionId)].push_back(rowOf(folder));
    }
    for (const RequestSummary& request : outline->requests) {
        const QString id = toQString(request.id);
        requests[toQString(request.collectionId)].push_back(rowOf(request));
        // The method and URL are kept per request id, apart from the rows, and are set before
        // setAllContents so that both are known when the rows arrive.
        m_model->setRequestMethod(id, toQString(request.method));
        m_model->setRequestUrl(id, toQString(request.url));
    }
    QHash<QString, SidebarModel::Contents> contents;
    // Goes by the model's collections and not by the hashes. A collection without folders or
    // requests still gets an entry, with two empty lists, and rows of a collection the model does
    // not have are left out.
    for (int i = 0; i < m_model->collectionCount(); ++i) {
        const QString collectionId = m_model->collectionIdAt(i);
        contents.insert(collectionId, {folders.value(collectionId), requests.value(collectionId)});
    }
    m_model->setAllContents(contents);
    updateFilterPage();
}

void Sidebar::invalidateContents(QStringList collectionIds) {
    // A move within one collection passes the same id twice, as source and target. {"c1", "c1"}
    // becomes {"c1"}, so its lists are invalidated once.
    collectionIds.removeDuplicates();
    for (const QString& collectionId : std::as_const(collectionIds)) {
        m_scope.invalidate(requestListProvider(collectionId));
        m_scope.invalidate(folderListProvider(collectionId));
    }
    if (m_outline) {
        m_scope.invalidate(workspaceOutlineProvider(m_workspaceId));
    }
}

// Brings four things in line, in this order: the model's flag, the scheduled save, the
// collection's list watches and the view. For an id that has no row yet only the first two happen,
// and expandInserted opens the row when it arrives. Calling it with the state a row already has is
// harmless: the save is skipped, an existing watch is kept and the view is left alone.
void Sidebar::setExpanded(const QString& id, bool expanded) {
    const QModelIndex index = rowIndex(id);
    const bool isCollection = index.isValid() && kindOf(index) == SidebarModel::RowKind::Collection;
    if (m_model->isExpanded(id) != expanded) {
        m_model->setExpanded(id, expanded);
        saveExpandedState();
    }
    // While filtering the outline has every collection's rows, and what is opened or closed then is
    // forgotten with the filter.
    if (isCollection && !m_model->isFiltering()) {
        if (expanded && m_requestLists.find(id) == m_requestLists.end()) {
            watchContents(id);
        } else if (!expanded) {
            // A closed collection is not watched, so changes to it load nothing. Its rows stay in
            // the model until the next opening brings fresh lists.
            m_requestLists.erase(id);
            m_folderLists.erase(id);
        }
    }
    if (index.isValid()) {
        syncViewExpansion(index, expanded);
    }
}

void Sidebar::syncViewExpansion(const QModelIndex& index, bool expanded) {
    if (m_tree->isExpanded(index) == expanded) {
        return;
    }
    // setExpanded on the view emits its signal before it returns, so the flag covers just this
    // call. followView then skips the state change but still schedules the update of the visible
    // rows.
    m_syncingView = true;
    m_tree->setExpanded(index, expanded);
    m_syncingView = false;
}

void Sidebar::toggleCollection(const QString& collectionId) {
    // An id that is no longer a collection is ignored. Otherwise the signal goes out on closing as
    // well as on opening, since either one is a tap on the collection.
    if (!m_model->collectionIndex(collectionId).isValid()) {
        return;
    }
    setExpanded(collectionId, !m_model->isExpanded(collectionId));
    emit collectionSelected(collectionId);
}

void Sidebar::reapplyExpansion() {
    // Treats a reset as if the top-level rows had all just been inserted. An empty model gives the
    // range 0 to -1, so no row is visited, but the reveal and the visible rows are still looked
    // at.
    expandInserted(QModelIndex(), 0, m_model->rowCount() - 1);
}

void Sidebar::expandInserted(const QModelIndex& parent, int first, int last) {
    // Rows arriving (a loaded collection, a moved folder, the filter's results) open as they were
    // left; walked with a stack, as deep as the folders go.
    std::vector<QModelIndex> pending;
    for (int row = first; row <= last; ++row) {
        pending.push_back(m_model->index(row, 0, parent));
    }
    m_syncingView = true;
    while (!pending.empty()) {
        const QModelIndex index = pending.back();
        pending.pop_back();
        // Requests and closed containers end the walk at that point. With an open collection
        // holding an open folder A and a closed folder B, the children of A are visited and those
        // of B are not.
        if (!isContainer(index) || !m_model->isExpanded(idOf(index))) {
            continue;
        }
        m_tree->expand(index);
        for (int row = 0; row < m_model->rowCount(index); ++row) {
            pending.push_back(m_model->index(row, 0, index));
        }
    }
    m_syncingView = false;
    // Called after the flag is cleared, because a reveal may open rows through setExpanded, which
    // sets and clears the same flag itself.
    finishReveal();
    scheduleVisibleUpdate();
}

// Finds a row by id alone, for callers such as finishReveal that do not know its kind. The result
// is invalid when the id is neither a folder, a collection nor a request in the model.
QModelIndex Sidebar::rowIndex(const QString& id) const {
    const QModelIndex folder = m_model->folderIndex(id);
    if (folder.isValid()) {
        return folder;
    }
    const QModelIndex collection = m_model->collectionIndex(id);
    return collection.isValid() ? collection : m_model->requestIndex(id);
}

void Sidebar::revealRequest(const QString& requestId) {
    if (m_model->isFiltering()) {
        // Shown already if it matches; revealed when the filter is cleared.
        m_pendingReveal = requestId;
        return;
    }
    // A row that is already in the model needs no storage lookup; finishReveal opens its parents
    // and scrolls to it.
    QModelIndex index = m_model->requestIndex(requestId);
    if (!index.isValid()) {
        // Not loaded yet: open what leads to it from storage, and scroll once its row arrives.
        std::optional<RequestPlace> place;
        try {
            place = folderRepositoryProvider().findRequestPlace(requestId.toStdString());
        } catch (const std::exception&) {
            return; // before start-up or after the file went away: nothing to reveal
        }
        if (!place || !m_model->collectionIndex(toQString(place->collectionId)).isValid()) {
            return;
        }
        // Set before the collection is opened, since its lists may already have values. In that
        // case refreshContents runs inside setExpanded and finishes the reveal there.
        m_pendingReveal = requestId;
        for (const std::string& folderId : place->folderPath) {
            // The folders may have no rows yet, so they are only marked as open in the model. Once
            // the collection's contents arrive, expandInserted reads the marks and opens them from
            // the top down.
            m_model->setExpanded(toQString(folderId), true);
        }
        setExpanded(toQString(place->collectionId), true);
        // setExpanded schedules a save only if the collection's own flag changed. The folders were
        // marked directly on the model, so an open collection with closed folders needs this call.
        saveExpandedState();
        finishReveal();
        return;
    }
    m_pendingReveal = requestId;
    finishReveal();
}

// The path starts with a collection id, goes on through folders and ends with the row to show. An
// unknown collection ends it before anything changes.
void Sidebar::revealPath(const QStringList& path) {
    if (path.isEmpty() || !m_model->collectionIndex(path.first()).isValid()) {
        return;
    }
    // finishReveal does nothing while the model filters, so the filter has to go first. clear()
    // runs applyFilter at once, and the normal rows are requested again before the path is opened.
    if (!m_filterField->text().isEmpty()) {
        m_filterField->clear();
    }
    // Opens what lies between the collection and the target. For {c, f1, f2} only f1 is marked,
    // since f2 is the target and is just scrolled to; for {c} the loop does not run, and the
    // collection is not opened either.
    for (qsizetype i = 1; i + 1 < path.size(); ++i) {
        m_model->setExpanded(path[i], true);
    }
    m_pendingReveal = path.last();
    if (path.size() > 1) {
        setExpanded(path.first(), true);
    }
    saveExpandedState();
    finishReveal();
}

// May be called at any time: it returns at once if nothing is pending and leaves the request
// pending if the row is not there yet. The calls after new rows arrive then try again.
void Sidebar::finishReveal() {
    if (!m_pendingReveal || m_model->isFiltering()) {
        return;
    }
    // Persistent, because opening the parents below can load contents and insert rows, which would
    // make a plain index stale.
    const QPersistentModelIndex index = rowIndex(*m_pendingReveal);
    if (!index.isValid()) {
        return;
    }
    // Cleared before any row is opened. setExpanded can lead back here through refreshContents or
    // expandInserted, and that inner call must find nothing left to do.
    m_pendingReveal.reset();
    QStringList closed;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) {
        // Checks the model and the view separately, since a folder can be marked open in the model
        // while the view has not opened it yet. For a request in f2, inside f1, inside c, with
        // nothing open, prepending gives c, f1, f2.
        if (!m_model->isExpanded(idOf(up)) || !m_tree->isExpanded(up)) {
            closed.prepend(idOf(up));
        }
    }
    // From the collection down, so each row is in the view when it opens.
    for (const QString& id : std::as_const(closed)) {
        setExpanded(id, true);
    }
    // Tested again, because the steps above may have replaced the rows and taken this one away.
    if (index.isValid()) {
        m_tree->scrollTo(index);
        m_tree->setCurrentIndex(index);
    }
}

void Sidebar::focusFilter() {
    m_filterField->setFocus(Qt::ShortcutFocusReason);
    m_filterField->selectAll();
}

QuickOpenPopup* Sidebar::quickOpenPopup() const {
    return m_quickOpen;
}

void Sidebar::openQuickOpen() {
    if (m_workspaceId.isEmpty()) {
        return;
    }
    if (m_quickOpen) {
        m_quickOpen->close();
        m_quickOpen->deleteLater();
    }
    // A new one each time: it belongs to the workspace shown now.
    m_quickOpen = new QuickOpenPopup(
        m_scope, m_workspaceId,
        [model = QPointer<SidebarModel>(m_model)](const QString& collectionId) {
            // The popup keeps this function, so it holds the model through a QPointer and answers
            // with an empty name once the model is destroyed.
            return model ? model->collectionName(collectionId) : QString();
        },
        this);
    m_quickOpen->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_quickOpen, &QuickOpenPopup::requestChosen, this, &Sidebar::requestSelected);
    m_quickOpen->popUp(window());
}

void Sidebar::applyFilter(const QString& text) {
    // Text made of blanks counts as no filter, so typing a space into the empty field does not
    // load the outline.
    const bool filtering = !text.trimmed().isEmpty();
    if (filtering && !m_outline) {
        // Every folder and request of the workspace, with the URLs the filter also searches.
        m_outline = m_scope.watch(workspaceOutlineProvider(m_workspaceId), [this] { refreshOutline(); });
    }
    // Read before setFilter changes it, to notice the first step from no filter to a filter.
    const bool wasFiltering = m_model->isFiltering();
    m_model->setFilter(text);
    if (filtering && !wasFiltering) {
        // The outline may already have a value when it is first watched, and then no callback is
        // due. Later keystrokes need no refill, because the model filters the rows it has.
        refreshOutline();
    }
    if (!filtering && m_outline) {
        // Has to come before refreshContents below. With the outline still set, that method would
        // invalidate it and return without giving the model the collection's own rows.
        m_outline.reset();
        // The collections' own lists take over again, and the expand state from before returns.
        watchExpandedCollections();
        for (const auto& entry : m_requestLists) {
            refreshContents(entry.first);
        }
        // The view's open rows come from the filtered tree, so they are opened again from the
        // model's ids.
        reapplyExpansion();
    }
    updateFilterPage();
}

void Sidebar::updateFilterPage() {
    // An empty tree without a filter keeps the tree page. The message is for a filter that leaves
    // no rows.
    const bool noMatches = m_model->isFiltering() && m_model->rowCount() == 0;
    m_listStack->setCurrentWidget(noMatches ? static_cast<QWidget*>(m_noMatchesLabel) : m_tree);
}

void Sidebar::scheduleVisibleUpdate() {
    // A timer that is already running is left alone, so continuous scrolling cannot keep pushing
    // the update back.
    if (!m_visibleTimer.isActive()) {
        m_visibleTimer.start();
    }
}

// Works out which requests are on screen or close to it, drops the version watches of the others
// and adds the missing ones. This keeps the number of watches tied to the height of the view and
// not to the size of the workspace.
void Sidebar::updateWatchedVersions() {
    QSet<QString> wanted;
    // With another page in front or no rows, the wanted set stays empty and the loop further down
    // drops the watches that are left.
    if (m_pages->currentWidget() == m_listPage && m_model->rowCount() > 0) {
        const int rowHeight = SidebarDelegate::kRowHeight;
        const int viewportHeight = m_tree->viewport()->height();
        QModelIndex index = m_tree->indexAt(QPoint(1, 1));
        if (!index.isValid()) {
            index = m_model->index(0, 0);
        }
        // Walks up from the first visible row to include the margin above it, and stops early at
        // the top of the tree.
        for (int i = 0; i < kVersionMarginRows; ++i) {
            const QModelIndex above = m_tree->indexAbove(index);
            if (!above.isValid()) {
                break;
            }
            index = above;
        }
        // The rows that fit, two more for rows cut off at the edges, and the margin twice, as the
        // walk starts above the viewport. With a viewport of 600 pixels and rows of 30 it would be
        // 20 + 2 + 30 = 52 rows. Rows that are not requests count towards the limit too.
        const int limit = viewportHeight / rowHeight + 2 + 2 * kVersionMarginRows;
        for (int i = 0; i < limit && index.isValid(); ++i) {
            if (kindOf(index) == SidebarModel::RowKind::Request) {
                wanted.insert(idOf(index));
            }
            index = m_tree->indexBelow(index);
        }
    }

    // Watches that are still wanted are left untouched, so a scroll by one row changes a watch or
    // two and does not reload the badges that stay in view.
    for (auto it = m_versions.begin(); it != m_versions.end();) {
        if (!wanted.contains(it->first)) {
            it = m_versions.erase(it);
        } else {
            ++it;
        }
    }
    for (const QString& requestId : std::as_const(wanted)) {
        if (m_versions.find(requestId) == m_versions.end()) {
            m_versions[requestId] =
                m_scope.watch(versionListProvider(requestId), [this, requestId] { refreshMethod(requestId); });
            // Read once straight away, for versions that are already loaded. The watch must be in
            // the map by then, as refreshMethod looks it up there.
            refreshMethod(requestId);
        }
    }
}

void Sidebar::refreshMethod(const QString& requestId) {
    const auto found = m_versions.find(requestId);
    if (found == m_versions.end() || !found->second) {
        return;
    }
    const auto& state = found->second->state();
    if (const std::vector<RequestVersion>* versions = state.shownValue()) {
        // The badge shows the method of the version with the lowest sortOrder, wherever it stands
        // in the list: with orders 2, 0, 1 that is the second one. With equal orders min_element
        // takes the earlier one, and with no versions the method is set to an empty string.
        const auto first =
            std::min_element(versions->begin(), versions->end(), [](const RequestVersion& a, const RequestVersion& b) {
                return a.sortOrder < b.sortOrder;
            });
        m_model->setRequestMethod(requestId,
                                  first == versions->end()
                                      ? QString()
                                      : QString::fromUtf8(toValue(first->method).data(),
                                                          static_cast<qsizetype>(toValue(first->method).size())));
    } else if (state.hasError()) {
        m_model->setRequestMethod(requestId, QString());
    }
    // While loading the badge keeps the last method it showed (GET for a row seen for the first time).
}

// Serves three objects: the filter field, the tree and the tree's viewport. Returning true ends
// the event here, while false passes it on to the object's own handling.
bool Sidebar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_filterField && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Escape is taken only when there is text to clear. In an empty field it goes on, so
        // whatever else listens for it still gets it.
        if (key->key() == Qt::Key_Escape && !m_filterField->text().isEmpty()) {
            m_filterField->clear();
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            // On into the results, as in a file manager's search.
            m_tree->setFocus(Qt::TabFocusReason);
            m_tree->setCurrentIndex(m_model->index(0, 0));
            return true;
        }
        return false;
    }
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        return handleKey(static_cast<QKeyEvent*>(event));
    }
    if (watched != m_tree->viewport()) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The press is only remembered; the release or a long enough move decides what it was.
            // Taking the event keeps the view from starting its own handling of the click or a
            // drag.
            m_pressPosition = mouse->position().toPoint();
            m_pressedIndex = m_tree->indexAt(m_pressPosition);
            return true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if ((mouse->buttons() & Qt::LeftButton) != 0 && m_pressedIndex.isValid() &&
            (mouse->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
            // Copied before the pressed index is reset. The reset makes the release that ends the
            // drag match no row, so a drag is not also counted as a tap.
            const QModelIndex dragged = m_pressedIndex;
            m_pressedIndex = QPersistentModelIndex();
            startDrag(dragged);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        // The second press of a double click: taps are counted on release, so one tap is enough. On a folder or a
        // collection it opens the settings.
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_tree->indexAt(mouse->position().toPoint());
        // NoRequests stands in for "no row here", since neither it nor a request has settings to
        // open.
        const SidebarModel::RowKind kind = index.isValid() ? kindOf(index) : SidebarModel::RowKind::NoRequests;
        if (mouse->button() == Qt::LeftButton &&
            (kind == SidebarModel::RowKind::Collection || kind == SidebarModel::RowKind::Folder)) {
            runRowAction(sidebar_menu::Action::Settings, index);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) {
            return false;
        }
        const QPoint position = mouse->position().toPoint();
        const QModelIndex index = m_tree->indexAt(position);
        // A tap needs press and release on the same row. After a double click the second release
        // finds no pressed row, because the first release reset it and the double-click event does
        // not set it, so the row is tapped once.
        const bool sameRow = index.isValid() && QPersistentModelIndex(index) == m_pressedIndex;
        m_pressedIndex = QPersistentModelIndex();
        if (!sameRow) {
            return true;
        }
        const QRect row = m_tree->visualRect(index);
        // The menu button is painted by the delegate and is no widget of its own, so a click on it
        // is recognised by position, with the same rectangle the delegate provides.
        if (kindOf(index) != SidebarModel::RowKind::NoRequests &&
            SidebarDelegate::menuButtonRect(row).contains(position)) {
            const QRect button = SidebarDelegate::menuButtonRect(row);
            openRowMenu(index, m_tree->viewport()->mapToGlobal(button.bottomLeft()));
        } else {
            tapRow(index);
        }
        return true;
    }
    case QEvent::ContextMenu: {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        const QModelIndex index = m_tree->indexAt(menuEvent->pos());
        if (index.isValid() && kindOf(index) != SidebarModel::RowKind::NoRequests) {
            openRowMenu(index, menuEvent->globalPos());
        }
        return true;
    }
    case QEvent::Resize:
        // A taller viewport shows more rows, whose versions are then watched as well. The event
        // goes on to the view, which still has to lay itself out.
        scheduleVisibleUpdate();
        return false;
    default:
        return false;
    }
}

bool Sidebar::handleKey(QKeyEvent* event) {
    QModelIndex current = m_tree->currentIndex();
    // Without a current row the first one becomes current. Up and Down stop there, so the first
    // press lands on the top row and does not skip past it, while the other keys act on that row
    // right away.
    if (!current.isValid()) {
        current = m_model->index(0, 0);
        if (!current.isValid()) {
            return false;
        }
        m_tree->setCurrentIndex(current);
        if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
            return true;
        }
    }
    const bool container = isContainer(current);
    const QString id = idOf(current);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        tapRow(current);
        return true;
    case Qt::Key_F2:
        runRowAction(sidebar_menu::Action::Rename, current);
        return true;
    case Qt::Key_Delete:
        runRowAction(sidebar_menu::Action::Delete, current);
        return true;
    case Qt::Key_Right:
        // Opens a closed row; on an open one, steps to its first child.
        if (container && !m_model->isExpanded(id)) {
            // A collection may be opened without children, because opening is what loads them. A
            // folder has to have some, as its contents come with the collection's lists.
            if (kindOf(current) == SidebarModel::RowKind::Collection) {
                toggleCollection(id);
            } else if (m_model->hasChildren(current)) {
                setExpanded(id, true);
            }
        } else if (container && m_model->rowCount(current) > 0) {
            m_tree->setCurrentIndex(m_model->index(0, 0, current));
        }
        return true;
    case Qt::Key_Left:
        // Closes an open row; from a closed one or a request, steps up to the parent.
        if (container && m_model->isExpanded(id)) {
            // Collections go through toggleCollection, which also reports them as selected;
            // folders have no such signal.
            if (kindOf(current) == SidebarModel::RowKind::Collection) {
                toggleCollection(id);
            } else {
                setExpanded(id, false);
            }
        } else if (current.parent().isValid()) {
            m_tree->setCurrentIndex(current.parent());
        }
        return true;
    case Qt::Key_Escape:
        if (!m_filterField->text().isEmpty()) {
            m_filterField->clear();
            return true;
        }
        return false;
    default:
        // Up, Down, Home, End and paging are the view's own.
        return false;
    }
}

void Sidebar::tapRow(const QModelIndex& index) {
    switch (kindOf(index)) {
    case SidebarModel::RowKind::Collection:
        toggleCollection(idOf(index));
        break;
    case SidebarModel::RowKind::Folder:
        setExpanded(idOf(index), !m_model->isExpanded(idOf(index)));
        break;
    case SidebarModel::RowKind::Request:
        // The tree does not mark the request itself. The highlight follows when
        // setSelectedRequestId is called with the id.
        emit requestSelected(idOf(index), index.data(Qt::DisplayRole).toString());
        break;
    case SidebarModel::RowKind::NoRequests:
        break;
    }
}

// Builds the drag by hand, because eventFilter keeps the press from the view, and so the view does
// not start one. Collections cannot be dragged, and a row without mime data is left where it is.
void Sidebar::startDrag(const QModelIndex& index) {
    const SidebarModel::RowKind kind = kindOf(index);
    if (kind != SidebarModel::RowKind::Folder && kind != SidebarModel::RowKind::Request) {
        return;
    }
    QMimeData* data = m_model->mimeData({index});
    if (data == nullptr) {
        return;
    }
    // exec runs an event loop of its own, in which the tree, the drag's parent, may be destroyed.
    // The QPointer shows afterwards whether there is still a drag to delete.
    QPointer<QDrag> drag = new QDrag(m_tree);
    drag->setMimeData(data);
    const QRect row = m_tree->visualRect(index);
    // The row drawn afresh rather than grabbed: a grab keeps the hover it had when the press began, and its menu
    // button then travels beside the one of the row under the pointer.
    const qreal ratio = m_tree->devicePixelRatioF();
    // Sized in device pixels: a row of 200 by 30 on a screen with ratio 2 needs a pixmap of 400 by
    // 60. With the ratio set on it, painting below still uses the row's own 200 by 30.
    QPixmap pixmap(row.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    QWidget* viewport = m_tree->viewport();
    pixmap.fill(AppTheme::current().colors().surface); // the sidebar's own background; the tree is transparent
    QStyleOptionViewItem option;
    option.initFrom(viewport);
    option.widget = m_tree;
    option.font = m_tree->font();
    // The pixmap holds just this row, so it is painted at the origin and not at its place in the
    // view.
    option.rect = QRect(QPoint(0, 0), row.size());
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    {
        // The inner scope ends the painter before the pixmap is handed to the drag.
        QPainter painter(&pixmap);
        m_tree->itemDelegateForIndex(index)->paint(&painter, option, index);
    }
    drag->setPixmap(pixmap);
    // The point inside the row where the press began, so the picture stays under the pointer as it
    // was picked up. A press at (50, 95) on a row whose corner is at (0, 90) gives (50, 5).
    drag->setHotSpot(m_pressPosition - row.topLeft());
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    if (drag) {
        drag->deleteLater();
    }
}

void Sidebar::moveRow(SidebarModel::RowKind kind, const QString& id, const QString& collectionId,
                      const QString& folderId, int position) {
    const QModelIndex moved =
        kind == SidebarModel::RowKind::Folder ? m_model->folderIndex(id) : m_model->requestIndex(id);
    // A row can move to another collection, and then both have to reload. The old one is read from
    // the row here, since the request for the move names only the target.
    const QString fromCollection = moved.data(SidebarModel::CollectionIdRole).toString();
    const TreePlace place{collectionId.toStdString(), optionalText(folderId), position};
    FolderRepository& folders = folderRepositoryProvider();
    if (kind == SidebarModel::RowKind::Folder) {
        folders.moveFolder(id.toStdString(), place);
    } else {
        folders.moveRequest(id.toStdString(), place);
    }
    invalidateContents({fromCollection, collectionId});
}

void Sidebar::openRowMenu(const QModelIndex& index, const QPoint& globalPosition) {
    const SidebarModel::RowKind kind = kindOf(index);
    auto* menu = new QMenu(this);
    // popup returns at once, so the menu has to outlive this method and deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(sidebar_menu::objectNameFor(kind));
    const ColorScheme& colors = AppTheme::current().colors();
    if (kind == SidebarModel::RowKind::Request) {
        m_curlActions->prepare(m_workspaceId); // a resolved copy needs the active variables loaded
    }
    for (const sidebar_menu::Entry& entry : sidebar_menu::entriesFor(kind)) {
        const QIcon icon =
            entry.iconName.isEmpty() ? QIcon() : ThemedIcon::icon(entry.iconName, colors.onSurfaceVariant, 16);
        QAction* action = menu->addAction(icon, entry.text);
        action->setData(entry.value);
        // The tree may reload while the menu is open. A persistent index follows its row or
        // becomes invalid, and a choice for a row that is gone then does nothing.
        const QPersistentModelIndex row(index);
        connect(action, &QAction::triggered, this, [this, row, choice = entry.action] {
            if (row.isValid()) {
                runRowAction(choice, row);
            }
        });
    }
    menu->popup(globalPosition);
}

// The common end of the menu, the keys and a double click. The keys offer Rename and Delete on
// whatever row is current, so kinds and actions that do not fit together have to end here quietly.
void Sidebar::runRowAction(sidebar_menu::Action action, const QModelIndex& index) {
    const SidebarModel::RowKind kind = kindOf(index);
    const QString id = idOf(index);
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString collectionId = index.data(SidebarModel::CollectionIdRole).toString();
    // New rows go into the folder itself, or into the collection's root.
    const QString folderId = kind == SidebarModel::RowKind::Folder ? id : QString();
    switch (kind) {
    case SidebarModel::RowKind::NoRequests:
        return;
    case SidebarModel::RowKind::Collection:
    case SidebarModel::RowKind::Folder:
        switch (action) {
        case sidebar_menu::Action::NewRequest:
            openNewRequestDialog(collectionId, folderId);
            return;
        case sidebar_menu::Action::NewRequestFromCurl:
            // The callback runs after the request was made, so it reloads the collection's lists
            // and then opens the new request through the same signal as a tap.
            m_curlActions->openNewRequestDialog(collectionId, [this, collectionId](const QString& requestId,
                                                                                   const QString& requestName) {
                invalidateContents({collectionId});
                emit requestSelected(requestId, requestName);
            });
            return;
        case sidebar_menu::Action::CopyAsCurl:
        case sidebar_menu::Action::CopyAsCurlResolved:
            return;
        case sidebar_menu::Action::NewFolder:
            openNewFolderDialog(collectionId, folderId);
            return;
        case sidebar_menu::Action::Settings:
            emit scopeSettingsRequested(kind == SidebarModel::RowKind::Collection, id, name);
            return;
        case sidebar_menu::Action::Run:
            emit runRequested(kind == SidebarModel::RowKind::Collection, id, name);
            return;
        case sidebar_menu::Action::Rename:
            if (kind == SidebarModel::RowKind::Collection) {
                openRenameCollectionDialog(id);
            } else {
                openRenameFolderDialog(collectionId, id, name);
            }
            return;
        case sidebar_menu::Action::Delete:
            if (kind == SidebarModel::RowKind::Collection) {
                openDeleteCollectionDialog(id);
            } else {
                openDeleteFolderDialog(collectionId, id, name);
            }
            return;
        }
        return;
    case SidebarModel::RowKind::Request:
        if (action == sidebar_menu::Action::CopyAsCurl || action == sidebar_menu::Action::CopyAsCurlResolved) {
            m_curlActions->copy(id, action == sidebar_menu::Action::CopyAsCurlResolved);
        } else if (action == sidebar_menu::Action::Rename) {
            openRenameRequestDialog(collectionId, id);
        } else if (action == sidebar_menu::Action::Delete) {
            openDeleteRequestDialog(collectionId, id);
        }
        return;
    }
}

// Tries three answers in turn: the collection whose watched list holds the request, the collection
// of the tree's current row, and the first collection of the workspace. The result is nullopt only
// if there is no collection or the list has no value yet. A request in a closed collection is not
// found by the first step, since closed collections are not watched.
std::optional<QString> Sidebar::currentCollectionId(const std::optional<QString>& requestId) const {
    if (requestId) {
        const std::string id = requestId->toStdString();
        for (const auto& [collectionId, list] : m_requestLists) {
            if (list && list->state().value()) {
                const std::vector<HttpRequest>& requests = *list->state().value();
                if (std::any_of(requests.begin(), requests.end(), [&id](const HttpRequest& r) { return r.id == id; })) {
                    return collectionId;
                }
            }
        }
    }
    const QModelIndex current = m_tree->currentIndex();
    if (current.isValid() && !current.data(SidebarModel::CollectionIdRole).toString().isEmpty()) {
        return current.data(SidebarModel::CollectionIdRole).toString();
    }
    if (m_collections && m_collections->state().value() && !m_collections->state().value()->empty()) {
        return toQString(m_collections->state().value()->front().id);
    }
    return std::nullopt;
}

// Returns a copy, which the dialogs can keep while the list behind it reloads.
std::optional<Collection> Sidebar::findCollection(const QString& collectionId) const {
    if (!m_collections || !m_collections->state().value()) {
        return std::nullopt;
    }
    const std::vector<Collection>& list = *m_collections->state().value();
    const std::string id = collectionId.toStdString();
    const auto it = std::find_if(list.begin(), list.end(), [&id](const Collection& c) { return c.id == id; });
    return it == list.end() ? std::nullopt : std::optional<Collection>(*it);
}

std::optional<HttpRequest> Sidebar::findRequest(const QString& collectionId, const QString& requestId) const {
    const auto found = m_requestLists.find(collectionId);
    // The list counts as watched only once it has a value. While it is still loading, the request
    // is read from storage, just as for a collection nobody watches.
    const bool watched = found != m_requestLists.end() && found->second && found->second->state().value();
    // A row shown by the filter may belong to a collection whose list nobody watches.
    const std::vector<HttpRequest> list =
        watched ? *found->second->state().value()
                : requestRepositoryProvider().getByCollectionId(collectionId.toStdString());
    const std::string id = requestId.toStdString();
    const auto it = std::find_if(list.begin(), list.end(), [&id](const HttpRequest& r) { return r.id == id; });
    return it == list.end() ? std::nullopt : std::optional<HttpRequest>(*it);
}

void Sidebar::openNewRequestDialog(const QString& collectionId, const QString& folderId) {
    const AppLocalizations& texts = AppLocalizations::current();
    auto* dialog = new NameDialog({texts.newRequest(), texts.requestName(), QString(), texts.cancel(), texts.create()},
                                  QString(), NameDialog::EnterKey::Confirms, NameDialog::BlankName::KeepsOpen, this);
    dialog->setObjectName(QStringLiteral("newRequestDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and the handler runs later, so it captures the ids by value, as the
    // other dialogs' handlers do. The request has to be saved before it can be moved to its place.
    dialog->setConfirmHandler([this, collectionId, folderId](const QString& name) {
        HttpRequest request = HttpRequest::create(collectionId.toStdString(), name.toStdString());
        request.folderId = optionalText(folderId);
        requestRepositoryProvider().save(request);
        // Last of its level, where a user looks for what was just added.
        folderRepositoryProvider().moveRequest(
            request.id, {request.collectionId, request.folderId, std::numeric_limits<int>::max()});
        invalidateContents({collectionId});
        // Stored before the signal goes out, because a receiver may call setSelectedRequestId
        // straight away, and that is where the id is used up.
        m_createdRequestId = toQString(request.id);
        emit requestSelected(toQString(request.id), toQString(request.name));
    });
    dialog->open();
}

void Sidebar::openNewFolderDialog(const QString& collectionId, const QString& parentFolderId) {
    const AppLocalizations& texts = AppLocalizations::current();
    auto* dialog = new NameDialog({texts.newFolder(), texts.folderName(), QString(), texts.cancel(), texts.create()},
                                  QString(), NameDialog::EnterKey::Confirms, NameDialog::BlankName::KeepsOpen, this);
    dialog->setObjectName(QStringLiteral("newFolderDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setConfirmHandler([this, collectionId, parentFolderId](const QString& name) {
        folderRepositoryProvider().create(collectionId.toStdString(), optionalText(parentFolderId), name.toStdString());
        // Open where it was made, so the new folder shows at once.
        setExpanded(parentFolderId.isEmpty() ? collectionId : parentFolderId, true);
        invalidateContents({collectionId});
    });
    dialog->open();
}

void Sidebar::openRenameFolderDialog(const QString& collectionId, const QString& folderId, const QString& name) {
    const AppLocalizations& texts = AppLocalizations::current();
    auto* dialog = new NameDialog({texts.renameFolder(), texts.folderName(), QString(), texts.cancel(), texts.rename()},
                                  name, NameDialog::EnterKey::Confirms, NameDialog::BlankName::KeepsOpen, this);
    dialog->setObjectName(QStringLiteral("renameFolderDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setConfirmHandler([this, collectionId, folderId](const QString& newName) {
        // Storage renames a folder by its id, so no folder has to be looked up first, and the
        // dialog starts with the name the row showed.
        folderRepositoryProvider().rename(folderId.toStdString(), newName.toStdString());
        invalidateContents({collectionId});
    });
    dialog->open();
}

void Sidebar::openDeleteFolderDialog(const QString& collectionId, const QString& folderId, const QString& name) {
    const AppLocalizations& texts = AppLocalizations::current();
    // Counted in storage, the same way the delete will find them.
    const int count = folderRepositoryProvider().countRequestsWithin(folderId.toStdString());
    auto* dialog = new ConfirmDialog(
        {texts.deleteFolder(), texts.deleteFolderMessage(name, count), texts.cancel(), texts.deleteAction()}, this);
    dialog->setObjectName(QStringLiteral("deleteFolderDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setConfirmHandler([this, collectionId, folderId] {
        // The order matters: settings tabs close while the folder exists, the delete then returns
        // the ids of the requests it removed, and with those the request tabs can be closed.
        closeDeletedScopeTabs(collectionId, folderId);
        const std::vector<std::string> removed = folderRepositoryProvider().removeWithContents(folderId.toStdString());
        std::set<QString> requestIds;
        for (const std::string& id : removed) {
            requestIds.insert(toQString(id));
        }
        closeDeletedRequestTabs(requestIds);
        // Taken out of the open ids, so the preference does not go on carrying a folder that no
        // longer exists.
        m_model->setExpanded(folderId, false);
        saveExpandedState();
        invalidateContents({collectionId});
    });
    dialog->open();
}

void Sidebar::openRenameCollectionDialog(const QString& collectionId) {
    const std::optional<Collection> collection = findCollection(collectionId);
    if (!collection) {
        return;
    }
    const AppLocalizations& texts = AppLocalizations::current();
    auto* dialog = new NameDialog(
        {texts.renameCollection(), texts.collectionName(), QString(), texts.cancel(), texts.rename()},
        toQString(collection->name), NameDialog::EnterKey::Confirms, NameDialog::BlankName::KeepsOpen, this);
    dialog->setObjectName(QStringLiteral("renameCollectionDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setConfirmHandler([this, collection](const QString& name) {
        Collection renamed = *collection;
        renamed.name = name.toStdString();
        // The handler runs some time after the dialog was opened, so the collection list is tested
        // again. Renaming through it leaves folders and requests untouched, which is why no
        // contents are invalidated.
        if (m_collections) {
            m_collections->updateCollection(renamed);
        }
    });
    dialog->open();
}

void Sidebar::openDeleteCollectionDialog(const QString& collectionId) {
    const std::optional<Collection> collection = findCollection(collectionId);
    if (!collection) {
        return;
    }
    const AppLocalizations& texts = AppLocalizations::current();
    auto* dialog = new ConfirmDialog({texts.deleteCollection(), texts.confirmDeleteMessage(toQString(collection->name)),
                                      texts.cancel(), texts.deleteAction()},
                                     this);
    dialog->setObjectName(QStringLiteral("deleteCollectionDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setConfirmHandler([this, collectionId] {
        if (m_collections) {
            std::set<QString> requestIds;
            // The ids are gathered before the delete, since the collection's requests cannot be
            // listed from storage afterwards. They come from storage and not from a watched list,
            // because the collection may be closed.
            for (const HttpRequest& request : requestRepositoryProvider().getByCollectionId(collectionId.toStdString())) {
                requestIds.insert(toQString(request.id));
            }
            closeDeletedScopeTabs(collectionId, QString());
            m_collections->deleteCollection(collectionId);
            closeDeletedRequestTabs(requestIds);
        }
    });
    dialog->open();
}

void Sidebar::openRenameRequestDialog(const QString& collectionId, const QString& requestId) {
    const std::optional<HttpRequest> request = findRequest(collectionId, requestId);
    if (!request) {
        return;
    }
    const AppLocalizations& texts = AppLocalizations::current();
    auto* dialog = new NameDialog(
        {texts.renameRequest(), texts.requestName(), QString(), texts.cancel(), texts.rename()},
        toQString(request->name), NameDialog::EnterKey::Confirms, NameDialog::BlankName::KeepsOpen, this);
    dialog->setObjectName(QStringLiteral("renameRequestDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setConfirmHandler([this, collectionId, request](const QString& name) {
        HttpRequest renamed = *request;
        renamed.name = name.toStdString();
        requestRepositoryProvider().update(renamed);
        invalidateContents({collectionId});
    });
    dialog->open();
}

void Sidebar::openDeleteRequestDialog(const QString& collectionId, const QString& requestId) {
    const std::optional<HttpRequest> request = findRequest(collectionId, requestId);
    if (!request) {
        return;
    }
    const AppLocalizations& texts = AppLocalizations::current();
    auto* dialog = new ConfirmDialog({texts.deleteRequest(), texts.confirmDeleteMessage(toQString(request->name)),
                                      texts.cancel(), texts.deleteAction()},
                                     this);
    dialog->setObjectName(QStringLiteral("deleteRequestDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setConfirmHandler([this, collectionId, requestId] {
        const auto found = m_requestLists.find(collectionId);
        if (found != m_requestLists.end() && found->second) {
            found->second->deleteRequest(requestId);
        } else {
            // The collection was collapsed while the dialog was open: delete through a
            // short-lived watch of its list.
            auto list = m_scope.watch(requestListProvider(collectionId));
            list->deleteRequest(requestId);
        }
        // Needed besides the delete itself: a filtered tree shows rows from the outline, and
        // invalidateContents is what reloads that.
        invalidateContents({collectionId});
        closeDeletedRequestTabs({requestId});
    });
    dialog->open();
}

void Sidebar::closeDeletedRequestTabs(const std::set<QString>& requestIds) {
    // find may return null, and then there are no tabs to close.
    if (WorkspaceTabs* tabs = m_scope.find(workspaceTabsProvider)) {
        tabs->closeRequestTabs(requestIds);
    }
}

// Collects the ids of everything about to be deleted that can have a settings tab: the collection
// with its folders when folderId is empty, otherwise the folder with the folders below it at any
// depth.
void Sidebar::closeDeletedScopeTabs(const QString& collectionId, const QString& folderId) {
    WorkspaceTabs* tabs = m_scope.find(workspaceTabsProvider);
    if (tabs == nullptr) {
        return;
    }
    // Closed before the delete, so a settings page stores its pending edits while its folder still exists, and
    // the delete then takes them with it.
    std::set<QString> closing{folderId.isEmpty() ? collectionId : folderId};
    const std::vector<Folder> folders = folderRepositoryProvider().getByCollectionId(collectionId.toStdString());
    // The folders may come in any order, so the passes repeat until one adds nothing. When f1 is
    // deleted and the list is f3 (in f2), f2 (in f1), the first pass adds f2, the second f3, and
    // the third ends the loop. It cannot run forever, because a pass that continues has added at
    // least one folder from a fixed list.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Folder& folder : folders) {
            const QString id = toQString(folder.id);
            const bool inside = folderId.isEmpty() ||
                                (folder.parentFolderId && closing.count(toQString(*folder.parentFolderId)) > 0);
            if (inside && closing.insert(id).second) {
                grew = true;
            }
        }
    }
    tabs->closeScopeTabs(closing);
}

} // namespace vantiro
