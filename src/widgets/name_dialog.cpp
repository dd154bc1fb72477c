/*
 * Builds a dialog that asks for one name and closes as accepted only once that name has been dealt
 * with. The confirm button and, where chosen, Enter both lead to confirm(), which trims the text,
 * applies the rule for blank names, runs the handler and then emits the name and accepts. A
 * handler that fails leaves the dialog open, and the next edit by the user hides its error.
 */
#include "widgets/name_dialog.h"

#include "core/theme/app_theme.h"
#include "widgets/dialog_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace vantiro {

namespace {

constexpr int kLabelPixelSize = 12;

// The field cuts a paste at its maximum length by UTF-16 code units, which can split a surrogate pair and leave
// half a character behind. This drops such halves, so the name stays valid text.
class WholeCharactersValidator final : public QValidator {
public:
    using QValidator::QValidator;

    // Repairs the text in place and always returns Acceptable, so an edit is never refused. A full
    // pair is stepped over as two units. After a removal the index stays, because the next unit
    // has moved into its place.
    State validate(QString& input, int& position) const override {
        for (qsizetype i = 0; i < input.size();) {
            const bool pairStart =
                input.at(i).isHighSurrogate() && i + 1 < input.size() && input.at(i + 1).isLowSurrogate();
            if (pairStart) {
                i += 2;
            } else if (input.at(i).isSurrogate()) {
                input.remove(i, 1);
                // Only a removal before the cursor shifts it: with the cursor at 2, dropping index
                // 1 moves it to 1, while dropping index 2 leaves it alone.
                if (position > i) {
                    --position;
                }
            } else {
                ++i;
            }
        }
        return Acceptable;
    }
};

} // namespace

NameDialog::NameDialog(const Texts& texts, const QString& initialText, EnterKey enterKey, BlankName blankName,
                       QWidget* parent)
    : QDialog(parent), m_blankName(blankName) {
    const ColorScheme& colors = AppTheme::current().colors();
    QVBoxLayout* layout = setUpDialogFrame(*this, texts.title);
    layout->addSpacing(18);

    auto* label = new QLabel(texts.label, this);
    label->setObjectName(QStringLiteral("fieldLabel"));
    QFont labelFont = label->font();
    labelFont.setPixelSize(kLabelPixelSize);
    label->setFont(labelFont);
    QPalette labelPalette = label->palette();
    labelPalette.setColor(QPalette::WindowText, colors.onSurfaceVariant);
    label->setPalette(labelPalette);
    layout->addWidget(label);
    layout->addSpacing(6);

    m_field = new QLineEdit(initialText, this);
    m_field->setObjectName(QStringLiteral("nameLineEdit"));
    m_field->setPlaceholderText(texts.hint);
    m_field->setMinimumHeight(34);
    label->setBuddy(m_field);
    layout->addWidget(m_field);
    m_errorLabel = makeDialogErrorLabel(*this);
    layout->addWidget(m_errorLabel);
    layout->addSpacing(22);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancelButton = new QPushButton(texts.cancel, this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setProperty("kind", QStringLiteral("text"));
    m_confirmButton = new QPushButton(texts.confirm, this);
    m_confirmButton->setObjectName(QStringLiteral("confirmButton"));
    m_confirmButton->setProperty("kind", QStringLiteral("filled"));
    // No default button: Enter in the field is handled explicitly below, so a dialog that must
    // ignore Enter is not confirmed behind its back by QDialog's default-button handling.
    for (QPushButton* button : {cancelButton, m_confirmButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirmButton, &QPushButton::clicked, this, &NameDialog::confirm);
    // With EnterKey::Ignored, confirm() is reached through the button alone.
    if (enterKey == EnterKey::Confirms) {
        connect(m_field, &QLineEdit::returnPressed, this, &NameDialog::confirm);
    }
    // An error belongs to the name that caused it; editing the name clears it.
    connect(m_field, &QLineEdit::textEdited, this, [this] {
        // Only a visible error takes up room, so other edits leave the dialog's height alone.
        if (m_errorLabel->isVisible()) {
            m_errorLabel->hide();
            fitDialogHeight(*this);
        }
    });

    // With the initial text selected, the first key typed replaces it.
    m_field->selectAll();
    m_field->setFocus(Qt::OtherFocusReason);
}

void NameDialog::setMaxLength(int maxLength) {
    // Created once and owned by the field; later calls change only the limit. It is installed
    // before the limit is set because setMaxLength() also cuts a text that is already too long,
    // which can split a pair as well.
    if (m_field->validator() == nullptr) {
        m_field->setValidator(new WholeCharactersValidator(m_field));
    }
    m_field->setMaxLength(maxLength);
}

QString NameDialog::trimmedName() const {
    return m_field->text().trimmed();
}

void NameDialog::confirm() {
    const QString name = trimmedName();
    // A name of nothing but white space counts as blank too. Neither the handler nor
    // nameConfirmed() sees it, whichever rule applies.
    if (name.isEmpty()) {
        if (m_blankName == BlankName::Closes) {
            reject();
        }
        return;
    }
    // Without a handler the name goes straight through. After a failure the focus returns to the
    // field, so the user can correct the name at once.
    if (m_handler && !runDialogOperation(*this, *m_errorLabel, [&] { m_handler(name); })) {
        m_field->setFocus(Qt::OtherFocusReason);
        return;
    }
    emit nameConfirmed(name);
    accept();
}

} // namespace vantiro
