#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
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

    // What is done with a confirmed name. When it throws, the dialog stays open and shows the error under the
    // field: the user can correct the name or cancel, and never takes a failure for a success.
    using ConfirmHandler = std::function<void(const QString& name)>;

    NameDialog(const Texts& texts, const QString& initialText, EnterKey enterKey, BlankName blankName,
               QWidget* parent = nullptr);

    // The most UTF-16 code units the name may have (the limit of the entity it names); the field takes no more,
    // so the dialog never accepts a name the entity would refuse. A paste that would pass the limit is cut at
    // it, never inside a surrogate pair.
    void setMaxLength(int maxLength);
    void setConfirmHandler(ConfirmHandler handler) { m_handler = std::move(handler); }

    [[nodiscard]] QString trimmedName() const;
    [[nodiscard]] QLineEdit* field() const { return m_field; }

signals:
    // A non-blank, trimmed name was confirmed (and the confirm handler, if any, succeeded); the dialog is
    // accepted right after.
    void nameConfirmed(const QString& name);

private:
    void confirm();

    QLineEdit* m_field = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_confirmButton = nullptr;
    BlankName m_blankName;
    ConfirmHandler m_handler;
};

} // namespace vantiro
