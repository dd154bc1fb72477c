#pragma once

#include <QLabel>
#include <QString>
#include <QTimer>

namespace vantiro {

/// A short message shown at the bottom of one area of a window (a screen) over its content, gone after a few seconds
/// or on a click. It belongs to that area: it never covers another part of the window (the response panel beside
/// the area), and it is hidden with the area. Showing another message in the same area replaces the one on screen.
class TransientMessage final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransientMessage)

public:
    static constexpr int kDurationMs = 4000;

    /// Shows `text` at the bottom of `area`; returns the message widget (a child of `area`).
    static TransientMessage* show(QWidget* area, const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TransientMessage(QWidget* area);
    void place();

    QTimer m_timer;
};

} // namespace vantiro
