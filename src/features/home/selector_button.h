#pragma once

#include <QAbstractButton>

namespace vantiro {

// A top-bar button that opens a menu: its text (cut with an ellipsis) and a drop-down arrow. The
// title style shows the workspace name; the chip style is the rounded, outlined environment chip
// with a leading icon in the primary colour.
class SelectorButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectorButton)

public:
    enum class Look { Title, Chip };

    SelectorButton(Look look, int maxTextWidth, QWidget* parent = nullptr);

    // An empty name means no leading icon.
    void setLeadingIcon(const QString& iconName);
    void setShowsArrow(bool showsArrow);
    void setText(const QString& text);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] QFont textFont() const;
    [[nodiscard]] int textWidth() const;

    Look m_look;
    int m_maxTextWidth;
    QString m_iconName;
    bool m_showsArrow = true;
    bool m_hovered = false;
};

} // namespace vantiro
