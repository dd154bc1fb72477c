#pragma once

#include <QDialog>
#include <QString>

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
};

} // namespace vantiro
