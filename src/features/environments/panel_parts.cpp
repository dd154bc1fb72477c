/*
 * Builds small Qt widgets with one fixed look and adjusts the font or palette of existing ones.
 * The functions share no state: each builder hands its widget to the given parent, which owns it
 * from then on, and the two setters change only the widget passed in.
 */
#include "features/environments/panel_parts.h"

#include "widgets/progress_spinner.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantiro {

namespace {

constexpr int kSpinnerSize = 28;
constexpr int kButtonIconSize = 18;

} // namespace

QWidget* PanelParts::progressPage(const QString& pageName, const QString& spinnerName, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(pageName);
    auto* layout = new QVBoxLayout(page);
    auto* spinner = new ProgressSpinner(kSpinnerSize, page);
    spinner->setObjectName(spinnerName);
    // The alignment keeps the spinner at its own size in the middle; without it the layout would
    // give it the whole page.
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    return page;
}

QLabel* PanelParts::errorLabel(const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Plain text keeps a message containing "<" or "&" from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(16, 16, 16, 16);
    return label;
}

QWidget* PanelParts::headerDivider(QWidget* parent) {
    auto* divider = new QWidget(parent);
    divider->setFixedHeight(1);
    // A plain child widget doesn't paint its palette background by default, so without this the
    // line would not be drawn.
    divider->setAutoFillBackground(true);
    return divider;
}

QPushButton* PanelParts::newButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setProperty("kind", QStringLiteral("outlined"));
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    return button;
}

void PanelParts::setHeaderFont(QLabel* header, int pixelSize) {
    QFont font = header->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::DemiBold);
    header->setFont(font);
}

void PanelParts::setColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    // Without a colour group this sets the role for the active, inactive and disabled states
    // alike.
    palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace vantiro
