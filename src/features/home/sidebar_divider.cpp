/*
 * Paints a thin strip with a centred grip and turns a left-button drag into a stream of horizontal
 * steps. A press records the pointer's global x, each move reports the difference from the last
 * recorded x, and the release ends the drag.
 */
#include "features/home/sidebar_divider.h"

#include "core/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace vantiro {

SidebarDivider::SidebarDivider(QWidget* parent) : QWidget(parent) {
    setFixedWidth(kWidth);
    setCursor(Qt::SplitHCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void SidebarDivider::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::current().colors().divider);
    // In a strip 600 high the grip starts at x 1 and y 280.
    const QRectF grip((width() - kGripWidth) / 2.0, (height() - kGripHeight) / 2.0, kGripWidth, kGripHeight);
    painter.drawRoundedRect(grip, kGripWidth / 2.0, kGripWidth / 2.0);
}

void SidebarDivider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    // Global coordinates: the divider itself moves while the sidebar grows.
    m_lastX = qRound(event->globalPosition().x());
    event->accept();
}

void SidebarDivider::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const int x = qRound(event->globalPosition().x());
    const int delta = x - m_lastX;
    // Moving the reference each time keeps steps from being counted twice: x going 100, 103, 101
    // reports 3, then -2.
    m_lastX = x;
    if (delta != 0) {
        emit dragged(delta);
    }
    event->accept();
}

void SidebarDivider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace vantiro
