/*
 * Paints a check box straight onto the caller's painter, in the current theme's colours, and
 * leaves the painter's pen, brush and hints as it found them.
 */
#include "widgets/check_box_painter.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPolygonF>

namespace vantiro::check_box_painter {

void paint(QPainter& painter, const QRectF& box, bool checked) {
    const ColorScheme& colors = AppTheme::current().colors();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primary);
        painter.drawRoundedRect(box, 3, 3);
        QPen tick(colors.onPrimary, 2);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        painter.setPen(tick);
        painter.setBrush(Qt::NoBrush);
        const QPointF origin = box.topLeft();
        // The tick is laid out on a 14-unit grid and scaled by the width alone: a box 28 wide
        // gives scale 2, so its corner (5.75, 9.75) lands 11.5 right and 19.5 down.
        const double scale = box.width() / 14.0;
        painter.drawPolyline(QPolygonF{origin + QPointF(3.0, 7.0) * scale, origin + QPointF(5.75, 9.75) * scale,
                                       origin + QPointF(11.0, 4.5) * scale});
    } else {
        painter.setPen(QPen(colors.onSurfaceVariant, 1.6));
        painter.setBrush(Qt::NoBrush);
        // Half the 1.6 pen falls outside the path, so the 0.8 inset keeps the stroke within the
        // box.
        painter.drawRoundedRect(box.adjusted(0.8, 0.8, -0.8, -0.8), 2.5, 2.5);
    }
    painter.restore();
}

} // namespace vantiro::check_box_painter
