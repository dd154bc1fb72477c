#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

class QToolButton;

namespace vantiro {

class TabChip;

// The 36-high row of open tabs above the work area, on its own background with a rule along its
// bottom. When the chips do not fit, the row scrolls sideways (wheel, or the scroll buttons at its
// right end) and a list button offers every open tab by name; the active chip is always kept fully
// in view.
class TabStrip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TabStrip)

public:
    struct Tab {
        QString iconName;
        QString title;
    };

    explicit TabStrip(QWidget* parent = nullptr);

    void setTabs(const QVector<Tab>& tabs, int activeIndex);
    [[nodiscard]] QVector<TabChip*> chips() const { return m_chips; }

    // Whether the chips are wider than the strip (the scroll and list buttons are shown then).
    [[nodiscard]] bool isOverflowing() const { return m_overflowing; }
    // How far the row is scrolled to the left, in pixels.
    [[nodiscard]] int scrollOffset() const { return m_offset; }
    // The part of the strip the chips are seen through, in the strip's coordinates.
    [[nodiscard]] QRect chipArea() const;

signals:
    void tabActivated(int index);
    void tabCloseRequested(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relayout();
    void setOffset(int offset);
    void ensureChipVisible(int index);
    void scrollToPrevious();
    void scrollToNext();
    void showTabList();
    void applyTheme();
    [[nodiscard]] int contentWidth() const;

    QWidget* m_viewport = nullptr;
    QWidget* m_row = nullptr;
    QToolButton* m_scrollLeftButton = nullptr;
    QToolButton* m_scrollRightButton = nullptr;
    QToolButton* m_tabListButton = nullptr;
    QVector<TabChip*> m_chips;
    QVector<Tab> m_tabs;
    int m_activeIndex = -1;
    int m_offset = 0;
    bool m_overflowing = false;
};

} // namespace vantiro
