#pragma once

#include <QFrame>
#include <QIcon>
#include <QString>
#include <QVector>

class QListWidget;
class QListWidgetItem;

namespace vantiro {

// A pop-up list of choices under a top-bar selector, bounded in size and scrolling beyond it.
// Every entry reports its value through `chosen`; dividers are not selectable.
class SelectorMenu final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectorMenu)

public:
    static constexpr int kValueRole = Qt::UserRole + 1;
    static constexpr int kMarkedRole = Qt::UserRole + 2;
    static constexpr int kDividerRole = Qt::UserRole + 3;

    struct Entry {
        QString value; // empty for a divider
        QString text;
        QIcon icon;
        bool marked = false; // the active workspace or environment
        bool divider = false;
    };

    SelectorMenu(const QVector<Entry>& entries, int maxWidth, int maxHeight, QWidget* parent);

    // Shows the menu under `anchor`, aligned with its left edge (or, with Qt::AlignRight, its right
    // edge), kept on the screen.
    void popUpBelow(QWidget* anchor, Qt::Alignment alignment = Qt::AlignLeft);
    [[nodiscard]] QListWidget* list() const { return m_list; }
    // Picks the entry with this value as a click would.
    void choose(const QString& value);

signals:
    void chosen(const QString& value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void activate(QListWidgetItem* item);

    QListWidget* m_list = nullptr;
    int m_maxWidth;
    int m_maxHeight;
};

} // namespace vantiro
