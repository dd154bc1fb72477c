#include "widgets/header_field.h"

namespace vantiro {

HeaderField::HeaderField(const QString& text, const QString& hint, QWidget* parent) : QLineEdit(text, parent) {
    setPlaceholderText(hint);
    setFixedHeight(kHeight);
    QFont small = font();
    small.setPixelSize(kFontPixelSize);
    setFont(small);
    // Width comes from the table's column split, never from the text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setMinimumWidth(40);
    setCursorPosition(0);
    // Only user edits are reported: a text handed in by the owner is what it already knows.
    connect(this, &QLineEdit::textEdited, this, &HeaderField::edited);
}

void HeaderField::setFieldText(const QString& text) {
    if (text != QLineEdit::text()) {
        setText(text);
        // A field the user is in keeps typing at the end; others show the start of a long text.
        if (!hasFocus()) {
            setCursorPosition(0);
        }
    }
}

} // namespace vantiro
