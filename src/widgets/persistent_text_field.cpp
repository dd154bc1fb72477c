#include "widgets/persistent_text_field.h"

#include "core/theme/app_theme.h"
#include "widgets/themed_icon.h"

#include <QAction>
#include <QEvent>
#include <QFontDatabase>

namespace vantiro {

PersistentTextField::PersistentTextField(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("valueLineEdit"));
    setFont(valueFont());
    setFrame(true);
    m_lockAction = new QAction(this);
    m_lockAction->setObjectName(QStringLiteral("lockAction"));
    applyTheme();
}

QFont PersistentTextField::valueFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kFontPixelSize);
    return font;
}

QString PersistentTextField::masked(const QString& text) {
    // One mask per character the user sees, not per UTF-16 unit.
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isLowSurrogate()) {
            ++count;
        }
    }
    return QString(count, QChar(kMaskCharacter));
}

void PersistentTextField::showText(const QString& text) {
    if (this->text() != text) {
        setText(text);
    }
}

void PersistentTextField::setSecret(bool secret) {
    if (secret == m_secret) {
        return;
    }
    m_secret = secret;
    setEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
    if (secret) {
        addAction(m_lockAction, QLineEdit::TrailingPosition);
    } else {
        removeAction(m_lockAction);
    }
}

void PersistentTextField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        // Re-applying the style sheet below raises another StyleChange; only the icon colour needs refreshing.
        m_lockAction->setIcon(
            ThemedIcon::icon(QStringLiteral("lock"), AppTheme::current().colors().onSurfaceVariant, kLockIconSize));
    }
}

void PersistentTextField::applyTheme() {
    const ColorScheme& colors = AppTheme::current().colors();
    // The password character is a style hint; the sheet pins it to the bullet every masked value uses.
    // QLineEdit adds a margin of 2 of its own beside the text, so the sheet's padding is 2 less than the look's.
    setStyleSheet(
        QStringLiteral("QLineEdit { padding: 0px %1px; border-radius: %2px; border: 1px solid %3; "
                       "background-color: %4; color: %5; lineedit-password-character: %6; }")
            .arg(kPadding - 2)
            .arg(kRadius)
            .arg(AppTheme::css(colors.primary), AppTheme::css(colors.surface), AppTheme::css(colors.onSurface))
            .arg(int(kMaskCharacter)));
    m_lockAction->setIcon(ThemedIcon::icon(QStringLiteral("lock"), colors.onSurfaceVariant, kLockIconSize));
}

} // namespace vantiro
