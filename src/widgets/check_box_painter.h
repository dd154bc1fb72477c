#pragma once

#include <QRectF>

class QPainter;

namespace vantiro::check_box_painter {

// Draws the theme's check box in `box` (14 px square looks right): filled with a tick when checked, an outline
// otherwise, the same in both themes rather than as the platform style would, whose outline vanishes on dark.
void paint(QPainter& painter, const QRectF& box, bool checked);

} // namespace vantiro::check_box_painter
