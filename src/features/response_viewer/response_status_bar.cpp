/*
 * Shows a response's status code, text, time and size in a strip tinted by the code. The setters
 * fill labels created once in the constructor, and optional labels are hidden while their text or
 * tooltip is empty. The current code is the shared state: setStatus stores it, applyTheme derives
 * the label styles from it, and paintEvent draws the background from it. After a theme change
 * applyTheme has to be called, since the label colours are written into style sheets.
 */
#include "features/response_viewer/response_status_bar.h"

#include "core/theme/app_theme.h"
#include "features/response_viewer/response_status.h"
#include "widgets/themed_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace vantiro {

namespace {

constexpr int kTimerIconSize = 14;

// Works on a copy, so the widget's own font keeps its size and weight.
QFont sizedFont(const QFont& base, int pixels, bool bold) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

ResponseStatusBar::ResponseStatusBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("responseStatusBar"));
    auto* layout = new QHBoxLayout(this);
    // The bottom margin is one pixel larger than the top one, leaving room for the divider that
    // paintEvent draws in the last row.
    layout->setContentsMargins(12, 8, 12, 9);
    layout->setSpacing(8);

    m_codeLabel = new QLabel(this);
    m_codeLabel->setObjectName(QStringLiteral("statusCodeLabel"));
    m_codeLabel->setFont(sizedFont(font(), 12, true));
    m_codeLabel->setAlignment(Qt::AlignCenter);
    m_codeLabel->setContentsMargins(8, 3, 8, 3);
    layout->addWidget(m_codeLabel);

    m_textLabel = new QLabel(this);
    m_textLabel->setObjectName(QStringLiteral("statusTextLabel"));
    m_textLabel->setFont(sizedFont(font(), 12, false));
    layout->addWidget(m_textLabel);
    m_uncheckedMark = new QLabel(QStringLiteral("\u26A0"), this);
    m_uncheckedMark->setObjectName(QStringLiteral("certificatesUncheckedLabel"));
    m_uncheckedMark->setFont(sizedFont(font(), 12, true));
    // An explicit hide outlasts the parent being shown, so the mark stays away until
    // setUncheckedMark gets a tooltip.
    m_uncheckedMark->hide();
    layout->addWidget(m_uncheckedMark);
    // The stretch takes the spare width, which pushes the timer, duration and size to the right
    // edge.
    layout->addStretch(1);

    m_timerIcon = new QLabel(this);
    m_timerIcon->setObjectName(QStringLiteral("timerIconLabel"));
    layout->addWidget(m_timerIcon);
    m_durationLabel = new QLabel(this);
    m_durationLabel->setObjectName(QStringLiteral("durationLabel"));
    m_durationLabel->setFont(sizedFont(font(), 12, false));
    layout->addWidget(m_durationLabel);
    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setObjectName(QStringLiteral("sizeLabel"));
    m_sizeLabel->setFont(sizedFont(font(), 12, false));
    m_sizeLabel->hide();
    layout->addWidget(m_sizeLabel);
    // Comes last because it styles every label, so all of them must exist. The code is still 0
    // here, which gives the orange scheme.
    applyTheme();
}

void ResponseStatusBar::setSize(const QString& size, const QString& tooltip) {
    m_sizeLabel->setText(size);
    m_sizeLabel->setToolTip(tooltip);
    m_sizeLabel->setVisible(!size.isEmpty());
}

// The tooltip doubles as the switch: any text shows the mark, an empty one hides it.
void ResponseStatusBar::setUncheckedMark(const QString& tooltip) {
    m_uncheckedMark->setToolTip(tooltip);
    m_uncheckedMark->setVisible(!tooltip.isEmpty());
}

void ResponseStatusBar::setStatus(int statusCode, const QString& statusText, const QString& duration) {
    // Stored before applyTheme, which reads it; the other way round the labels would take the
    // previous code's colours.
    m_statusCode = statusCode;
    m_color = ResponseStatus::color(statusCode);
    m_codeLabel->setText(QString::number(statusCode));
    m_textLabel->setText(statusText);
    m_durationLabel->setText(duration);
    applyTheme();
    // The style sheets reach only the labels; the bar's own background needs this repaint to
    // follow the new code.
    update();
}

void ResponseStatusBar::applyTheme() {
    const ColorScheme& colors = AppTheme::current().colors();
    m_codeLabel->setStyleSheet(QStringLiteral("QLabel { background: %1; color: #FFFFFF; border-radius: 4px; }")
                                   .arg(ResponseStatus::badgeColor(m_statusCode).name()));
    m_textLabel->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg(ResponseStatus::textColor(m_statusCode, colors.surface).name()));
    m_durationLabel->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colors.onSurfaceVariant.name()));
    // Copies the duration's sheet, so it must stay after the line that sets it.
    m_sizeLabel->setStyleSheet(m_durationLabel->styleSheet());
    m_uncheckedMark->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colors.error.name()));
    m_timerIcon->setPixmap(
        ThemedIcon::pixmap(QStringLiteral("timer"), colors.onSurfaceVariant, kTimerIconSize, devicePixelRatioF()));
}

void ResponseStatusBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), ResponseStatus::barColor(m_statusCode, AppTheme::current().colors().surface));
    // Drawn after the tint, which would otherwise cover it. At a height of 40 the divider fills
    // row 39.
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::current().colors().divider);
}

} // namespace vantiro
