#pragma once

#include <QRect>
#include <QStyledItemDelegate>

namespace vantiro {

/// Draws one variable row (bold monospaced key in a column 180 wide, the value field, the delete cross) and
/// opens a PersistentTextField over the value field for editing. Drawing rows instead of placing widgets keeps a
/// workspace of thousands of variables as quick to show and scroll as a handful.
class VariableRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VariableRowDelegate)

public:
    static constexpr int kRowHeight = 28;
    static constexpr int kKeyColumnWidth = 180;
    static constexpr int kFieldHeight = 24;
    static constexpr int kKeyPixelSize = 13;
    static constexpr int kCrossSize = 22;
    static constexpr int kHorizontalMargin = 16;
    static constexpr int kGap = 8;

    explicit VariableRowDelegate(QObject* parent = nullptr);

    /// Where the parts of a row lie within the row's rectangle.
    [[nodiscard]] static QRect keyRect(const QRect& row);
    [[nodiscard]] static QRect fieldRect(const QRect& row);
    [[nodiscard]] static QRect crossRect(const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    /// The row under the pointer, drawn with a hover tint on its cross; -1 for none.
    void setHoveredCrossRow(int row) { m_hoveredCrossRow = row; }

private:
    void textEdited(QWidget* editor);

    QFont m_keyFont;
    QFont m_valueFont;
    int m_hoveredCrossRow = -1;
};

} // namespace vantiro
