#pragma once

#include <QString>
#include <QWidget>

namespace vantiro {

// One chip of the tab strip: a type icon, the title and a close cross; the active chip is raised
// on its own background (the surface colour in the light theme) and underlined in the primary
// colour.
class TabChip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TabChip)

public:
    static constexpr int kHeight = 36;
    static constexpr int kIconSize = 14;
    static constexpr int kCloseSize = 14;

    // `iconName` is a themed icon name ("code", "gear", "environment").
    TabChip(const QString& iconName, const QString& title, bool active, QWidget* parent = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] bool isActive() const { return m_active; }
    // Where the close cross is, in the chip's coordinates.
    [[nodiscard]] QRect closeRect() const;

    [[nodiscard]] QSize sizeHint() const override;

signals:
    void activateRequested();
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    [[nodiscard]] QFont titleFont() const;

    QString m_iconName;
    QString m_title;
    bool m_active;
    bool m_hovered = false;
    bool m_closeHovered = false;
    bool m_pressedOnClose = false;
};

} // namespace vantiro
