/*
 * Paints the rows of a variable list and supplies the text field that edits a value in place. One
 * set of rectangle helpers places the key, value and cross, and the editor takes its geometry from
 * the same helper as the painted value. Painting and editing both read the model's roles, so a
 * closed row and an open field show the same text. While typing, the field's signal leads to
 * commitData, which makes the view call setModelData, and that writes changed text to the model.
 */
#include "features/environments/variable_row_delegate.h"

#include "core/theme/app_theme.h"
#include "features/environments/variable_list_model.h"
#include "widgets/persistent_text_field.h"
#include "widgets/themed_icon.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace vantiro {

namespace {

constexpr int kCrossIconSize = 16;

} // namespace

// The value font comes from PersistentTextField so that painted text looks the same as text in the
// open field.
VariableRowDelegate::VariableRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_keyFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)),
      m_valueFont(PersistentTextField::valueFont()) {
    m_keyFont.setPixelSize(kKeyPixelSize);
    m_keyFont.setBold(true);
}

QRect VariableRowDelegate::keyRect(const QRect& row) {
    return {row.left() + kHorizontalMargin, row.top(), kKeyColumnWidth, row.height()};
}

QRect VariableRowDelegate::crossRect(const QRect& row) {
    // QRect::right() is the last pixel inside the row, hence the + 1. In a row 600 wide starting
    // at 0, left is 600 - 16 + 4 - 22 = 566, so the cross's area ends 12 pixels before the row's
    // edge.
    const int left = row.right() + 1 - kHorizontalMargin + 4 - kCrossSize;
    return {left, row.top() + (row.height() - kCrossSize) / 2, kCrossSize, kCrossSize};
}

// The field takes what the key column and the cross leave over. With a row 600 wide it starts at
// 16 + 180 + 8 = 204 and stops before 566 - 8 = 558, giving 354. Below a row width of 246 the
// difference turns negative and is held at 0.
QRect VariableRowDelegate::fieldRect(const QRect& row) {
    const int left = keyRect(row).right() + 1 + kGap;
    const int right = crossRect(row).left() - kGap;
    return {left, row.top() + (row.height() - kFieldHeight) / 2, qMax(0, right - left), kFieldHeight};
}

void VariableRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ColorScheme& colors = AppTheme::current().colors();
    const QRect row = option.rect;
    // Each way out of this method has to restore the painter, because the view goes on to paint
    // other rows with it.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // Key: bold monospaced, elided to its column.
    painter->setFont(m_keyFont);
    painter->setPen(colors.onSurface);
    const QRect key = keyRect(row);
    const QString keyText = index.data(VariableListModel::KeyRole).toString();
    painter->drawText(key, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(m_keyFont).elidedText(keyText, Qt::ElideRight, key.width()));

    // A borderless grid: the value's text where the field's text would be, a thin line under each row; the field
    // opened for editing brings the one focus ring.
    const QRect field = fieldRect(row);
    const bool secret = index.data(VariableListModel::SecretRole).toBool();
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), colors.outlineVariant);

    int textRight = field.right() - PersistentTextField::kTextInset;
    if (secret) {
        const int size = PersistentTextField::kLockIconSize;
        const QRect lock(field.right() - PersistentTextField::kPadding - size,
                         field.top() + (field.height() - size) / 2, size, size);
        painter->drawPixmap(lock, ThemedIcon::pixmap(QStringLiteral("lock"), colors.onSurfaceVariant, size,
                                                     painter->device()->devicePixelRatioF()));
        // Value text stops short of the lock, so a long secret is elided before it instead of
        // running underneath.
        textRight = lock.left() - 4;
    }
    const QString text = index.data(VariableListModel::TextRole).toString();
    if (!text.isEmpty()) {
        painter->setFont(m_valueFont);
        painter->setPen(colors.onSurface);
        const QRect textRect(field.left() + PersistentTextField::kTextInset, field.top(),
                             qMax(0, textRight - field.left() - PersistentTextField::kTextInset), field.height());
        // Masking comes before eliding, so the width is measured on the characters that are really
        // drawn.
        const QString shown = secret ? PersistentTextField::masked(text) : text;
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(m_valueFont).elidedText(shown, Qt::ElideRight, textRect.width()));
    }

    // The cross deletes the variable at once; it shows on the row under the pointer only.
    const QRect cross = crossRect(row);
    // The second test keeps the cross visible when its row is marked as hovered but the style
    // state lacks the mouse-over flag. With -1 stored, no valid row matches and the flag alone
    // decides.
    if (!(option.state & QStyle::State_MouseOver) && m_hoveredCrossRow != index.row()) {
        painter->restore();
        return;
    }
    if (m_hoveredCrossRow == index.row()) {
        QPainterPath hover;
        hover.addEllipse(QRectF(cross));
        painter->fillPath(hover, AppTheme::withOpacity(colors.error, 0.12));
    }
    const QRect icon(cross.left() + (cross.width() - kCrossIconSize) / 2,
                     cross.top() + (cross.height() - kCrossIconSize) / 2, kCrossIconSize, kCrossIconSize);
    painter->drawPixmap(icon, ThemedIcon::pixmap(QStringLiteral("close"), colors.error, kCrossIconSize,
                                                 painter->device()->devicePixelRatioF()));
    painter->restore();
}

QSize VariableRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kRowHeight};
}

QWidget* VariableRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const {
    // The parent passed by the view owns the field, so the delegate keeps no pointer to it.
    auto* field = new PersistentTextField(parent);
    field->setSecret(index.data(VariableListModel::SecretRole).toBool());
    // Every keystroke reaches the model at once: the row's text is the field's buffer, and the deferred save
    // starts from the model's change signal.
    auto* self = const_cast<VariableRowDelegate*>(this);
    // QLineEdit emits textEdited for the user's edits but not for setText. The const_cast is
    // needed because createEditor is const while emitting commitData is not.
    connect(field, &QLineEdit::textEdited, self, [self, field] { self->textEdited(field); });
    return field;
}

// Emitting commitData without closeEditor stores the text and leaves the field open for the next
// keystroke.
void VariableRowDelegate::textEdited(QWidget* editor) {
    emit commitData(editor);
}

// The view calls this when the field opens and again when the row's data changes, so the secret
// flag is refreshed along with the text.
void VariableRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* field = qobject_cast<PersistentTextField*>(editor)) {
        field->setSecret(index.data(VariableListModel::SecretRole).toBool());
        field->showText(index.data(VariableListModel::TextRole).toString());
    }
}

void VariableRowDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* field = qobject_cast<PersistentTextField*>(editor)) {
        // The view also commits when the field loses focus, by which time the keystrokes have been
        // stored. After typing "ab" the model already holds "ab", so that last commit writes
        // nothing and signals no change.
        if (index.data(VariableListModel::TextRole).toString() != field->text()) {
            model->setData(index, field->text(), VariableListModel::TextRole);
        }
    }
}

void VariableRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex&) const {
    // Using the value's rectangle instead of the whole row leaves the key and the cross uncovered
    // and the cross clickable.
    editor->setGeometry(fieldRect(option.rect));
}

} // namespace vantiro
