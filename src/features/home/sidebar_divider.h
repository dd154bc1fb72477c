#pragma once

#include <QWidget>

namespace vantiro {

// The 4-wide strip between the sidebar and the work area, with a small grip; dragging it reports
// each horizontal movement so the screen can resize the sidebar.
class SidebarDivider final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidebarDivider)

public:
    static constexpr int kWidth = 4;
    static constexpr int kGripWidth = 2;
    static constexpr int kGripHeight = 40;

    explicit SidebarDivider(QWidget* parent = nullptr);

signals:
    // Horizontal movement since the previous report, in logical pixels.
    void dragged(int deltaX);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_dragging = false;
    int m_lastX = 0;
};

} // namespace vantiro
