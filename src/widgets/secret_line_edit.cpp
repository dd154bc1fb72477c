/*
 * Draws a secret masked or in plain text, with one flag deciding which. A click on the trailing
 * eye goes through setRevealed, which stores the flag and calls showRevealState to bring the echo
 * mode, tooltip and icon in line with it. The constructor and a style change call showRevealState
 * too.
 */
#include "widgets/secret_line_edit.h"

#include "core/i18n/auth_texts.h"
#include "core/theme/app_theme.h"
#include "widgets/persistent_text_field.h"
#include "widgets/themed_icon.h"

#include <QAction>
#include <QEvent>

namespace vantiro {

SecretLineEdit::SecretLineEdit(QWidget* parent) : QLineEdit(parent) {
    setStyle(PersistentTextField::maskingStyle());
    m_revealAction = new QAction(this);
    m_revealAction->setObjectName(QStringLiteral("revealAction"));
    addAction(m_revealAction, QLineEdit::TrailingPosition);
    connect(m_revealAction, &QAction::triggered, this, [this] { setRevealed(!m_revealed); });
    showRevealState();
}

void SecretLineEdit::setRevealed(bool revealed) {
    if (revealed == m_revealed) {
        return;
    }
    m_revealed = revealed;
    showRevealState();
}

void SecretLineEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // Setting the masking style in the constructor sends a style change before the eye exists.
    if (m_revealAction != nullptr && event->type() == QEvent::StyleChange) {
        showRevealState();
    }
}

void SecretLineEdit::showRevealState() {
    const AuthTexts& texts = AuthTexts::current();
    setEchoMode(m_revealed ? QLineEdit::Normal : QLineEdit::Password);
    m_revealAction->setToolTip(m_revealed ? texts.hide : texts.show);
    // The icon is tinted with the theme's colour as it is built, so a change of style needs a new
    // one.
    m_revealAction->setIcon(ThemedIcon::icon(m_revealed ? QStringLiteral("eye_off") : QStringLiteral("eye"),
                                             AppTheme::current().colors().onSurfaceVariant, kIconSize));
}

} // namespace vantiro
