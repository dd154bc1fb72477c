/*
 * Draws one tab and turns mouse input into two signals, one to activate it and one to close it.
 * Icon, title and active state are fixed at construction, so a changed tab needs a new chip.
 * Painting, hover tracking and click handling share closeRect(), which keeps the drawn cross and
 * its hit area together. A press only records whether it began in that box; the release decides
 * which signal goes out.
 */
#include "features/home/tab_chip.h"

#include "core/theme/app_theme.h"
#include "widgets/themed_icon.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vantiro {

namespace {

constexpr int kPaddingLeft = 12;
constexpr int kPaddingRight = 8;
constexpr int kGap = 6;
// Longer titles are elided, which limits the size hint to 244 pixels.
constexpr int kMaxTitleWidth = 180;
constexpr int kTitlePixelSize = 12;
constexpr int kUnderline = 2;

} // namespace

TabChip::TabChip(const QString& iconName, const QString& title, bool active, QWidget* parent)
    : QWidget(parent), m_iconName(iconName), m_title(title), m_active(active) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without tracking, moves arrive only while a button is held, and the cross could not light up
    // on plain hover.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(title);
}

QFont TabChip::titleFont() const {
    QFont font = this->font();
    font.setPixelSize(kTitlePixelSize);
    font.setWeight(m_active ? QFont::DemiBold : QFont::Normal);
    return font;
}

QSize TabChip::sizeHint() const {
    // Measured in the semi-bold of the active chip whether or not this one is active: a chip keeps
    // its width when it becomes active, so no chip to its right moves (nor the close cross under
    // the pointer). Rounded up with a pixel to spare, so eliding (which measures fractional
    // advances) keeps a title that fits whole.
    QFont widest = titleFont();
    widest.setWeight(QFont::DemiBold);
    const qreal advance = QFontMetricsF(widest, this).horizontalAdvance(m_title);
    const int titleWidth = qMin(kMaxTitleWidth, qCeil(advance) + 1);
    // A title measuring 50.2 reserves 52, so the hint is 12 + 14 + 6 + 52 + 6 + 4 + 14 + 8 = 116
    // pixels.
    return {kPaddingLeft + kIconSize + kGap + titleWidth + kGap + 4 + kCloseSize + kPaddingRight, kHeight};
}

QRect TabChip::closeRect() const {
    // A slightly larger hit area than the cross itself is easier to hit.
    const int box = kCloseSize + 6;
    // In a chip 116 wide the 20-pixel box starts at x 91. The 14-pixel cross centred in it spans
    // 94 to 108, which leaves exactly the right padding beside the cross.
    return {width() - kPaddingRight - box + 3, (height() - box) / 2, box, box};
}

void TabChip::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& colors = AppTheme::current().colors();

    if (m_active) {
        painter.fillRect(rect(), colors.activeTab);
        painter.fillRect(QRect(0, height() - kUnderline, width(), kUnderline), colors.primary);
    } else if (m_hovered) {
        painter.fillRect(rect(), AppTheme::withOpacity(colors.onSurface, 0.05));
    }

    const qreal dpr = devicePixelRatioF();
    const QColor iconColor = m_active ? colors.primary : colors.onSurfaceVariant;
    int x = kPaddingLeft;
    painter.drawPixmap(x, (height() - kIconSize) / 2, ThemedIcon::pixmap(m_iconName, iconColor, kIconSize, dpr));
    x += kIconSize + kGap;

    const QRect close = closeRect();
    const QFont font = titleFont();
    painter.setFont(font);
    painter.setPen(m_active ? colors.onSurface : colors.onSurfaceVariant);
    // At 116 wide this gives 91 - 2 - 32 = 57 pixels, enough for the 52 that sizeHint() reserves.
    // The clamp keeps the width from going negative when the chip is squeezed.
    const QRect titleRect(x, 0, qMax(0, close.left() - 2 - x), height());
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font, this).elidedText(m_title, Qt::ElideRight, titleRect.width()));

    if (m_closeHovered) {
        QPainterPath path;
        path.addRoundedRect(QRectF(close), 4, 4);
        painter.fillPath(path, AppTheme::withOpacity(colors.onSurface, 0.10));
    }
    const QColor crossColor = m_closeHovered || m_active || m_hovered
                                  ? colors.onSurfaceVariant
                                  : AppTheme::withOpacity(colors.onSurfaceVariant, 0.6);
    painter.drawPixmap(close.left() + (close.width() - kCloseSize) / 2, close.top() + (close.height() - kCloseSize) / 2,
                       ThemedIcon::pixmap(QStringLiteral("close"), crossColor, kCloseSize, dpr));
}

void TabChip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressedOnClose = closeRect().contains(event->position().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TabChip::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the chip before letting go cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Closing needs both press and release on the cross. A press on the title released on the
    // cross does nothing; a press on the cross released on the title activates the tab.
    const bool onClose = closeRect().contains(event->position().toPoint());
    event->accept();
    // Emitting may delete this chip (the strip is rebuilt), so nothing touches members afterwards.
    if (onClose && m_pressedOnClose) {
        emit closeRequested();
    } else if (!onClose) {
        emit activateRequested();
    }
}

void TabChip::mouseMoveEvent(QMouseEvent* event) {
    const bool overClose = closeRect().contains(event->position().toPoint());
    // Repaints only when the pointer crosses the edge of the box, not on every move.
    if (overClose != m_closeHovered) {
        m_closeHovered = overClose;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TabChip::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void TabChip::leaveEvent(QEvent* event) {
    m_hovered = false;
    // No move follows once the pointer is outside, so the cross highlight must be cleared here as
    // well.
    m_closeHovered = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace vantiro
