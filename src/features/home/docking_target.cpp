/*
 * Paints a drop place whose box fades between a plain and a highlighted look. setHighlighted flips
 * the flag and starts an animation; each of its steps stores the new emphasis and asks for a
 * repaint, and paintEvent blends the colours from it. The widget only draws: whoever tracks the
 * pointer has to call setHighlighted.
 */
#include "features/home/docking_target.h"

#include "core/theme/app_theme.h"
#include "widgets/themed_icon.h"

#include <QPainter>

namespace vantiro {

namespace {

constexpr int kAnimationMs = 150;
constexpr int kIconLabelGap = 8;

QColor mix(const QColor& from, const QColor& to, double t) {
    const auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(
        static_cast<float>(lerp(from.redF(), to.redF())), static_cast<float>(lerp(from.greenF(), to.greenF())),
        static_cast<float>(lerp(from.blueF(), to.blueF())), static_cast<float>(lerp(from.alphaF(), to.alphaF())));
}

} // namespace

DockingTarget::DockingTarget(QString iconName, QString label, QWidget* parent)
    : QWidget(parent), m_iconName(std::move(iconName)), m_label(std::move(label)) {
    // Mouse events pass through to what lies below, so the target does not get in the way of a
    // drag.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation.setDuration(kAnimationMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_emphasis = value.toDouble();
        update();
    });
}

void DockingTarget::setHighlighted(bool highlighted) {
    // Repeated calls with the same state must not restart a running fade.
    if (m_highlighted == highlighted) {
        return;
    }
    m_highlighted = highlighted;
    m_animation.stop();
    // Starting from the current emphasis avoids a jump when the pointer leaves midway: a fade that
    // reached 0.6 goes back from 0.6. Both ends have to be doubles, as values of different types
    // are not interpolated.
    m_animation.setStartValue(m_emphasis);
    m_animation.setEndValue(highlighted ? 1.0 : 0.0);
    m_animation.start();
}

void DockingTarget::paintEvent(QPaintEvent* /*event*/) {
    const ColorScheme& colors = AppTheme::current().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = mix(AppTheme::withOpacity(colors.primaryContainer, 0.1),
                            AppTheme::withOpacity(colors.primaryContainer, 0.4), m_emphasis);
    const QColor border =
        mix(AppTheme::withOpacity(colors.outlineVariant, 0.3), AppTheme::withOpacity(colors.primary, 0.6), m_emphasis);
    painter.setPen(QPen(border, 2));
    painter.setBrush(fill);
    // The 2 pixel pen is centred on the outline, so an inset of 1 keeps the whole stroke inside
    // the widget.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));

    // Icon and label switch at once; only the box animates.
    const QColor ink = m_highlighted ? colors.primary : AppTheme::withOpacity(colors.onSurfaceVariant, 0.5);
    QFont labelFont = font();
    labelFont.setBold(m_highlighted);
    // Measured with the font that is drawn, bold or not. With a text height of 16 the content is
    // 32 + 8 + 16 = 56, so in a height of 120 it starts at 32.
    const QFontMetrics metrics(labelFont);
    const int contentHeight = kIconSize + kIconLabelGap + metrics.height();
    const int top = (height() - contentHeight) / 2;
    painter.drawPixmap(QPoint((width() - kIconSize) / 2, top),
                       ThemedIcon::pixmap(m_iconName, ink, kIconSize, devicePixelRatioF()));
    painter.setFont(labelFont);
    painter.setPen(ink);
    painter.drawText(QRect(0, top + kIconSize + kIconLabelGap, width(), metrics.height()), Qt::AlignCenter, m_label);
}

} // namespace vantiro
