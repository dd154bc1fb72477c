#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;

namespace vantiro {

class TabChip;

// The 36-high row of open tabs above the work area; it scrolls sideways when the chips overflow.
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

signals:
    void tabActivated(int index);
    void tabCloseRequested(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_row = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    QVector<TabChip*> m_chips;
};

} // namespace vantiro
