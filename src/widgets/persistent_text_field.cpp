#include "widgets/persistent_text_field.h"

#include "core/theme/app_theme.h"
#include "widgets/themed_icon.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QPointer>
#include <QProxyStyle>

namespace vantiro {

namespace {

// The mask character is a style hint, read when the field is built; this style pins it to the bullet the
// values are drawn with where no field is open, whatever the platform's style prefers.
class MaskStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_LineEdit_PasswordCharacter) {
            return int(PersistentTextField::kMaskCharacter);
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

QStyle* PersistentTextField::maskingStyle() {
    // One for the application, owned by it.
    static QPointer<MaskStyle> style;
    if (style.isNull()) {
        style = new MaskStyle();
        style->setParent(QCoreApplication::instance());
    }
    return style.data();
}

PersistentTextField::PersistentTextField(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("valueLineEdit"));
    m_lockAction = new QAction(this);
    m_lockAction->setObjectName(QStringLiteral("lockAction"));
    setStyle(maskingStyle());
    setFont(valueFont());
    setFrame(true);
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
    // QLineEdit adds a margin of 2 of its own beside the text, so the sheet's padding is 2 less than the look's.
    setStyleSheet(
        QStringLiteral("QLineEdit { padding: 0px %1px; border-radius: %2px; border: 1px solid %3; "
                       "background-color: %4; color: %5; }")
            .arg(kPadding - 2)
            .arg(kRadius)
            .arg(AppTheme::css(colors.primary), AppTheme::css(colors.surface), AppTheme::css(colors.onSurface)));
    m_lockAction->setIcon(ThemedIcon::icon(QStringLiteral("lock"), colors.onSurfaceVariant, kLockIconSize));
}

} // namespace vantiro
