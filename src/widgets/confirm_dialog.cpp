/*
 * Builds a modal question on the shared dialog frame and ties closing it to the outcome of an
 * optional handler. The constructor stacks message, hidden error line and buttons in the layout
 * the frame returns. Cancel rejects at once, while the other button goes through confirm(), which
 * accepts only after the handler has returned without throwing.
 */
#include "widgets/confirm_dialog.h"

#include "core/theme/app_theme.h"
#include "widgets/dialog_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantiro {

namespace {

constexpr int kMessagePixelSize = 14;

} // namespace

ConfirmDialog::ConfirmDialog(const Texts& texts, QWidget* parent) : QDialog(parent) {
    const ColorScheme& colors = AppTheme::current().colors();
    QVBoxLayout* layout = setUpDialogFrame(*this, texts.title);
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
    // Hidden until a handler fails, so it adds nothing to the dialog's height before then.
    m_errorLabel = makeDialogErrorLabel(*this);
    layout->addWidget(m_errorLabel);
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
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then click
    // one of them; with this off, confirming takes a deliberate click or key press on that button.
    for (QPushButton* button : {cancelButton, confirmButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirmButton, &QPushButton::clicked, this, &ConfirmDialog::confirm);
    // Focus starts on Cancel so that a stray Enter or Space never deletes anything.
    cancelButton->setFocus(Qt::OtherFocusReason);
}

void ConfirmDialog::confirm() {
    // The handler is tested first because calling an empty std::function throws, which would show
    // an error instead of accepting.
    if (m_handler && !runDialogOperation(*this, *m_errorLabel, m_handler)) {
        return;
    }
    accept();
}

} // namespace vantiro
