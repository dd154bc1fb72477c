#pragma once

#include <QLineEdit>
#include <QString>

namespace vantiro {

// The dense single-line field of one header table cell. Its owner rebuilds it with the text it last reported;
// the field only takes a text that differs from what it already shows, so typing keeps its cursor and
// selection, while a line that now shows another row (after a row above was removed) shows that row's text.
class HeaderField final : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeaderField)

public:
    static constexpr int kHeight = 24;
    static constexpr int kFontPixelSize = 12;

    explicit HeaderField(const QString& text, const QString& hint, QWidget* parent = nullptr);

    // Shows `text` unless the field already holds exactly that text.
    void setFieldText(const QString& text);

signals:
    // Every change the user makes, with the whole new text.
    void edited(const QString& text);
};

} // namespace vantiro
