/*
 * Paints one environment as a rounded card and turns mouse input on it into signals. The mouse and
 * hover handlers only set m_pressed and m_hovered and ask for a repaint; paintEvent() reads both,
 * together with the active flag, to choose the fill and outline. Icons and text colours live in
 * child widgets, so applyTheme() renews them on a style change, while paintEvent() looks up its
 * colours on each paint. The menu button is a child with its own signal, apart from the card's
 * click.
 */
#include "features/environments/environment_card.h"

#include "core/theme/app_theme.h"
#include "widgets/themed_icon.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace vantiro {

namespace {

constexpr int kIconSize = 20;
constexpr int kRadius = 12;
constexpr int kNamePixelSize = 14;

} // namespace

// The environment is copied in once, and the cursor, bold font and shadow are fixed here from its
// active flag. Showing a changed environment therefore takes a new card, not an update of this
// one.
EnvironmentCard::EnvironmentCard(Environment environment, QWidget* parent)
    : QWidget(parent), m_environment(std::move(environment)) {
    setObjectName(QStringLiteral("environmentCard"));
    setProperty("environmentId", QString::fromStdString(m_environment.id));
    setFixedHeight(kHeight);
    setCursor(m_environment.isActive ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 4, 0);
    layout->setSpacing(12);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("environmentIconLabel"));
    m_icon->setFixedSize(kIconSize, kIconSize);
    layout->addWidget(m_icon);

    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("environmentNameLabel"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setToolTip(QString::fromStdString(m_environment.name));
    m_name->setMinimumWidth(0);
    // With the width hint ignored, the layout alone decides how wide the name is. A long name then
    // cannot push the menu button out of the card, and elideName() has a real limit to cut to.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont font = m_name->font();
    font.setPixelSize(kNamePixelSize);
    font.setBold(m_environment.isActive);
    m_name->setFont(font);
    layout->addWidget(m_name, 1);

    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("environmentMenuButton"));
    m_menuButton->setFixedSize(32, 32);
    m_menuButton->setIconSize(QSize(18, 18));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setCursor(Qt::PointingHandCursor);
    connect(m_menuButton, &QToolButton::clicked, this, &EnvironmentCard::menuRequested);
    layout->addWidget(m_menuButton);

    if (m_environment.isActive) {
        // Elevation 2: a soft shadow under the card only.
        auto* shadow = new QGraphicsDropShadowEffect(this);
        // With a blur of 8 and an offset of 1 the shadow reaches 8 px to the sides, 7 above and 9
        // below, so the parent layout has to leave about that much room.
        shadow->setBlurRadius(8);
        shadow->setOffset(0, 1);
        shadow->setColor(QColor(0, 0, 0, 60));
        setGraphicsEffect(shadow);
    }
    applyTheme();
}

// Qt passes a resize to the layout before this handler, so m_name already has its new width when
// the text is cut to it.
void EnvironmentCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    elideName();
}

void EnvironmentCard::elideName() {
    // A long name ends in an ellipsis instead of being cut off; the tooltip holds the whole name.
    const QString name = QString::fromStdString(m_environment.name);
    m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideRight, qMax(0, m_name->width())));
}

void EnvironmentCard::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = AppTheme::current().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset centres the 1 px outline on whole pixels: at height 48 the path runs
    // from 0.5 to 47.5, so the stroke covers rows 0 and 47 and is not clipped.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    if (m_environment.isActive) {
        painter.fillPath(shape, colors.primaryContainer);
    } else {
        painter.fillPath(shape, colors.surface);
        if (m_hovered) {
            painter.fillPath(shape, AppTheme::withOpacity(colors.onSurface, m_pressed ? 0.10 : 0.05));
        }
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.drawPath(shape);
    }
}

void EnvironmentCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void EnvironmentCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        update();
        // A press that is dragged off and released elsewhere is no click: on a 48 px high card, a
        // release at y = 50 only clears the pressed look.
        if (rect().contains(event->position().toPoint())) {
            emit clicked();
        }
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void EnvironmentCard::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void EnvironmentCard::leaveEvent(QEvent* event) {
    m_hovered = false;
    // Clearing this too means a release that comes after the pointer has left finds no press and
    // reports no click.
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void EnvironmentCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        applyTheme();
    }
}

void EnvironmentCard::applyTheme() {
    const ColorScheme& colors = AppTheme::current().colors();
    const qreal dpr = devicePixelRatioF();
    // kActiveGreen has zero alpha bits, but QColor::fromRgb() ignores alpha and gives an opaque
    // colour; fromRgba() would make the check invisible.
    m_icon->setPixmap(m_environment.isActive
                          ? ThemedIcon::pixmap(QStringLiteral("check_circle"), QColor::fromRgb(kActiveGreen), kIconSize,
                                               dpr, QColor(Qt::white))
                          : ThemedIcon::pixmap(QStringLiteral("circle"), colors.onSurfaceVariant, kIconSize, dpr));
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::WindowText, m_environment.isActive ? colors.onPrimaryContainer : colors.onSurface);
    m_name->setPalette(palette);
    m_menuButton->setIcon(ThemedIcon::icon(QStringLiteral("more_vertical"),
                                           m_environment.isActive ? colors.onPrimaryContainer : colors.onSurfaceVariant,
                                           18));
}

} // namespace vantiro
