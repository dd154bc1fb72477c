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
/// The panel belongs to request tabs: it is shown while a request tab is active and a send runs, a response exists,
/// or the tab keeps one. It shares the work area with the tab's content rather than covering it: docked right it
/// is the last column of the body's row, at most half the body wide and never so wide that the work area gets less
/// than its minimum width; docked bottom it takes the lower part of the work area, whose content shrinks above it,
/// at most 70 % of the body's height. Never under 150 while the body allows.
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

    /// `body` is the area below the top bar, `row` its horizontal layout (sidebar, divider, work area), `workArea`
    /// the column of tabs and their content, `divider` the sidebar's divider, whose right edge is where a bottom
    /// panel starts.
    ResponsePanelDock(ProviderScope& scope, QWidget* body, QBoxLayout* row, QWidget* workArea, QWidget* divider);
    ~ResponsePanelDock() override;

    [[nodiscard]] ResponsePanel* panel() const { return m_panel; }
    /// The working size (follows the pointer during a drag, the stored size otherwise).
    [[nodiscard]] double panelSize() const { return m_panelSize; }
    [[nodiscard]] bool isDragging() const { return m_dragging; }
    [[nodiscard]] std::optional<ResponsePanelPosition> hoveredPosition() const { return m_hovered; }
    /// The extent drawn: clamp(size, 150, min(W × 0.5, W − kept)) docked right, clamp(size, 150, H × 0.7) docked
    /// bottom, where `kept` is the width the rest of the row needs (sidebar and the work area's minimum).
    [[nodiscard]] static int displayedExtent(double size, ResponsePanelPosition position, QSize body, int kept = 0);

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
    // The width the body keeps beside a right panel: the sidebar and the work area's minimum.
    [[nodiscard]] int keptWidth() const;
    [[nodiscard]] static double upperExtent(ResponsePanelPosition position, QSize body, int kept);

    ProviderScope& m_scope;
    QPointer<QWidget> m_body;
    QBoxLayout* m_row = nullptr;
    QPointer<QWidget> m_workArea;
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
