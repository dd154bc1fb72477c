#pragma once

#include "providers/response_panel_position.h"

#include <QPoint>
#include <QWidget>

namespace vantiro {

/// The band along the response panel's inner edge that the user drags to resize the panel and to move it to the
/// other docking place. It reports the drag; the dock decides what it does. Escape cancels a drag.
class ResponsePanelHandle final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponsePanelHandle)

public:
    static constexpr int kThickness = 28;
    static constexpr int kGripLength = 32;
    static constexpr int kGripThickness = 3;

    explicit ResponsePanelHandle(QWidget* parent = nullptr);

    /// Docked at the bottom the band lies across the panel's top (row-resize pointer); at the right, down its
    /// left side (column-resize pointer).
    void setPosition(ResponsePanelPosition position);
    /// Tinted while a drag is under way.
    void setActive(bool active);
    [[nodiscard]] bool isActive() const { return m_active; }

signals:
    void dragStarted();
    /// The pointer moved by `delta` to `globalPosition` during a drag.
    void dragMoved(QPoint globalPosition, QPoint delta);
    void dragEnded();
    void dragCancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void cancel();

    ResponsePanelPosition m_position = ResponsePanelPosition::Bottom;
    bool m_pressed = false;
    bool m_active = false;
    QPoint m_lastGlobal;
};

} // namespace vantiro
