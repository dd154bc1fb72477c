#include "widgets/confirm_dialog.h"

#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantiro {

namespace {

constexpr int kDialogWidth = 400;
constexpr int kTitlePixelSize = 18;
constexpr int kMessagePixelSize = 14;

} // namespace

ConfirmDialog::ConfirmDialog(const Texts& texts, QWidget* parent) : QDialog(parent) {
    setWindowTitle(texts.title);
    setModal(true);
    setFixedWidth(kDialogWidth);
    const ColorScheme& colors = AppTheme::current().colors();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(0);

    auto* title = new QLabel(texts.title, this);
    title->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(kTitlePixelSize);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    layout->addWidget(title);
    layout->addSpacing(14);

    auto* message = new QLabel(texts.message, this);
    message->setObjectName(QStringLiteral("messageLabel"));
    message->setWordWrap(true);
    // The message quotes a user-chosen name; plain text keeps markup in that name from rendering.
    message->setTextFormat(Qt::PlainText);
    QFont messageFont = message->font();
    messageFont.setPixelSize(kMessagePixelSize);
    message->setFont(messageFont);
    QPalette messagePalette = message->palette();
    messagePalette.setColor(QPalette::WindowText, colors.onSurfaceVariant);
    message->setPalette(messagePalette);
    layout->addWidget(message);
    layout->addSpacing(22);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancelButton = new QPushButton(texts.cancel, this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setProperty("kind", QStringLiteral("text"));
    auto* confirmButton = new QPushButton(texts.confirm, this);
    confirmButton->setObjectName(QStringLiteral("confirmButton"));
    confirmButton->setProperty("kind", QStringLiteral("danger"));
    for (QPushButton* button : {cancelButton, confirmButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirmButton, &QPushButton::clicked, this, &QDialog::accept);
    // Focus starts on Cancel so that a stray Enter or Space never deletes anything.
    cancelButton->setFocus(Qt::OtherFocusReason);
}

} // namespace vantiro
