/*
 * Handles the mouse for a list whose rows each have a text field and a cross, and opens the
 * field's editor on demand. The delegate's crossRect and fieldRect decide what lies under the
 * pointer, in viewport coordinates. A press on the field opens the editor and places the cursor,
 * while a press on the cross is only remembered until the release, which may emit deleteRequested.
 * Pointer moves set the cursor shape and the hovered cross, which is passed on to the delegate for
 * painting.
 */
#include "features/environments/variable_list_view.h"

#include "features/environments/variable_list_model.h"
#include "features/environments/variable_row_delegate.h"
#include "widgets/persistent_text_field.h"

#include <QMouseEvent>

namespace vantiro {

VariableListView::VariableListView(VariableListModel* model, QWidget* parent)
    : QListView(parent), m_model(model), m_delegate(new VariableRowDelegate(this)) {
    setObjectName(QStringLiteral("variableListView"));
    setModel(model);
    setItemDelegate(m_delegate);
    // Every row has the same height: the view lays out thousands of rows without asking each one.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Only keys open an editor through the base class; clicks are handled in mousePressEvent,
    // which can tell the field from the cross.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, move events arrive only while a button is held, and the cross and cursor
    // shape wouldn't follow the pointer.
    setMouseTracking(true);
    // The row under the pointer repaints as the pointer comes and goes: only it shows its cross.
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

// Reuses the editor if the row has one, otherwise opens it, and gives it focus. Returns null for
// an unknown variable or when no PersistentTextField results.
PersistentTextField* VariableListView::openField(const QString& variableId) {
    const int row = m_model->rowOf(variableId);
    if (row < 0) {
        return nullptr;
    }
    const QModelIndex index = m_model->index(row);
    scrollTo(index);
    setCurrentIndex(index);
    if (openFieldFor(variableId) == nullptr) {
        // AllEditTriggers gets past the key-only triggers set in the constructor.
        edit(index, QAbstractItemView::AllEditTriggers, nullptr);
    }
    PersistentTextField* field = openFieldFor(variableId);
    if (field != nullptr) {
        field->setFocus(Qt::MouseFocusReason);
    }
    return field;
}

PersistentTextField* VariableListView::openFieldFor(const QString& variableId) const {
    const int row = m_model->rowOf(variableId);
    // indexWidget also finds an editor opened by the delegate; the cast yields null when there is
    // none or it is of another type.
    return row < 0 ? nullptr : qobject_cast<PersistentTextField*>(indexWidget(m_model->index(row)));
}

QPoint VariableListView::crossCenter(const QString& variableId) const {
    const int row = m_model->rowOf(variableId);
    return row < 0 ? QPoint() : VariableRowDelegate::crossRect(visualRect(m_model->index(row))).center();
}

QPoint VariableListView::fieldCenter(const QString& variableId) const {
    const int row = m_model->rowOf(variableId);
    return row < 0 ? QPoint() : VariableRowDelegate::fieldRect(visualRect(m_model->index(row))).center();
}

void VariableListView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // Cleared on every press, so a cross press whose release never arrived can't lead to a
    // deletion later.
    m_pressedCrossRow = -1;
    if (!index.isValid() || event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const QRect row = visualRect(index);
    if (VariableRowDelegate::crossRect(row).contains(pos)) {
        m_pressedCrossRow = index.row();
        event->accept();
        return;
    }
    if (VariableRowDelegate::fieldRect(row).contains(pos)) {
        PersistentTextField* field = openField(index.data(VariableListModel::VariableIdRole).toString());
        if (field != nullptr) {
            // The press landed on the view and not on the new editor, so its position is mapped
            // into the field to put the cursor where the user clicked.
            field->setCursorPosition(field->cursorPositionAt(field->mapFrom(viewport(), pos)));
        }
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void VariableListView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int pressed = m_pressedCrossRow;
    m_pressedCrossRow = -1;
    if (pressed >= 0 && event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(pos);
        // Deletes only if the release is on the cross of the row that was pressed: pressing the
        // cross of row 2 and releasing on that of row 3, or beside it, does nothing. The base
        // class never saw this press, so it doesn't get the release either.
        if (index.isValid() && index.row() == pressed &&
            VariableRowDelegate::crossRect(visualRect(index)).contains(pos)) {
            emit deleteRequested(index.data(VariableListModel::VariableIdRole).toString());
        }
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void VariableListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    int hovered = -1;
    if (index.isValid()) {
        const QRect row = visualRect(index);
        if (VariableRowDelegate::crossRect(row).contains(pos)) {
            hovered = index.row();
            viewport()->setCursor(Qt::PointingHandCursor);
        } else if (VariableRowDelegate::fieldRect(row).contains(pos)) {
            viewport()->setCursor(Qt::IBeamCursor);
        } else {
            viewport()->unsetCursor();
        }
    } else {
        viewport()->unsetCursor();
    }
    setHoveredCross(hovered);
    QListView::mouseMoveEvent(event);
}

void VariableListView::leaveEvent(QEvent* event) {
    // No move event follows once the pointer has left, so the highlight is dropped here.
    setHoveredCross(-1);
    QListView::leaveEvent(event);
}

// Repaints just the rows whose cross changes: from 2 to 5 updates both, from -1 to 5 only row 5.
// The delegate learns the new row before the repaint is requested. A row that no longer exists
// gives an empty rectangle, which updates nothing.
void VariableListView::setHoveredCross(int row) {
    if (row == m_hoveredCrossRow) {
        return;
    }
    const int previous = m_hoveredCrossRow;
    m_hoveredCrossRow = row;
    m_delegate->setHoveredCrossRow(row);
    for (const int changed : {previous, row}) {
        if (changed >= 0) {
            viewport()->update(visualRect(m_model->index(changed)));
        }
    }
}

} // namespace vantiro
