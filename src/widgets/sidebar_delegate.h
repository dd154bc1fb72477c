#pragma once

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

namespace vantiro {

// Paints the sidebar's rows (collections, folders, request tiles and the "no requests" line) so that
// a collection of thousands of requests costs one painter pass per visible row, not a widget each.
// Depth shows as indentation drawn here, so the row's whole width stays hoverable and droppable.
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
        QColor match; // behind the parts of a name the filter matched
    };

    static constexpr int kRowHeight = 30;
    static constexpr int kMenuButtonSize = 24;
    // Each level of folders moves its rows this far right: five levels fit the default width.
    static constexpr int kLevelIndent = 12;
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
    void paintContainer(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintRequest(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintMenuButton(QPainter* painter, const QStyleOptionViewItem& option) const;
    // A tint behind every place in the shown (possibly elided) name where a filter word occurs.
    void paintMatches(QPainter* painter, const QRect& textRect, const QString& shown, const QStringList& words) const;
    // The elided name from x to the menu button (or the row's end, less `reserved`), then the menu
    // button when hovered.
    void paintNameAndMenu(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, int x,
                          int pixelSize, QFont::Weight weight, int reserved = 0) const;

    Colors m_colors;
    QString m_noRequestsText;
};

} // namespace vantiro
