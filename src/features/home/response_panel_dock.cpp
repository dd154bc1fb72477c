/*
 * Decides whether the response panel shows, where it sits and how large it is, from five watched
 * providers and the handle's drag signals. A provider change runs refresh(), which picks
 * visibility and content; a drag step changes m_panelSize and m_hovered; both then end in
 * layoutPanel(), which places the panel and the docking targets. m_panelSize is the wanted size
 * and may exceed what the body allows, so drawing goes through displayedExtent(). While m_dragging
 * is set, the stored size doesn't overwrite m_panelSize; onDragEnded() writes the result back.
 */
#include "features/home/response_panel_dock.h"

#include "core/i18n/app_localizations.h"
#include "features/home/docking_target.h"
#include "features/home/response_panel.h"
#include "features/home/response_panel_handle.h"
#include "features/response_viewer/response_body_view.h"
#include "providers/provider_scope.h"

#include <QBoxLayout>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vantiro {

ResponsePanelDock::ResponsePanelDock(ProviderScope& scope, QWidget* body, QBoxLayout* row, QWidget* workArea,
                                     QWidget* divider)
    : QObject(body), m_scope(scope), m_body(body), m_row(row), m_workArea(workArea), m_divider(divider) {
    const AppLocalizations& texts = AppLocalizations::current();
    m_panel = new ResponsePanel(scope, body);
    m_panel->hide();
    ResponsePanelHandle* handle = m_panel->handle();
    connect(handle, &ResponsePanelHandle::dragStarted, this, &ResponsePanelDock::onDragStarted);
    connect(handle, &ResponsePanelHandle::dragMoved, this, &ResponsePanelDock::onDragMoved);
    connect(handle, &ResponsePanelHandle::dragEnded, this, &ResponsePanelDock::onDragEnded);
    connect(handle, &ResponsePanelHandle::dragCancelled, this, &ResponsePanelDock::onDragCancelled);

    m_bottomTarget = new DockingTarget(QStringLiteral("dock_bottom"), texts.dockBottom(), body);
    m_bottomTarget->setObjectName(QStringLiteral("bottomDockingTarget"));
    m_bottomTarget->hide();
    m_rightTarget = new DockingTarget(QStringLiteral("chevron_left"), texts.dockRight(), body);
    m_rightTarget->setObjectName(QStringLiteral("rightDockingTarget"));
    m_rightTarget->hide();

    body->installEventFilter(this);
    if (divider != nullptr) {
        divider->installEventFilter(this);
    }

    // refresh() returns early until the five subscriptions exist, so a callback during these lines
    // does nothing and the call after them makes the first full pass.
    m_activeId = m_scope.watch(activeWorkspaceIdProvider, [this] { refresh(); });
    m_tabs = m_scope.watch(workspaceTabsProvider, [this] { refresh(); });
    m_execution = m_scope.watch(httpExecutionProvider, [this] { refresh(); });
    m_storedSize = m_scope.watch(responsePanelSizeProvider, [this] { refresh(); });
    m_storedPosition = m_scope.watch(responsePanelPositionProvider, [this] { refresh(); });
    refresh();
    // The working size starts at the default and takes the stored size once the screen has been drawn.
    QTimer::singleShot(0, this, [this] {
        followStoredSize();
        layoutPanel();
    });
}

// When the body is destroyed and takes this child with it, m_body is already null here, hence the
// checks.
ResponsePanelDock::~ResponsePanelDock() {
    if (m_body) {
        m_body->removeEventFilter(this);
    }
    if (m_divider) {
        m_divider->removeEventFilter(this);
    }
}

// For a body 1000 wide with 600 kept, the right limit is min(500, 400) = 400; with 1200 kept it
// would be negative and becomes 0. The bottom limit ignores the kept width: a height of 800 gives
// 560.
double ResponsePanelDock::upperExtent(ResponsePanelPosition position, QSize body, int kept) {
    if (position == ResponsePanelPosition::Right) {
        return std::max(0.0, std::min(body.width() * kRightMaxFraction, double(body.width() - kept)));
    }
    return body.height() * kBottomMaxFraction;
}

int ResponsePanelDock::displayedExtent(double size, ResponsePanelPosition position, QSize body, int kept) {
    const double upper = upperExtent(position, body, kept);
    // In a body too small for the minimum, the fraction of the body wins: the panel never covers it all.
    const double lower = std::min(kMinimumExtent, upper);
    // std::clamp needs a low bound that doesn't exceed the high one. At the bottom of a body 800
    // high, a size of 300 stays 300 and 700 becomes 560; in one 200 high both bounds are 140.
    return static_cast<int>(std::lround(std::clamp(size, lower, std::max(lower, upper))));
}

int ResponsePanelDock::keptWidth() const {
    return sidebarEdge() + (m_workArea ? m_workArea->minimumSizeHint().width() : 0);
}

ResponsePanelPosition ResponsePanelDock::storedPosition() const {
    return m_storedPosition->state();
}

int ResponsePanelDock::sidebarEdge() const {
    // The right edge of the sidebar's divider, i.e. sidebar width + divider width.
    return m_divider ? m_divider->geometry().right() + 1 : 0;
}

bool ResponsePanelDock::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_body && event->type() == QEvent::Resize) ||
        (watched == m_divider && (event->type() == QEvent::Move || event->type() == QEvent::Resize))) {
        layoutPanel();
    }
    return QObject::eventFilter(watched, event);
}

void ResponsePanelDock::followStoredSize() {
    if (!m_dragging && m_storedSize) {
        m_panelSize = m_storedSize->state();
    }
}

void ResponsePanelDock::refresh() {
    if (!m_activeId || !m_tabs || !m_execution || !m_storedSize || !m_storedPosition) {
        return; // still subscribing
    }
    followStoredSize();
    const std::optional<QString> workspaceId = m_activeId->state();
    SharedHttpResponse tabResponse;
    bool onRequestTab = false;
    QString tabId;
    if (workspaceId) {
        if (const std::optional<TabData> active = m_tabs->activeTabFor(*workspaceId)) {
            tabResponse = active->response;
            onRequestTab = active->type == TabType::Request;
            tabId = active->id;
        }
    }
    const AsyncValue<SharedHttpResponse>& execution = m_execution->state();
    // A running send counts too, so that the first send already shows its progress. The environment editor and
    // the settings screen have no response to show; the panel would only hide them.
    const bool visible = workspaceId && onRequestTab &&
                         (tabResponse || execution.isLoading() || (execution.value() && *execution.value()));
    if (!visible) {
        if (m_dragging) {
            // Clears the drag state before hiding, or m_dragging could stay set and block
            // followStoredSize().
            onDragCancelled();
        }
        m_panel->hide();
        layoutPanel();
        return;
    }
    ResponseBodyView* viewer = m_panel->viewerFor(*workspaceId);
    viewer->setFilterKey(tabId); // the filter is remembered per tab, so per request
    viewer->setResponse(tabResponse);
    // layoutPanel() reads the panel's visibility, so show() and hide() come before it.
    m_panel->show();
    layoutPanel();
}

void ResponsePanelDock::layoutPanel() {
    if (!m_body || m_panel == nullptr) {
        return;
    }
    const QSize body = m_body->size();
    const ResponsePanelPosition position = storedPosition();
    // isVisibleTo() tells whether the panel would show once the body does; isVisible() would be
    // false until the window is on screen.
    const bool visible = m_panel->isVisibleTo(m_body);
    if (m_panel->position() != position) {
        m_panel->setPosition(position);
    }

    const bool wantInRow = visible && position == ResponsePanelPosition::Right;
    // m_inRow records whether the row holds the panel, so it is added or removed on a change and
    // not on each pass. Removal from the row neither deletes nor hides the panel.
    if (wantInRow != m_inRow) {
        if (wantInRow) {
            m_row->addWidget(m_panel);
        } else {
            m_row->removeWidget(m_panel);
        }
        m_inRow = wantInRow;
    }
    const int extent = displayedExtent(m_panelSize, position, body, keptWidth());
    // Docked at the bottom, the panel lies over a margin the work area keeps free below its content, so the
    // content shrinks (and scrolls) instead of being covered.
    const int reserved = visible && position == ResponsePanelPosition::Bottom ? extent : 0;
    if (m_workArea && m_workArea->layout() != nullptr &&
        m_workArea->layout()->contentsMargins().bottom() != reserved) {
        m_workArea->layout()->setContentsMargins(0, 0, 0, reserved);
    }
    // A fixed size sets both the minimum and the maximum, so the axis fixed for the other place is
    // released; otherwise the panel would keep its old height or width after moving.
    if (position == ResponsePanelPosition::Right) {
        m_panel->setMinimumHeight(0);
        m_panel->setMaximumHeight(QWIDGETSIZE_MAX);
        m_panel->setFixedWidth(extent);
    } else {
        m_panel->setMinimumWidth(0);
        m_panel->setMaximumWidth(QWIDGETSIZE_MAX);
        m_panel->setFixedHeight(extent);
        const int left = sidebarEdge();
        m_panel->setGeometry(left, body.height() - extent, std::max(0, body.width() - left), extent);
        m_panel->raise();
    }

    const bool showTargets = m_dragging && visible;
    const int left = sidebarEdge();
    m_bottomTarget->setGeometry(left, body.height() - DockingTarget::kExtent, std::max(0, body.width() - left),
                                DockingTarget::kExtent);
    m_rightTarget->setGeometry(body.width() - DockingTarget::kExtent, 0, DockingTarget::kExtent, body.height());
    m_bottomTarget->setVisible(showTargets && position == ResponsePanelPosition::Right);
    m_rightTarget->setVisible(showTargets && position == ResponsePanelPosition::Bottom);
    m_bottomTarget->setHighlighted(m_hovered == ResponsePanelPosition::Bottom);
    m_rightTarget->setHighlighted(m_hovered == ResponsePanelPosition::Right);
    // Raised last, so the targets lie above the panel, which was itself raised if docked at the
    // bottom.
    m_bottomTarget->raise();
    m_rightTarget->raise();
}

void ResponsePanelDock::onDragStarted() {
    m_dragging = true;
    m_hovered.reset();
    m_panel->handle()->setActive(true);
    layoutPanel();
}

void ResponsePanelDock::onDragMoved(QPoint globalPosition, QPoint delta) {
    if (!m_dragging || !m_body) {
        return;
    }
    const ResponsePanelPosition position = storedPosition();
    const QSize body = m_body->size();
    const double along = position == ResponsePanelPosition::Bottom ? delta.y() : delta.x();
    // Dragging towards the work area enlarges the panel.
    const double upper = upperExtent(position, body, keptWidth());
    const double lower = std::min(kMinimumExtent, upper);
    // The step is taken from the size: 300 with a move of 20 upwards (delta.y() = -20) gives 320.
    // The clamped result is kept, so a wanted size beyond the limit drops to it at the first move,
    // and motion past a limit isn't added up.
    m_panelSize = std::clamp(m_panelSize - along, lower, std::max(lower, upper));

    if (!body.isEmpty()) {
        const QPoint local = m_body->mapFromGlobal(globalPosition);
        const double width = body.width();
        const double height = body.height();
        // With a 1000 × 800 body and the sidebar edge at 244, a bottom panel moves right when the
        // pointer is beyond x = 773.2 and above y = 480; a right panel moves to the bottom when it
        // is below y = 560. Elsewhere the current place counts as hovered, so dropping there just
        // resizes.
        if (position == ResponsePanelPosition::Bottom) {
            const double sidebar = sidebarEdge();
            const bool inRightZone = local.x() > sidebar + 0.7 * (width - sidebar) && local.y() < 0.6 * height;
            m_hovered = inRightZone ? ResponsePanelPosition::Right : ResponsePanelPosition::Bottom;
        } else {
            m_hovered = local.y() > 0.7 * height ? ResponsePanelPosition::Bottom : ResponsePanelPosition::Right;
        }
    }
    layoutPanel();
}

void ResponsePanelDock::onDragEnded() {
    // refresh() can cancel a drag without resetting the handle's own pressed state, so a release
    // may arrive afterwards and must store nothing.
    if (!m_dragging) {
        return;
    }
    // The size reached is stored before the place changes.
    m_storedSize->setSize(m_panelSize);
    if (m_hovered && *m_hovered != storedPosition()) {
        m_storedPosition->setPosition(*m_hovered);
    }
    // Both writes above run with m_dragging still set, so a refresh() they cause leaves
    // m_panelSize alone.
    m_dragging = false;
    m_hovered.reset();
    m_panel->handle()->setActive(false);
    followStoredSize();
    layoutPanel();
}

void ResponsePanelDock::onDragCancelled() {
    // The flag is cleared before followStoredSize(), which does nothing during a drag and would
    // otherwise leave the dragged size in place.
    m_dragging = false;
    m_hovered.reset();
    m_panel->handle()->setActive(false);
    followStoredSize();
    layoutPanel();
}

} // namespace vantiro
