/*
 * Shows an icon above a hint, centred in the space it gets. The labels are built once, and
 * applyTheme colours them at construction and again whenever the palette or the style changes.
 */
#include "features/home/empty_editor_placeholder.h"

#include "core/i18n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "widgets/themed_icon.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace vantiro {

namespace {

constexpr int kIconSize = 48;
constexpr double kIconOpacity = 0.4;
constexpr int kTextPixelSize = 14;

} // namespace

EmptyEditorPlaceholder::EmptyEditorPlaceholder(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    // The same margins as the sidebar's empty state, so the two line up side by side.
    layout->setContentsMargins(16, 16, 16, 16);
    // This stretch and the equal one at the end share the spare height, which keeps icon and text
    // in the middle.
    layout->addStretch(1);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("placeholderIconLabel"));
    m_icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_icon);
    layout->addSpacing(12);
    m_text = new QLabel(AppLocalizations::current().selectRequestToStartEditing(), this);
    m_text->setObjectName(QStringLiteral("placeholderLabel"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    QFont font = m_text->font();
    font.setPixelSize(kTextPixelSize);
    m_text->setFont(font);
    layout->addWidget(m_text);
    layout->addStretch(1);
    applyTheme();
}

void EmptyEditorPlaceholder::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyTheme();
    }
}

// The icon's colour is fixed in its pixmap, so a theme change needs a new pixmap and not just a
// new palette. Only the text label's palette is set, not this widget's own, so the call does not
// send this widget another PaletteChange and loop through changeEvent.
void EmptyEditorPlaceholder::applyTheme() {
    m_appliedTheme = &AppTheme::current();
    const ColorScheme& colors = AppTheme::current().colors();
    m_icon->setPixmap(ThemedIcon::pixmap(QStringLiteral("touch"),
                                         AppTheme::withOpacity(colors.onSurfaceVariant, kIconOpacity), kIconSize,
                                         devicePixelRatioF()));
    // Starting from the label's present palette leaves its other colours as they are.
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, colors.onSurfaceVariant);
    m_text->setPalette(palette);
}

} // namespace vantiro
