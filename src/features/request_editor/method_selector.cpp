/*
 * Shows the current HTTP method as a small field with an arrow and lets the user pick another from
 * a popup menu. A left press or one of the opening keys leads to openMenu(), which builds a fresh
 * menu with one self-painted entry per method. A chosen entry runs the callback set there, which
 * closes the menu, stores the method through setMethod() and then emits methodChosen(). Calling
 * setMethod() directly emits nothing, so code can load a method without it looking like a user's
 * choice.
 */
#include "features/request_editor/method_selector.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "widgets/method_badge.h"
#include "widgets/themed_icon.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidgetAction>

#include <algorithm>
#include <functional>

namespace vantiro {

namespace {

// Pixels. sizeHint() and paintEvent() must use the same padding, gap and arrow size, or the arrow
// runs out of the reserved width.
constexpr int kHeight = 34;
constexpr int kInnerPadding = 8;
constexpr int kChevronSize = 16;
constexpr int kChevronGap = 2;
constexpr int kEntryHeight = 30;

QString methodText(HttpMethod method) {
    return QString::fromLatin1(toValue(method));
}

// One menu entry: the method's badge on a line that highlights under the pointer.
class MethodMenuEntry final : public QWidget {
public:
    // The minimum width is the badge plus 32 px: 8 before it, where paintEvent() places it, and at
    // least 24 after it.
    MethodMenuEntry(HttpMethod method, bool current, QWidget* parent)
        : QWidget(parent), m_method(method), m_current(current) {
        setObjectName(QStringLiteral("methodMenuEntry_") + methodText(method));
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kEntryHeight);
        const QSize badge = MethodBadge::badgeSize(methodText(method), font(), MethodSelector::kBadgeFontSize,
                                                   MethodSelector::kBadgeHeight, MethodSelector::kBadgePadding);
        setMinimumWidth(badge.width() + 4 * kInnerPadding);
    }

    // A plain callback, because this local class has no Q_OBJECT and so cannot declare signals. It
    // may be empty; the release handler checks.
    std::function<void()> onChosen;

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        const ColorScheme& colors = AppTheme::current().colors();
        // Hover wins over current: the current method has a faint tint (0.05) that deepens to 0.08
        // under the pointer.
        if (m_hovered || m_current) {
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 4, 4);
            painter.fillPath(path, AppTheme::withOpacity(colors.onSurface, m_hovered ? 0.08 : 0.05));
        }
        const QSize size = MethodBadge::badgeSize(methodText(m_method), font(), MethodSelector::kBadgeFontSize,
                                                  MethodSelector::kBadgeHeight, MethodSelector::kBadgePadding);
        // Centred vertically: a badge 22 high in a line of 30 starts at y = 4.
        const QRect box(QPoint(kInnerPadding, (height() - size.height()) / 2), size);
        MethodBadge::paintBadge(&painter, box, methodText(m_method), font(), MethodSelector::kBadgeFontSize);
    }
    void enterEvent(QEnterEvent* /*event*/) override {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent* /*event*/) override {
        m_hovered = false;
        update();
    }
    // Acts on release and only inside the entry, so dragging off before letting go chooses
    // nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onChosen) {
            onChosen();
        }
    }

private:
    HttpMethod m_method;
    // Fixed for the entry's life, since openMenu() builds new entries each time.
    bool m_current;
    bool m_hovered = false;
};

} // namespace

MethodSelector::MethodSelector(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("methodSelector"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(methodText(m_method));
}

void MethodSelector::setMethod(HttpMethod method) {
    if (method != m_method) {
        m_method = method;
        setAccessibleName(methodText(method));
        update();
    }
}

QSize MethodSelector::sizeHint() const {
    // As wide as the widest method, so the URL field does not move when the method changes.
    const QFontMetricsF metrics(MethodBadge::badgeFont(font(), kBadgeFontSize));
    qreal widest = 0;
    for (const HttpMethod method : kAllHttpMethods) {
        widest = std::max(widest, metrics.horizontalAdvance(methodText(method)));
    }
    // The text width is rounded up so the arrow starts on a whole pixel: a widest text of 50.3
    // gives 8 + 51 + 2 + 16 + 8 = 85.
    return {kInnerPadding + qCeil(widest) + kChevronGap + kChevronSize + kInnerPadding, kHeight};
}

void MethodSelector::openMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("methodMenu"));
    // The menu deletes itself once closed, and m_menu, a QPointer, then reads null by itself.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const HttpMethod method : kAllHttpMethods) {
        auto* action = new QWidgetAction(menu);
        auto* entry = new MethodMenuEntry(method, method == m_method, menu);
        // Capturing the raw menu pointer works because the entry belongs to the menu. Closing only
        // schedules the deletion, so the entry and this callback outlive the call.
        entry->onChosen = [this, menu, method] {
            menu->close();
            // Picking the current method just closes the menu. Otherwise the method is stored
            // before the signal, so a slot calling method() sees the new one.
            if (method != m_method) {
                setMethod(method);
                emit methodChosen(method);
            }
        };
        action->setDefaultWidget(entry);
        menu->addAction(action);
    }
    m_menu = menu;
    // popup() returns at once, without waiting for a choice, so the result arrives through the
    // entry's callback.
    menu->popup(mapToGlobal(QPoint(0, height() + 2)));
}

void MethodSelector::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& colors = AppTheme::current().colors();
    // Half a pixel in on each side, so the 1 px outline lies on whole pixels and stays sharp.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, 4, 4);
    painter.fillPath(path, colors.surface);
    if (m_hovered) {
        painter.fillPath(path, AppTheme::withOpacity(colors.onSurface, 0.04));
    }
    painter.setPen(QPen(hasFocus() ? colors.primary : colors.outline, 1));
    painter.drawPath(path);

    // The method in its colour with the arrow right after it: the field reads as one control, not a badge with an
    // arrow somewhere to its right.
    const QString text = methodText(m_method);
    const QFont textFont = MethodBadge::badgeFont(font(), kBadgeFontSize);
    const qreal textWidth = QFontMetricsF(textFont).horizontalAdvance(text);
    painter.setFont(textFont);
    painter.setPen(AppColors::readableOn(AppColors::methodColor(text), colors.surface));
    painter.drawText(QRectF(kInnerPadding, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    const QPixmap chevron =
        ThemedIcon::pixmap(QStringLiteral("chevron_down"), colors.onSurfaceVariant, kChevronSize, devicePixelRatioF());
    // Placed after this method's own text, so with a shorter method the spare width falls to the
    // right of the arrow.
    painter.drawPixmap(kInnerPadding + qCeil(textWidth) + kChevronGap, (height() - kChevronSize) / 2, chevron);
}

void MethodSelector::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        openMenu();
    }
}

void MethodSelector::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Down || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        openMenu();
        return;
    }
    // Other keys go on to the base class, which leaves them to the parent.
    QWidget::keyPressEvent(event);
}

void MethodSelector::enterEvent(QEnterEvent* /*event*/) {
    m_hovered = true;
    update();
}

void MethodSelector::leaveEvent(QEvent* /*event*/) {
    m_hovered = false;
    update();
}

} // namespace vantiro
