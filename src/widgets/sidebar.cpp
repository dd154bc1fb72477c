#include "widgets/sidebar.h"

#include "core/i18n/tool_texts.h"
#include "widgets/curl_request_actions.h"

#include "core/i18n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "domain/repositories/request_repository.h"
#include "providers/provider_scope.h"
#include "providers/repository_providers.h"
#include "providers/workspace_tabs.h"
#include "widgets/confirm_dialog.h"
#include "widgets/name_dialog.h"
#include "widgets/progress_spinner.h"
#include "widgets/sidebar_delegate.h"
#include "widgets/sidebar_model.h"
#include "widgets/themed_icon.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace vantiro {

namespace {

// Rows above and below the viewport whose versions are watched too, so a short scroll shows
// badges that are already known.
constexpr int kVersionMarginRows = 15;
constexpr int kHeaderHeight = 36;

QString toQString(const std::string& text) {
    return QString::fromStdString(text);
}

QString idOf(const QModelIndex& index) {
    return index.data(SidebarModel::IdRole).toString();
}

SidebarModel::RowKind kindOf(const QModelIndex& index) {
    return static_cast<SidebarModel::RowKind>(index.data(SidebarModel::KindRole).toInt());
}

} // namespace

Sidebar::Sidebar(ProviderScope& scope, QWidget* parent) : QWidget(parent), m_scope(scope) {
    setObjectName(QStringLiteral("sidebar"));
    m_curlActions = new CurlRequestActions(m_scope, this);
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 1, 0);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("sidebarStackedWidget"));
    layout->addWidget(m_pages);

    buildLoadingPage();
    buildErrorPage();
    buildEmptyPage();
    buildListPage();
    applyTheme();

    m_visibleTimer.setSingleShot(true);
    m_visibleTimer.setInterval(0);
    connect(&m_visibleTimer, &QTimer::timeout, this, &Sidebar::updateWatchedVersions);
}

Sidebar::~Sidebar() {
    // Drop the subscriptions before the model and views they update go away.
    m_versions.clear();
    m_requestLists.clear();
    m_collections.reset();
}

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
    m_listPage = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(m_listPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // A header with a way to add collections once the list is no longer empty.
    auto* header = new QWidget(m_listPage);
    header->setFixedHeight(kHeaderHeight);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(14, 0, 6, 0);
    m_headerLabel = new QLabel(AppLocalizations::current().collections().toUpper(), header);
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
    m_addCollectionButton->setToolTip(AppLocalizations::current().newCollection());
    m_addCollectionButton->setCursor(Qt::PointingHandCursor);
    m_addCollectionButton->setIconSize(QSize(16, 16));
    headerLayout->addWidget(m_addCollectionButton);
    connect(m_addCollectionButton, &QToolButton::clicked, this, &Sidebar::createCollectionRequested);
    layout->addWidget(header);

    m_model = new SidebarModel(this);
    m_delegate = new SidebarDelegate(this);
    m_delegate->setNoRequestsText(AppLocalizations::current().noRequests());

    m_tree = new QTreeView(m_listPage);
    m_tree->setObjectName(QStringLiteral("sidebarTreeView"));
    m_tree->setModel(m_model);
    m_tree->setItemDelegate(m_delegate);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setIndentation(0);
    // Every row has the same height; the view then lays out an expanded collection of thousands of
    // requests without asking for each row's size.
    m_tree->setUniformRowHeights(true);
    m_tree->setItemsExpandable(false);
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    // Reached with Tab; the arrows move between rows, Enter or Space taps the current one and
    // Right / Left open and close a collection. Clicks do not take the focus.
    m_tree->setFocusPolicy(Qt::TabFocus);
    m_tree->setMouseTracking(true);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tree->setAnimated(false);
    m_tree->viewport()->installEventFilter(this);
    m_tree->installEventFilter(this);
    layout->addWidget(m_tree);

    connect(m_model, &QAbstractItemModel::modelReset, this, &Sidebar::reapplyExpansion);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &Sidebar::scheduleVisibleUpdate);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &Sidebar::scheduleVisibleUpdate);
    connect(m_tree->verticalScrollBar(), &QScrollBar::valueChanged, this, &Sidebar::scheduleVisibleUpdate);
    connect(m_tree, &QTreeView::expanded, this, &Sidebar::scheduleVisibleUpdate);
    connect(m_tree, &QTreeView::collapsed, this, &Sidebar::scheduleVisibleUpdate);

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
    m_appliedTheme = &AppTheme::current();
    const ColorScheme& colors = AppTheme::current().colors();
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
                           AppTheme::withOpacity(colors.onSurface, 0.06), colors.onSurfaceVariant});
    m_tree->viewport()->update();
}

void Sidebar::setWorkspaceId(const QString& workspaceId) {
    if (workspaceId == m_workspaceId && m_collections) {
        return;
    }
    m_workspaceId = workspaceId;
    m_versions.clear();
    m_requestLists.clear();
    m_expanded.clear();
    m_model->setCollections({});
    m_collections = m_scope.watch(collectionListProvider(workspaceId), [this] { refreshCollections(); });
    refreshCollections();
}

void Sidebar::setSelectedRequestId(const std::optional<QString>& requestId) {
    m_selectedRequestId = requestId;
    m_model->setSelectedRequestId(requestId);
}

void Sidebar::refreshCollections() {
    const auto& state = m_collections->state();
    if (state.showsLoading()) {
        m_pages->setCurrentWidget(m_loadingPage);
        return;
    }
    const std::vector<Collection>* list = state.shownValue();
    if (list == nullptr) {
        m_pages->setCurrentWidget(state.hasError() ? static_cast<QWidget*>(m_errorLabel) : m_loadingPage);
        return;
    }
    if (list->empty()) {
        m_pages->setCurrentWidget(m_emptyPage);
    } else {
        m_pages->setCurrentWidget(m_listPage);
    }

    QVector<SidebarModel::Row> rows;
    rows.reserve(static_cast<qsizetype>(list->size()));
    QSet<QString> present;
    for (const Collection& collection : *list) {
        const QString id = toQString(collection.id);
        rows.push_back({id, toQString(collection.name)});
        present.insert(id);
    }
    // A deleted collection's request list is no longer shown, so nothing needs to watch it.
    for (auto it = m_expanded.begin(); it != m_expanded.end();) {
        if (!present.contains(*it)) {
            m_requestLists.erase(*it);
            it = m_expanded.erase(it);
        } else {
            ++it;
        }
    }
    m_model->setCollections(rows);
}

void Sidebar::reapplyExpansion() {
    for (const QString& collectionId : std::as_const(m_expanded)) {
        const QModelIndex index = m_model->collectionIndex(collectionId);
        if (index.isValid()) {
            m_model->setExpanded(collectionId, true);
            m_tree->expand(index);
        }
    }
    scheduleVisibleUpdate();
}

void Sidebar::toggleCollection(const QString& collectionId) {
    const QModelIndex index = m_model->collectionIndex(collectionId);
    if (!index.isValid()) {
        return;
    }
    if (m_expanded.contains(collectionId)) {
        m_expanded.remove(collectionId);
        m_model->setExpanded(collectionId, false);
        m_tree->collapse(index);
        m_requestLists.erase(collectionId);
    } else {
        m_expanded.insert(collectionId);
        m_model->setExpanded(collectionId, true);
        m_requestLists[collectionId] =
            m_scope.watch(requestListProvider(collectionId), [this, collectionId] { refreshRequests(collectionId); });
        refreshRequests(collectionId);
        m_tree->expand(index);
    }
    emit collectionSelected(collectionId);
}

void Sidebar::refreshRequests(const QString& collectionId) {
    const auto found = m_requestLists.find(collectionId);
    if (found == m_requestLists.end() || !found->second) {
        return;
    }
    const auto& state = found->second->state();
    if (const std::vector<HttpRequest>* list = state.shownValue()) {
        QVector<SidebarModel::Row> rows;
        rows.reserve(static_cast<qsizetype>(list->size()));
        for (const HttpRequest& request : *list) {
            rows.push_back({toQString(request.id), toQString(request.name)});
        }
        m_model->setRequests(collectionId, SidebarModel::LoadState::Loaded, rows);
    } else if (state.hasError()) {
        m_model->setRequests(collectionId, SidebarModel::LoadState::Failed, {});
    }
    // While a freshly watched list loads, the rows from the last time it was open stay until the
    // new ones arrive, which avoids a flash of an empty collection on every re-expansion.
}

void Sidebar::scheduleVisibleUpdate() {
    if (!m_visibleTimer.isActive()) {
        m_visibleTimer.start();
    }
}

void Sidebar::updateWatchedVersions() {
    QSet<QString> wanted;
    if (m_pages->currentWidget() == m_listPage && m_model->rowCount() > 0) {
        const int rowHeight = SidebarDelegate::kRowHeight;
        const int viewportHeight = m_tree->viewport()->height();
        QModelIndex index = m_tree->indexAt(QPoint(1, 1));
        if (!index.isValid()) {
            index = m_model->index(0, 0);
        }
        for (int i = 0; i < kVersionMarginRows; ++i) {
            const QModelIndex above = m_tree->indexAbove(index);
            if (!above.isValid()) {
                break;
            }
            index = above;
        }
        const int limit = viewportHeight / rowHeight + 2 + 2 * kVersionMarginRows;
        for (int i = 0; i < limit && index.isValid(); ++i) {
            if (kindOf(index) == SidebarModel::RowKind::Request) {
                wanted.insert(idOf(index));
            }
            index = m_tree->indexBelow(index);
        }
    }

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

bool Sidebar::eventFilter(QObject* watched, QEvent* event) {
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
            m_pressedIndex = m_tree->indexAt(mouse->position().toPoint());
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonDblClick:
        // The second press of a double click: taps are counted on release, so one tap is enough.
        return true;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) {
            return false;
        }
        const QPoint position = mouse->position().toPoint();
        const QModelIndex index = m_tree->indexAt(position);
        const bool sameRow = index.isValid() && QPersistentModelIndex(index) == m_pressedIndex;
        m_pressedIndex = QPersistentModelIndex();
        if (!sameRow) {
            return true;
        }
        const QRect row = m_tree->visualRect(index);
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
        scheduleVisibleUpdate();
        return false;
    default:
        return false;
    }
}

bool Sidebar::handleKey(QKeyEvent* event) {
    QModelIndex current = m_tree->currentIndex();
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
    const bool isCollection = kindOf(current) == SidebarModel::RowKind::Collection;
    const QString id = current.data(SidebarModel::IdRole).toString();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        tapRow(current);
        return true;
    case Qt::Key_Right:
        if (isCollection && !m_expanded.contains(id)) {
            toggleCollection(id);
        }
        return true;
    case Qt::Key_Left:
        if (isCollection && m_expanded.contains(id)) {
            toggleCollection(id);
        } else if (!isCollection) {
            m_tree->setCurrentIndex(current.parent());
        }
        return true;
    default:
        // Up, Down, Home, End and paging are the view's own.
        return false;
    }
}

void Sidebar::tapRow(const QModelIndex& index) {
    switch (kindOf(index)) {
    case SidebarModel::RowKind::Collection:
        toggleCollection(index.data(SidebarModel::IdRole).toString());
        break;
    case SidebarModel::RowKind::Request:
        emit requestSelected(index.data(SidebarModel::IdRole).toString(), index.data(Qt::DisplayRole).toString());
        break;
    case SidebarModel::RowKind::NoRequests:
        break;
    }
}

void Sidebar::openRowMenu(const QModelIndex& index, const QPoint& globalPosition) {
    const AppLocalizations& texts = AppLocalizations::current();
    const SidebarModel::RowKind kind = kindOf(index);
    const QString id = index.data(SidebarModel::IdRole).toString();
    const QString collectionId =
        kind == SidebarModel::RowKind::Collection ? id : index.parent().data(SidebarModel::IdRole).toString();

    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(kind == SidebarModel::RowKind::Collection ? QStringLiteral("collectionMenu")
                                                                  : QStringLiteral("requestMenu"));
    const ColorScheme& colors = AppTheme::current().colors();
    const auto addEntry = [menu](const QString& text, const QString& value, const QIcon& icon) {
        QAction* action = menu->addAction(icon, text);
        action->setData(value);
    };
    if (kind == SidebarModel::RowKind::Collection) {
        addEntry(texts.newRequest(), QStringLiteral("add_request"),
                 ThemedIcon::icon(QStringLiteral("plus"), colors.onSurfaceVariant, 16));
        addEntry(ToolTexts::current().newRequestFromCurl, QStringLiteral("add_request_from_curl"), QIcon());
    } else {
        m_curlActions->prepare(m_workspaceId);
        addEntry(ToolTexts::current().copyAsCurl, QStringLiteral("copy_curl"), QIcon());
        addEntry(ToolTexts::current().copyAsCurlResolved, QStringLiteral("copy_curl_resolved"), QIcon());
        menu->addSeparator();
    }
    addEntry(texts.rename(), QStringLiteral("rename"), QIcon());
    addEntry(texts.deleteAction(), QStringLiteral("delete"), QIcon());

    connect(menu, &QMenu::triggered, this, [this, kind, id, collectionId](QAction* action) {
        const QString value = action->data().toString();
        if (kind == SidebarModel::RowKind::Collection) {
            if (value == QLatin1String("add_request")) {
                openNewRequestDialog(id);
            } else if (value == QLatin1String("add_request_from_curl")) {
                m_curlActions->openNewRequestDialog(id, [this, id](const QString& requestId, const QString& name) {
                    m_scope.invalidate(requestListProvider(id));
                    emit requestSelected(requestId, name);
                });
            } else if (value == QLatin1String("rename")) {
                openRenameCollectionDialog(id);
            } else if (value == QLatin1String("delete")) {
                openDeleteCollectionDialog(id);
            }
        } else if (value == QLatin1String("copy_curl") || value == QLatin1String("copy_curl_resolved")) {
            m_curlActions->copy(id, value == QLatin1String("copy_curl_resolved"));
        } else if (value == QLatin1String("rename")) {
            openRenameRequestDialog(collectionId, id);
        } else if (value == QLatin1String("delete")) {
            openDeleteRequestDialog(collectionId, id);
        }
    });
    menu->popup(globalPosition);
}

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
    if (current.isValid()) {
        const QModelIndex row = current.parent().isValid() ? current.parent() : current;
        return row.data(SidebarModel::IdRole).toString();
    }
    if (m_collections && m_collections->state().value() && !m_collections->state().value()->empty()) {
        return toQString(m_collections->state().value()->front().id);
    }
    return std::nullopt;
}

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
    if (found == m_requestLists.end() || !found->second || !found->second->state().value()) {
        return std::nullopt;
    }
    const std::vector<HttpRequest>& list = *found->second->state().value();
    const std::string id = requestId.toStdString();
    const auto it = std::find_if(list.begin(), list.end(), [&id](const HttpRequest& r) { return r.id == id; });
    return it == list.end() ? std::nullopt : std::optional<HttpRequest>(*it);
}

void Sidebar::openNewRequestDialog(const QString& collectionId) {
    const AppLocalizations& texts = AppLocalizations::current();
    auto* dialog = new NameDialog({texts.newRequest(), texts.requestName(), QString(), texts.cancel(), texts.create()},
                                  QString(), NameDialog::EnterKey::Confirms, NameDialog::BlankName::KeepsOpen, this);
    dialog->setObjectName(QStringLiteral("newRequestDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setConfirmHandler([this, collectionId](const QString& name) {
        const HttpRequest request = HttpRequest::create(collectionId.toStdString(), name.toStdString());
        requestRepositoryProvider().save(request);
        m_scope.invalidate(requestListProvider(collectionId));
        emit requestSelected(toQString(request.id), toQString(request.name));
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
            for (const HttpRequest& request : requestRepositoryProvider().getByCollectionId(collectionId.toStdString())) {
                requestIds.insert(toQString(request.id));
            }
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
        m_scope.invalidate(requestListProvider(collectionId));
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
        closeDeletedRequestTabs({requestId});
    });
    dialog->open();
}

void Sidebar::closeDeletedRequestTabs(const std::set<QString>& requestIds) {
    if (WorkspaceTabs* tabs = m_scope.find(workspaceTabsProvider)) {
        tabs->closeRequestTabs(requestIds);
    }
}

} // namespace vantiro
