/*
 * Shows a short text as a label laid over the bottom of a widget and removes it again. show()
 * clears the area's earlier messages, builds a new label, sizes and places it, and then starts the
 * single-shot timer. A timeout and a click end the same way, by hiding the label and deleting it
 * later. The label also filters the area's events, so that a resize of the area places it anew.
 */
#include "widgets/transient_message.h"

#include "core/theme/app_theme.h"

#include <QEvent>
#include <QMouseEvent>

namespace vantiro {

namespace {

constexpr int kBottomMargin = 16;
constexpr int kMaxWidth = 560;

} // namespace

TransientMessage* TransientMessage::show(QWidget* area, const QString& text) {
    // deleteLater() waits for the event loop, so the old label is hidden first and the two never
    // show together.
    for (TransientMessage* old : area->findChildren<TransientMessage*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    auto* message = new TransientMessage(area);
    message->setText(text);
    message->place();
    // The static show() hides the inherited one, so the base class has to be named.
    message->QLabel::show();
    message->raise();
    message->m_timer.start();
    return message;
}

TransientMessage::TransientMessage(QWidget* area) : QLabel(area) {
    setObjectName(QStringLiteral("transientMessageLabel"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    const ColorScheme& colors = AppTheme::current().colors();
    setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 4px; padding: 12px 16px; }")
                      .arg(AppTheme::css(colors.inverseSurface), AppTheme::css(colors.onInverseSurface)));
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDurationMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        hide();
        deleteLater();
    });
    area->installEventFilter(this);
}

void TransientMessage::place() {
    QWidget* area = parentWidget();
    // An area 400 wide gives 400 - 32 = 368, one 1000 wide is capped at 560, and one 100 wide
    // gives 68, which is raised to 120.
    const int width = qMin(kMaxWidth, area->width() - 2 * kBottomMargin);
    setFixedWidth(qMax(120, width));
    adjustSize();
    move((area->width() - this->width()) / 2, area->height() - height() - kBottomMargin);
}

void TransientMessage::mousePressEvent(QMouseEvent* event) {
    event->accept();
    hide();
    deleteLater();
}

bool TransientMessage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    }
    return QLabel::eventFilter(watched, event);
}

} // namespace vantiro
