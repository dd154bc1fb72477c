/*
 * Draws a rounded label with a method name in upper case, either as a widget or, through the
 * static functions, on a painter the caller supplies. badgeSize() and paintBadge() both take their
 * font from badgeFont(), so the box is measured with the font it is drawn in. Colours are looked
 * up at each paint rather than stored.
 */
#include "widgets/method_badge.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace vantiro {

namespace {

constexpr qreal kCornerRadius = 4.0;
constexpr qreal kLetterSpacing = 0.5;

} // namespace

MethodBadge::MethodBadge(const QString& method, QWidget* parent)
    : MethodBadge(method, kDefaultFontSize, kDefaultHeight, kDefaultPadding, parent) {}

MethodBadge::MethodBadge(const QString& method, int fontSize, int height, int horizontalPadding, QWidget* parent)
    : QWidget(parent), m_method(method), m_fontSize(fontSize), m_height(height), m_padding(horizontalPadding) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MethodBadge::setMethod(const QString& method) {
    if (method == m_method) {
        return;
    }
    m_method = method;
    // With the fixed size policy the widget's width follows sizeHint(), which depends on the text,
    // so the layout has to ask again; a repaint alone would keep the old width.
    updateGeometry();
    update();
}

QString MethodBadge::label() const {
    return m_method.toUpper();
}

QColor MethodBadge::textColor() const {
    return AppColors::methodTextColor(m_method, AppTheme::current().colors().surface);
}

QColor MethodBadge::fillColor() const {
    return AppColors::methodFillColor(m_method);
}

QSize MethodBadge::sizeHint() const {
    return badgeSize(m_method, font(), m_fontSize, m_height, m_padding);
}

QFont MethodBadge::badgeFont(const QFont& base, int fontSize) {
    QFont font(base);
    font.setPixelSize(fontSize);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kLetterSpacing);
    return font;
}

QSize MethodBadge::badgeSize(const QString& method, const QFont& base, int fontSize, int height,
                             int horizontalPadding) {
    const QFontMetricsF metrics(badgeFont(base, fontSize));
    const qreal textWidth = metrics.horizontalAdvance(method.toUpper());
    // The text width is rounded up before both paddings are added, so no fraction of a pixel is
    // lost: 20.3 with a padding of 4 gives 21 + 8 = 29.
    return {qCeil(textWidth) + 2 * horizontalPadding, height};
}

void MethodBadge::paintBadge(QPainter* painter, const QRect& box, const QString& method, const QFont& base,
                             int fontSize) {
    // The painter may be shared with other drawing, so its hints, pen and font are put back at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(box), kCornerRadius, kCornerRadius);
    painter->fillPath(path, AppColors::methodFillColor(method));
    painter->setPen(AppColors::methodTextColor(method, AppTheme::current().colors().surface));
    painter->setFont(badgeFont(base, fontSize));
    painter->drawText(box, Qt::AlignCenter, method.toUpper());
    painter->restore();
}

void MethodBadge::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QSize size = sizeHint();
    // Centres the badge vertically in a taller widget: a height of 20 and a badge of 14 give y =
    // 3.
    const QRect box(QPoint(0, (height() - size.height()) / 2), size);
    paintBadge(&painter, box, m_method, font(), m_fontSize);
}

} // namespace vantiro
