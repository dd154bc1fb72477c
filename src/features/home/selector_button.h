#pragma once

#include <QAbstractButton>

namespace vantiro {

// A top-bar button that opens a menu: its text (cut with an ellipsis, also when the window is too
// narrow for all of it) and a drop-down arrow. The title style shows the workspace name; the chip
// style is the rounded, outlined environment chip with a leading icon in the primary colour.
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
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] QFont textFont() const;
    // The width the whole text needs, up to the maximum text width.
    [[nodiscard]] int textWidth() const;
    // The width the text has at the button's current width.
    [[nodiscard]] int availableTextWidth() const;
    // Everything but the text: paddings, the leading icon and the arrow.
    [[nodiscard]] int chromeWidth() const;
    void updateToolTip();

    Look m_look;
    int m_maxTextWidth;
    QString m_iconName;
    bool m_showsArrow = true;
    bool m_hovered = false;
};

} // namespace vantiro
