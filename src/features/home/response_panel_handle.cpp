/*
 * Turns a left-button drag on the band into start, move and end or cancel signals, and paints the
 * band with its grip. m_pressed marks a running gesture: a press sets it, and release, Escape or
 * loss of focus clears it before signalling, so a gesture finishes with a single dragEnded() or
 * dragCancelled(). m_active just controls the colours and is set from outside.
 */
#include "features/home/response_panel_handle.h"

#include "core/theme/app_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vantiro {

ResponsePanelHandle::ResponsePanelHandle(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("responsePanelHandle"));
    setFocusPolicy(Qt::ClickFocus);
    setPosition(ResponsePanelPosition::Bottom);
}

void ResponsePanelHandle::setPosition(ResponsePanelPosition position) {
    m_position = position;
    // The thickness is fixed on one axis and the other is freed, since a limit left from the
    // previous place would keep the band from spanning the panel.
    if (position == ResponsePanelPosition::Bottom) {
        setCursor(Qt::SizeVerCursor);
        setFixedHeight(kThickness);
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        setCursor(Qt::SizeHorCursor);
        setFixedWidth(kThickness);
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    update();
}

void ResponsePanelHandle::setActive(bool active) {
    if (m_active != active) {
        m_active = active;
        update();
    }
}

void ResponsePanelHandle::paintEvent(QPaintEvent* /*event*/) {
    const ColorScheme& colors = AppTheme::current().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_active) {
        painter.fillRect(rect(), AppTheme::withOpacity(colors.primaryContainer, 0.3));
    }
    // The grip's sides swap with the place. In a band 400 wide and 28 high it starts at (184,
    // 12.5).
    const QSizeF grip = m_position == ResponsePanelPosition::Bottom ? QSizeF(kGripLength, kGripThickness)
                                                                    : QSizeF(kGripThickness, kGripLength);
    const QRectF gripRect(QPointF((width() - grip.width()) / 2.0, (height() - grip.height()) / 2.0), grip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_active ? colors.primary : colors.outlineVariant);
    painter.drawRoundedRect(gripRect, 2, 2);
}

void ResponsePanelHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    // Global coordinates, because the band itself moves while the panel is resized.
    m_lastGlobal = event->globalPosition().toPoint();
    // Focus brings Escape to this widget and makes a loss of focus noticeable during the drag.
    setFocus(Qt::MouseFocusReason);
    emit dragStarted();
    event->accept();
}

void ResponsePanelHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    // Measured from the previous event, not from the press: y going from 500 to 480 reports -20.
    const QPoint delta = global - m_lastGlobal;
    m_lastGlobal = global;
    emit dragMoved(global, delta);
    event->accept();
}

void ResponsePanelHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the signal, so a focus loss caused by its receivers doesn't count as a
    // cancel.
    m_pressed = false;
    emit dragEnded();
    event->accept();
}

void ResponsePanelHandle::keyPressEvent(QKeyEvent* event) {
    if (m_pressed && event->key() == Qt::Key_Escape) {
        cancel();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ResponsePanelHandle::focusOutEvent(QFocusEvent* event) {
    // Losing focus mid-drag (another window, a dialog) ends the gesture without a drop.
    if (m_pressed) {
        cancel();
    }
    QWidget::focusOutEvent(event);
}

void ResponsePanelHandle::cancel() {
    m_pressed = false;
    emit dragCancelled();
}

} // namespace vantiro
