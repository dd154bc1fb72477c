/*
 * Draws a faint ring with an arc turning over it: the timer advances m_angle and requests a
 * repaint, and the show and hide events start and stop the timer, leaving the angle where it was.
 */
#include "widgets/progress_spinner.h"

#include "core/theme/app_theme.h"

#include <QPainter>

namespace vantiro {

namespace {

constexpr int kFrameMs = 16;
constexpr int kDegreesPerFrame = 6;
constexpr int kArcSpanDegrees = 100;

} // namespace

ProgressSpinner::ProgressSpinner(int diameter, QWidget* parent) : QWidget(parent), m_diameter(diameter) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(diameter, diameter);
    m_timer.setInterval(kFrameMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The angle runs from 0 to 354 and wraps; at 6 degrees every 16 ms a turn takes 60 frames,
        // about a second.
        m_angle = (m_angle + kDegreesPerFrame) % 360;
        update();
    });
}

void ProgressSpinner::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& colors = AppTheme::current().colors();
    const qreal stroke = qMax(2.0, m_diameter / 9.0);
    // A pen paints half its width on each side of the path, so the box shrinks by that half to
    // keep the ring from being clipped.
    const QRectF box = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);

    QPen track(AppTheme::withOpacity(colors.primary, 0.18), stroke);
    painter.setPen(track);
    painter.drawEllipse(box);

    QPen arc(colors.primary, stroke);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt angles are in sixteenths of a degree, counter-clockwise; negate to turn clockwise.
    painter.drawArc(box, -m_angle * 16, kArcSpanDegrees * 16);
}

void ProgressSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_timer.start();
}

void ProgressSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer.stop();
}

} // namespace vantiro
