#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;

namespace vantiro {

// A modal question with Cancel and a confirm button drawn in the error colour, for deletions.
class ConfirmDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfirmDialog)

public:
    struct Texts {
        QString title;
        QString message;
        QString cancel;
        QString confirm;
    };

    explicit ConfirmDialog(const Texts& texts, QWidget* parent = nullptr);

    // What confirming does. When it throws, the dialog stays open and shows the error, so a deletion that did not
    // happen never looks done; without a handler, confirming just accepts.
    void setConfirmHandler(std::function<void()> handler) { m_handler = std::move(handler); }

private:
    void confirm();

    QLabel* m_errorLabel = nullptr;
    std::function<void()> m_handler;
};

} // namespace vantiro
