#pragma once

#include <QLineEdit>
#include <QString>

class QAction;

namespace vantiro {

/// A dense single-line field for a stored value: monospaced 12, rounded outline (radius 4), inner padding 8, no
/// hint. A secret field hides its text behind "•" and shows a lock at its end; it can still be overwritten.
///
/// The field is a view of a text kept elsewhere (a model row), which outlives the field: showText() updates it
/// without moving the cursor when the text is already shown, and every user change is reported whole through
/// QLineEdit::textEdited.
class PersistentTextField final : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PersistentTextField)

public:
    static constexpr int kFontPixelSize = 12;
    static constexpr int kPadding = 8;
    static constexpr int kRadius = 4;
    static constexpr int kLockIconSize = 14;
    /// Left edge of the text inside the field: the border and the padding.
    static constexpr int kTextInset = 1 + kPadding;
    /// The character a secret value's characters are drawn as.
    static constexpr char16_t kMaskCharacter = u'\u2022';

    explicit PersistentTextField(QWidget* parent = nullptr);

    /// The monospaced font of the field, also used to draw the value where no field is open.
    [[nodiscard]] static QFont valueFont();
    /// `text` with every character replaced by the mask character.
    [[nodiscard]] static QString masked(const QString& text);
    /// The style that draws a password field's characters as the mask character; shared by every masked field.
    [[nodiscard]] static QStyle* maskingStyle();

    void showText(const QString& text);
    void setSecret(bool secret);
    [[nodiscard]] bool isSecret() const { return m_secret; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();

    bool m_secret = false;
    QAction* m_lockAction = nullptr;
};

} // namespace vantiro
