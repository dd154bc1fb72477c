#pragma once

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

namespace vantiro {

// Paints the sidebar's rows (collections, request tiles and the "no requests" line) so that a
// collection of thousands of requests costs one painter pass per visible row, not a widget each.
class SidebarDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidebarDelegate)

public:
    struct Colors {
        QColor text;
        QColor mutedText;
        QColor primary;
        QColor selectedFill; // the background of the selected request's row
        QColor hover;
        QColor folder;
    };

    static constexpr int kRowHeight = 30;
    static constexpr int kMenuButtonSize = 24;
    static constexpr int kRequestIndent = 30;
    static constexpr int kRequestFontSize = 13;

    explicit SidebarDelegate(QObject* parent = nullptr);

    void setColors(const Colors& colors) { m_colors = colors; }
    void setNoRequestsText(const QString& text) { m_noRequestsText = text; }

    // Where a row's menu button sits; it is drawn only while the row is hovered.
    [[nodiscard]] static QRect menuButtonRect(const QRect& rowRect);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintCollection(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintRequest(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintMenuButton(QPainter* painter, const QStyleOptionViewItem& option) const;
    // The elided name from x to the menu button (or the row's end), then the menu button when hovered.
    void paintNameAndMenu(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, int x,
                          int pixelSize, QFont::Weight weight) const;

    Colors m_colors;
    QString m_noRequestsText;
};

} // namespace vantiro
