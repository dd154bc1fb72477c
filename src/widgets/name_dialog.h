#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace vantiro {

// A modal dialog asking for one name: title, labelled field, Cancel and a filled confirm button.
// Confirming yields the field's text without surrounding white space.
class NameDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NameDialog)

public:
    struct Texts {
        QString title;
        QString label;
        QString hint;
        QString cancel;
        QString confirm;
    };

    enum class EnterKey { Confirms, Ignored };
    enum class BlankName { KeepsOpen, Closes };

    NameDialog(const Texts& texts, const QString& initialText, EnterKey enterKey, BlankName blankName,
               QWidget* parent = nullptr);

    [[nodiscard]] QString trimmedName() const;
    [[nodiscard]] QLineEdit* field() const { return m_field; }

signals:
    // A non-blank, trimmed name was confirmed; the dialog is accepted right after.
    void nameConfirmed(const QString& name);

private:
    void confirm();

    QLineEdit* m_field = nullptr;
    QPushButton* m_confirmButton = nullptr;
    BlankName m_blankName;
};

} // namespace vantiro
