/*
 * Turns SVG resources into pixmaps in the caller's colours. A request is answered from the
 * finished pixmaps if possible; otherwise the SVG text is fetched, coloured, rendered and stored.
 * Both caches are static and keep their entries until the process ends.
 */
#include "widgets/themed_icon.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace vantiro {

namespace {

QByteArray svgSource(const QString& name) {
    static QHash<QString, QByteArray> cache;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd()) {
        return *found;
    }
    // A file that fails to open is cached as empty bytes, so it is not tried again.
    QFile file(QStringLiteral(":/vantiro/icons/") + name + QStringLiteral(".svg"));
    QByteArray data;
    if (file.open(QIODevice::ReadOnly)) {
        data = file.readAll();
    }
    cache.insert(name, data);
    return data;
}

} // namespace

QPixmap ThemedIcon::pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio,
                           const QColor& second) {
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Size and ratio stay separate: 16 at 2.0 and 32 at 1.0 both give 32 pixels but differ in
    // device pixel ratio.
    const QString key = name + QLatin1Char('|') + color.name(QColor::HexArgb) + QLatin1Char('|') +
                        second.name(QColor::HexArgb) + QLatin1Char('|') + QString::number(size) + QLatin1Char('|') +
                        QString::number(dpr);
    // Icons are requested on every paint of every row; rendering SVG each time would dominate scrolling.
    static QHash<QString, QPixmap> rendered;
    const auto found = rendered.constFind(key);
    if (found != rendered.constEnd()) {
        return *found;
    }

    // Replacing text in this copy leaves the cached source's placeholders intact.
    QByteArray source = svgSource(name);
    // The renderer does not know currentColor as a paint, so the colours are substituted as text.
    source.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    source.replace("secondColor", (second.isValid() ? second : color).name(QColor::HexRgb).toLatin1());

    // Size 16 at 1.25 gives 20 pixels; the minimum of 1 avoids a null pixmap.
    const int pixels = qMax(1, qRound(size * dpr));
    QPixmap result(pixels, pixels);
    result.fill(Qt::transparent);
    QSvgRenderer renderer(source);
    if (renderer.isValid()) {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        // HexRgb drops alpha, so the first colour's alpha is applied here, to the whole icon.
        painter.setOpacity(color.alphaF());
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    }
    // Set after painting, since the painter would otherwise scale the pixel coordinates by the
    // ratio.
    result.setDevicePixelRatio(dpr);
    rendered.insert(key, result);
    return result;
}

QIcon ThemedIcon::icon(const QString& name, const QColor& color, int size, const QColor& second) {
    QIcon icon;
    icon.addPixmap(pixmap(name, color, size, 1.0, second));
    icon.addPixmap(pixmap(name, color, size, 2.0, second));
    return icon;
}

} // namespace vantiro
