#pragma once

#include "providers/active_workspace_id.h"
#include "providers/http_execution.h"
#include "providers/response_panel_position.h"
#include "providers/response_panel_position_notifier.h"
#include "providers/response_panel_size_notifier.h"
#include "providers/subscription.h"
#include "providers/workspace_tabs.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QBoxLayout;
class QWidget;

namespace vantiro {

class DockingTarget;
class ProviderScope;
class ResponsePanel;

/// Places the response panel in the main screen's body and lets the user resize and re-dock it.
///
/// The panel is shown while a send runs or a response exists, or when the active tab keeps one. Docked right it
/// is the last column of the body's row, at most half the body wide; docked bottom it lies over the lower part
/// of the body to the right of the sidebar, at most 70 % of its height; never under 150 while the body allows.
/// Dragging its handle resizes it and shows a target for the other place; the size (and a new place) are stored
/// once, when the drag ends. A cancelled drag stores nothing and returns to the stored size.
class ResponsePanelDock final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponsePanelDock)

public:
    static constexpr double kMinimumExtent = 150.0;
    static constexpr double kRightMaxFraction = 0.5;
    static constexpr double kBottomMaxFraction = 0.7;
    static constexpr int kDividerWidth = 4;

    /// `body` is the area below the top bar, `row` its horizontal layout (sidebar, divider, work area), `divider`
    /// the sidebar's divider, whose right edge is where a bottom panel starts.
    ResponsePanelDock(ProviderScope& scope, QWidget* body, QBoxLayout* row, QWidget* divider);
    ~ResponsePanelDock() override;

    [[nodiscard]] ResponsePanel* panel() const { return m_panel; }
    /// The working size (follows the pointer during a drag, the stored size otherwise).
    [[nodiscard]] double panelSize() const { return m_panelSize; }
    [[nodiscard]] bool isDragging() const { return m_dragging; }
    [[nodiscard]] std::optional<ResponsePanelPosition> hoveredPosition() const { return m_hovered; }
    /// The extent drawn: clamp(size, 150, W × 0.5) docked right, clamp(size, 150, H × 0.7) docked bottom.
    [[nodiscard]] static int displayedExtent(double size, ResponsePanelPosition position, QSize body);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void layoutPanel();
    void followStoredSize();
    void onDragStarted();
    void onDragMoved(QPoint globalPosition, QPoint delta);
    void onDragEnded();
    void onDragCancelled();
    [[nodiscard]] ResponsePanelPosition storedPosition() const;
    [[nodiscard]] int sidebarEdge() const;

    ProviderScope& m_scope;
    QPointer<QWidget> m_body;
    QBoxLayout* m_row = nullptr;
    QPointer<QWidget> m_divider;
    ResponsePanel* m_panel = nullptr;
    DockingTarget* m_bottomTarget = nullptr;
    DockingTarget* m_rightTarget = nullptr;

    Subscription<ActiveWorkspaceId> m_activeId;
    Subscription<WorkspaceTabs> m_tabs;
    Subscription<HttpExecution> m_execution;
    Subscription<ResponsePanelSizeNotifier> m_storedSize;
    Subscription<ResponsePanelPositionNotifier> m_storedPosition;

    double m_panelSize = ResponsePanelSizeNotifier::kDefaultSize;
    bool m_dragging = false;
    std::optional<ResponsePanelPosition> m_hovered;
    bool m_inRow = false;
};

} // namespace vantiro
