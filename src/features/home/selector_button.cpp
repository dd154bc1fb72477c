/*
 * Draws a button of text with an optional leading icon and arrow, and works out its own width.
 * sizeHint() adds chromeWidth() to textWidth(); availableTextWidth() goes the other way, from the
 * width granted to the room for text. paintEvent() uses the same measures and textFont(), so what
 * is drawn matches what was asked for. The setters call updateGeometry() and update() so that
 * layout and picture follow.
 */
#include "features/home/selector_button.h"

#include "core/theme/app_theme.h"
#include "widgets/themed_icon.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace vantiro {

namespace {

constexpr int kTitleHeight = 30;
constexpr int kChipHeight = 28;
constexpr int kTitlePixelSize = 15;
constexpr int kChipPixelSize = 13;
constexpr int kIconSize = 16;
constexpr int kArrowSize = 16;
constexpr int kPadding = 10;
constexpr int kGap = 6;
constexpr qreal kChipRadius = 8.0;

} // namespace

SelectorButton::SelectorButton(Look look, int maxTextWidth, QWidget* parent)
    : QAbstractButton(parent), m_look(look), m_maxTextWidth(maxTextWidth) {
    setCursor(Qt::PointingHandCursor);
    // Up to the width its text needs, and narrower (eliding the text) when the window is: a long name
    // never makes the window's minimum width grow.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

void SelectorButton::setLeadingIcon(const QString& iconName) {
    m_iconName = iconName;
    updateGeometry();
    update();
}

void SelectorButton::setShowsArrow(bool showsArrow) {
    m_showsArrow = showsArrow;
    updateGeometry();
    update();
}

// QAbstractButton::setText() isn't virtual: a call through a base pointer skips the tooltip
// update.
void SelectorButton::setText(const QString& text) {
    QAbstractButton::setText(text);
    updateToolTip();
    updateGeometry();
    update();
}

void SelectorButton::updateToolTip() {
    // The whole text on hover, only when it is cut.
    setToolTip(availableTextWidth() < QFontMetrics(textFont(), this).horizontalAdvance(text()) ? text() : QString());
}

int SelectorButton::chromeWidth() const {
    int width = 2 * kPadding;
    if (!m_iconName.isEmpty()) {
        width += kIconSize + kGap;
    }
    if (m_showsArrow) {
        // The 4 trimmed here and the 2 trimmed from the gap in paintEvent() belong together: the
        // arrow stands 4 after the text and 8 from the right edge. With icon and arrow the total
        // is 20 + 22 + 18 = 60.
        width += kGap + kArrowSize - 4;
    }
    return width;
}

int SelectorButton::availableTextWidth() const {
    // With a chrome of 60 and a text of 100, a width of 200 gives 100, 120 gives 60 and 50 gives
    // 0.
    return qBound(0, width() - chromeWidth(), textWidth());
}

QFont SelectorButton::textFont() const {
    // Starts from the widget's font, so the family stays that of the style sheet or parent; size
    // and weight come from the look.
    QFont font = this->font();
    if (m_look == Look::Title) {
        font.setPixelSize(kTitlePixelSize);
        font.setWeight(QFont::DemiBold);
    } else {
        font.setPixelSize(kChipPixelSize);
        font.setWeight(QFont::Medium);
    }
    return font;
}

int SelectorButton::textWidth() const {
    // Rounded up with a pixel to spare: eliding measures fractional advances, and a width rounded
    // down would cut a text that fits.
    const qreal advance = QFontMetricsF(textFont(), this).horizontalAdvance(text());
    // An advance of 100.2 becomes 102, or the maximum when that is smaller.
    return qMin(m_maxTextWidth, qCeil(advance) + 1);
}

QSize SelectorButton::sizeHint() const {
    return {chromeWidth() + textWidth(), m_look == Look::Title ? kTitleHeight : kChipHeight};
}

QSize SelectorButton::minimumSizeHint() const {
    // Room for a few characters and the ellipsis, whatever the text.
    const int text = qMin(textWidth(), QFontMetrics(textFont(), this).horizontalAdvance(QStringLiteral("Wwww…")));
    return {chromeWidth() + text, sizeHint().height()};
}

void SelectorButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& colors = AppTheme::current().colors();
    // Half a pixel inwards, so a pen 1 wide runs along pixel centres and isn't cut at the widget's
    // border.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QPainterPath path;
    path.addRoundedRect(box, kChipRadius, kChipRadius);
    if (m_look == Look::Chip) {
        painter.fillPath(path, colors.surfaceContainerHigh);
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.drawPath(path);
    }
    // One tint serves both states, with pressed winning over hovered.
    if (m_hovered || isDown()) {
        painter.fillPath(path, AppTheme::withOpacity(colors.onSurface, isDown() ? 0.12 : 0.07));
    }
    // The focus ring is for keyboard users; a click leaves none behind.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(colors.primary, 1.5));
        painter.drawPath(path);
    }

    const qreal dpr = devicePixelRatioF();
    int x = kPadding;
    if (!m_iconName.isEmpty()) {
        painter.drawPixmap(x, (height() - kIconSize) / 2,
                           ThemedIcon::pixmap(m_iconName, colors.primary, kIconSize, dpr));
        x += kIconSize + kGap;
    }
    const QFont font = textFont();
    painter.setFont(font);
    painter.setPen(m_look == Look::Title ? colors.onAppBar : colors.onSurface);
    const int available = availableTextWidth();
    painter.drawText(QRect(x, 0, available, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font, this).elidedText(text(), Qt::ElideRight, available));
    x += available + kGap - 2;
    if (m_showsArrow) {
        painter.drawPixmap(
            x, (height() - kArrowSize) / 2,
            ThemedIcon::pixmap(QStringLiteral("chevron_down"), colors.onSurfaceVariant, kArrowSize, dpr));
    }
}

void SelectorButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // A new width can cut the text or make it fit again.
    updateToolTip();
}

void SelectorButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // The style sheet may set the font after the text was measured.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // A new font changes textWidth() and with it both size hints.
        updateGeometry();
    }
}

void SelectorButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SelectorButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace vantiro
