#pragma once

#include "domain/entities/environment.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace vantiro {

/// One environment in the left panel: a leading icon, the name and an actions menu button. The active one is
/// tinted with the primary container colour and raised, with a green check; the others are flat with an empty
/// circle. Clicking the card (outside its menu button) reports clicked().
class EnvironmentCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EnvironmentCard)

public:
    static constexpr int kHeight = 48;
    /// The check of the active environment.
    static constexpr QRgb kActiveGreen = 0x22C55E;

    explicit EnvironmentCard(Environment environment, QWidget* parent = nullptr);

    [[nodiscard]] const Environment& environment() const { return m_environment; }
    [[nodiscard]] QToolButton* menuButton() const { return m_menuButton; }
    [[nodiscard]] QLabel* nameLabel() const { return m_name; }

signals:
    void clicked();
    void menuRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();
    void elideName();

    Environment m_environment;
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QToolButton* m_menuButton = nullptr;
    bool m_pressed = false;
    bool m_hovered = false;
};

} // namespace vantiro
