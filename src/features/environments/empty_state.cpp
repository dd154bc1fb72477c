/*
 * Stacks an icon, a text and a button between two equal stretches, which keep the group vertically
 * centred. The constructor builds the three parts once; show() then only swaps their content and
 * hides an icon or button it was given nothing for. applyTheme() makes the colours and the pixmap.
 * It runs at construction, after each show() and on a style change, using the icon name and size
 * that show() stored.
 */
#include "features/environments/empty_state.h"

#include "core/theme/app_theme.h"
#include "widgets/themed_icon.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantiro {

namespace {

constexpr double kIconOpacity = 0.3;
constexpr int kTextPixelSize = 14;

} // namespace

EmptyState::EmptyState(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addStretch(1);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("emptyStateIconLabel"));
    m_icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("emptyStateLabel"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    QFont font = m_text->font();
    font.setPixelSize(kTextPixelSize);
    m_text->setFont(font);
    layout->addWidget(m_text);
    layout->addSpacing(16);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("emptyStateButton"));
    m_button->setProperty("kind", QStringLiteral("tonal"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setIconSize(QSize(18, 18));
    connect(m_button, &QPushButton::clicked, this, &EmptyState::buttonClicked);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    applyTheme();
}

// The name and size have to be stored before applyTheme(), which renders the pixmap from them. By
// C++ name lookup this show() hides QWidget::show(), so making an EmptyState visible without
// changing its content takes setVisible(true) or a qualified call.
void EmptyState::show(const QString& iconName, int iconSize, const QString& text, const QString& buttonText) {
    m_iconName = iconName;
    m_iconSize = iconSize;
    m_text->setText(text);
    m_button->setText(buttonText);
    m_button->setVisible(!buttonText.isEmpty());
    m_icon->setVisible(!iconName.isEmpty());
    applyTheme();
}

QString EmptyState::text() const {
    return m_text->text();
}

void EmptyState::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        applyTheme();
    }
}

void EmptyState::applyTheme() {
    const ColorScheme& colors = AppTheme::current().colors();
    // At construction m_iconName is still empty, so no pixmap is rendered until show() supplies a
    // name.
    if (!m_iconName.isEmpty()) {
        m_icon->setPixmap(ThemedIcon::pixmap(m_iconName, AppTheme::withOpacity(colors.onSurface, kIconOpacity),
                                             m_iconSize, devicePixelRatioF()));
    }
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, colors.onSurfaceVariant);
    m_text->setPalette(palette);
    m_button->setIcon(ThemedIcon::icon(QStringLiteral("plus"), colors.onSecondaryContainer, 18));
}

} // namespace vantiro
