#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace vantiro {

/// The strip above a response: its background the status colour at 10 % with a divider under it, the status
/// code in a filled box, the status text, and the elapsed time with a timer icon at the right.
class ResponseStatusBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponseStatusBar)

public:
    explicit ResponseStatusBar(QWidget* parent = nullptr);

    void setStatus(int statusCode, const QString& statusText, const QString& duration);
    /// The body's size beside the time ("1.4 KB"); empty hides it.
    void setSize(const QString& size, const QString& tooltip);
    /// A small warning mark for a response whose server certificate was not checked; empty hides it.
    void setUncheckedMark(const QString& tooltip);
    [[nodiscard]] QColor statusColor() const { return m_color; }
    void applyTheme();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_codeLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QLabel* m_timerIcon = nullptr;
    QLabel* m_durationLabel = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QLabel* m_uncheckedMark = nullptr;
    QColor m_color;
    int m_statusCode = 0;
};

} // namespace vantiro
