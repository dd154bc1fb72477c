#pragma once

#include <QLabel>
#include <QString>
#include <QTimer>

namespace vantiro {

/// A short message shown at the bottom of a window over its content, gone after a few seconds or on a click.
/// Showing another message in the same window replaces the one on screen.
class TransientMessage final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransientMessage)

public:
    static constexpr int kDurationMs = 4000;

    /// Shows `text` at the bottom of `anchor`'s window; returns the message widget (a child of that window).
    static TransientMessage* show(QWidget* anchor, const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TransientMessage(QWidget* window);
    void place();

    QTimer m_timer;
};

} // namespace vantiro
