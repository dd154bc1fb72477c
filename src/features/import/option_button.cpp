/*
 * Paints a complete button by hand, with frame, icon, two lines of text and chevron, and uses no
 * child widgets. Size hints and painting rely on the same constants and fonts, so a change to the
 * spacing in one has to be made in the other as well. Clicks, keyboard handling and the pressed
 * state come from QAbstractButton; the painting only reflects them.
 */
#include "features/import/option_button.h"

#include "core/theme/app_theme.h"
#include "widgets/themed_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

namespace vantiro {

namespace {

constexpr int kPadding = 16;
constexpr int kGap = 14;
constexpr int kChevronSize = 20;
constexpr int kTitlePixelSize = 14;
constexpr int kSubtitlePixelSize = 12;
constexpr int kLineGap = 3;
constexpr qreal kRadius = 12.0;

} // namespace

OptionButton::OptionButton(QString iconName, const QString& title, QString subtitle, QWidget* parent)
    : QAbstractButton(parent), m_iconName(std::move(iconName)), m_subtitle(std::move(subtitle)) {
    setText(title);
    // The tooltip keeps the subtitle readable in full when paintEvent() elides it. It is read from
    // the member because the parameter has already been moved from.
    setToolTip(m_subtitle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint when the pointer enters or leaves, which the hover tint in paintEvent()
    // depends on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFont OptionButton::titleFont() const {
    QFont font = this->font();
    font.setPixelSize(kTitlePixelSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont OptionButton::subtitleFont() const {
    QFont font = this->font();
    font.setPixelSize(kSubtitlePixelSize);
    return font;
}

QSize OptionButton::sizeHint() const {
    const QFontMetrics title(titleFont());
    const QFontMetrics subtitle(subtitleFont());
    const int textHeight = title.height() + kLineGap + subtitle.height();
    const int height = 2 * kPadding + qMax(kIconSize, textHeight);
    // The fixed part is 2 * 16 + 28 + 2 * 14 + 20 = 108 px; the wider of the two texts comes on
    // top.
    const int width = 2 * kPadding + kIconSize + 2 * kGap + kChevronSize +
                      qMax(title.horizontalAdvance(text()), subtitle.horizontalAdvance(m_subtitle));
    return {width, height};
}

QSize OptionButton::minimumSizeHint() const {
    // The texts elide, so the row can be narrower than its texts.
    return {2 * kPadding + kIconSize + 2 * kGap + kChevronSize + 40, sizeHint().height()};
}

void OptionButton::paintEvent(QPaintEvent* /*event*/) {
    const ColorScheme& colors = AppTheme::current().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Half a pixel inward puts the 1 px line on pixel centres and inside the widget; on the bare
    // edge half of it would be clipped.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(frame, kRadius, kRadius);
    if (isDown()) {
        painter.fillPath(outline, AppTheme::withOpacity(colors.primary, 0.12));
    } else if (underMouse() && isEnabled()) {
        painter.fillPath(outline, AppTheme::withOpacity(colors.primary, 0.06));
    }
    const bool focused = hasFocus() && focusPolicy() != Qt::NoFocus;
    painter.setPen(QPen(focused ? colors.primary : colors.outlineVariant, focused ? 1.5 : 1.0));
    painter.drawPath(outline);

    const qreal dpr = devicePixelRatioF();
    const int iconTop = (height() - kIconSize) / 2;
    painter.drawPixmap(kPadding, iconTop, ThemedIcon::pixmap(m_iconName, colors.primary, kIconSize, dpr));
    const int chevronLeft = width() - kPadding - kChevronSize;
    painter.drawPixmap(chevronLeft, (height() - kChevronSize) / 2,
                       ThemedIcon::pixmap(QStringLiteral("chevron_right"), colors.onSurfaceVariant, kChevronSize, dpr));

    const int textLeft = kPadding + kIconSize + kGap;
    // A button 300 px wide has its chevron at 264 and its text at 58, which leaves 264 - 14 - 58 =
    // 192 px. The lower bound of 0 covers a button narrower than its fixed parts.
    const int textWidth = qMax(0, chevronLeft - kGap - textLeft);
    const QFont title = titleFont();
    const QFont subtitle = subtitleFont();
    const QFontMetrics titleMetrics(title);
    const QFontMetrics subtitleMetrics(subtitle);
    const int textHeight = titleMetrics.height() + kLineGap + subtitleMetrics.height();
    const int top = (height() - textHeight) / 2;

    painter.setFont(title);
    painter.setPen(isEnabled() ? colors.onSurface : colors.onSurfaceVariant);
    painter.drawText(QRect(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(text(), Qt::ElideRight, textWidth));
    painter.setFont(subtitle);
    painter.setPen(colors.onSurfaceVariant);
    painter.drawText(QRect(textLeft, top + titleMetrics.height() + kLineGap, textWidth, subtitleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     subtitleMetrics.elidedText(m_subtitle, Qt::ElideRight, textWidth));
}

} // namespace vantiro
