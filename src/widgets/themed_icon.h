#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace vantiro {

// Line icons drawn from the bundled SVGs in any colour, so that one icon set follows both themes.
class ThemedIcon final {
public:
    // `name` is the icon's file name without extension ("folder", "gear", ...). `second` colours the
    // inner mark of two-colour icons (the tick of "check_circle").
    static QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio,
                          const QColor& second = QColor());
    static QIcon icon(const QString& name, const QColor& color, int size, const QColor& second = QColor());
};

} // namespace vantiro
