/*
 * Takes a pasted curl command and closes only once it has been both parsed and handled. create()
 * first parses the text itself, then passes the same text to the handler through
 * runDialogOperation. Both steps report failure in the one error label and leave the dialog open,
 * and the next edit of the field clears that message.
 */
#include "widgets/curl_command_dialog.h"

#include "core/i18n/app_localizations.h"
#include "core/i18n/tool_texts.h"
#include "core/utils/curl_command_parser.h"
#include "widgets/dialog_frame.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantiro {

CurlCommandDialog::CurlCommandDialog(CreateHandler handler, QWidget* parent)
    : QDialog(parent), m_handler(std::move(handler)) {
    const AppLocalizations& texts = AppLocalizations::current();
    const ToolTexts& tools = ToolTexts::current();
    setObjectName(QStringLiteral("curlCommandDialog"));
    QVBoxLayout* layout = setUpDialogFrame(*this, tools.newRequestFromCurl);
    layout->addSpacing(14);
    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("curlCommandPlainTextEdit"));
    m_field->setPlaceholderText(tools.pasteCurlHint);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    m_field->setFont(font);
    m_field->setMinimumHeight(140);
    layout->addWidget(m_field);
    m_errorLabel = makeDialogErrorLabel(*this);
    m_errorLabel->setWordWrap(true);
    layout->addWidget(m_errorLabel);
    layout->addSpacing(18);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancelButton = new QPushButton(texts.cancel(), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setProperty("kind", QStringLiteral("text"));
    auto* createButton = new QPushButton(texts.create(), this);
    createButton->setObjectName(QStringLiteral("confirmButton"));
    createButton->setProperty("kind", QStringLiteral("filled"));
    for (QPushButton* button : {cancelButton, createButton}) {
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(createButton, &QPushButton::clicked, this, &CurlCommandDialog::create);
    // An edit makes the shown error stale. Hiding the label frees its row, so the fixed height has
    // to be computed again; the visibility test spares that work on ordinary typing.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        if (m_errorLabel->isVisible()) {
            m_errorLabel->hide();
            fitDialogHeight(*this);
        }
    });
    m_field->setFocus(Qt::OtherFocusReason);
}

void CurlCommandDialog::create() {
    const QString text = m_field->toPlainText();
    // The parse result is dropped: this call only checks the text, and the handler receives the
    // raw command. Its error goes straight to the label, without the reporting that
    // runDialogOperation does.
    try {
        // A command that cannot be read is the user's to correct, not an application error.
        CurlCommandParser::parse(text.toStdString());
    } catch (const CurlCommandError& e) {
        m_errorLabel->setText(ToolTexts::current().curlError.arg(QString::fromUtf8(e.what())));
        m_errorLabel->show();
        fitDialogHeight(*this);
        return;
    }
    // The lambda can borrow `text` because the operation runs before runDialogOperation returns.
    // Without a handler, a command that parses is simply accepted.
    if (m_handler && !runDialogOperation(*this, *m_errorLabel, [&] { m_handler(text); })) {
        return;
    }
    accept();
}

} // namespace vantiro
