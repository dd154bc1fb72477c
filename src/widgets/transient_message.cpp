#include "widgets/transient_message.h"

#include "core/theme/app_theme.h"

#include <QEvent>
#include <QMouseEvent>

namespace vantiro {

namespace {

constexpr int kBottomMargin = 16;
constexpr int kMaxWidth = 560;

} // namespace

TransientMessage* TransientMessage::show(QWidget* anchor, const QString& text) {
    QWidget* window = anchor->window();
    for (TransientMessage* old : window->findChildren<TransientMessage*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    auto* message = new TransientMessage(window);
    message->setText(text);
    message->place();
    message->QLabel::show();
    message->raise();
    message->m_timer.start();
    return message;
}

TransientMessage::TransientMessage(QWidget* window) : QLabel(window) {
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
    window->installEventFilter(this);
}

void TransientMessage::place() {
    QWidget* window = parentWidget();
    const int width = qMin(kMaxWidth, window->width() - 2 * kBottomMargin);
    setFixedWidth(qMax(120, width));
    adjustSize();
    move((window->width() - this->width()) / 2, window->height() - height() - kBottomMargin);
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
