/*
 * Gives dialogs a common shell, sizing and failure handling. setUpDialogFrame() comes first, since
 * it creates the layout that callers then fill. It also attaches an event filter that fits the
 * height on each show and then takes the focus. Width and height are both fixed, so whatever
 * changes the content of a visible dialog must call fitDialogHeight() again, as
 * runDialogOperation() does after showing an error.
 */
#include "widgets/dialog_frame.h"

#include "core/errors/unhandled_error_handler.h"
#include "core/i18n/app_localizations.h"
#include "core/theme/app_theme.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace vantiro {

namespace {

constexpr int kDialogWidth = 400;
constexpr int kTitlePixelSize = 18;

// Raises and activates the dialog each time it is shown. Some window managers map a new transient window
// without giving it the input focus; without activation the name field would show a cursor but get no keys.
class DialogActivator final : public QObject {
public:
    // Parented to the dialog, the filter is deleted with it, so nobody has to keep the pointer.
    explicit DialogActivator(QDialog& dialog) : QObject(&dialog), m_dialog(dialog) { dialog.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_dialog && event->type() == QEvent::Show) {
            // Sent before the window is mapped: the final height is known now, and fixing it keeps the
            // window manager from offering a resize grip.
            fitDialogHeight(m_dialog);
            QPointer<QDialog> dialog(&m_dialog);
            // The zero timer runs once control is back in the event loop, after the show has been
            // processed. By then the dialog may be hidden or gone, hence the guarded pointer and
            // the visibility test.
            QTimer::singleShot(0, &m_dialog, [dialog] {
                if (dialog && dialog->isVisible()) {
                    dialog->raise();
                    dialog->activateWindow();
                    // focusWidget() remembers the child that was given the focus during
                    // construction, even while the window was inactive.
                    if (QWidget* focus = dialog->focusWidget()) {
                        focus->setFocus(Qt::ActiveWindowFocusReason);
                    }
                }
            });
        }
        // Returning false lets the event go on to the dialog; the filter only observes.
        return false;
    }

private:
    QDialog& m_dialog;
};

} // namespace

QVBoxLayout* setUpDialogFrame(QDialog& dialog, const QString& title) {
    dialog.setWindowTitle(title);
    dialog.setModal(true);
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setFixedWidth(kDialogWidth);
    dialog.setSizeGripEnabled(false);
    new DialogActivator(dialog);

    auto* layout = new QVBoxLayout(&dialog);
    // The side margins leave 400 - 24 - 24 = 352 pixels for the content, the width at which labels
    // wrap.
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(0);

    auto* heading = new QLabel(title, &dialog);
    heading->setObjectName(QStringLiteral("titleLabel"));
    heading->setWordWrap(true);
    QFont font = heading->font();
    font.setPixelSize(kTitlePixelSize);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    layout->addWidget(heading);
    return layout;
}

void fitDialogHeight(QDialog& dialog) {
    QLayout* layout = dialog.layout();
    if (layout == nullptr) {
        return;
    }
    // Recomputes the layout now, so that a label just shown or hidden counts in the height read
    // next.
    layout->activate();
    // Wrapped labels grow taller as they get narrower, so the height is asked for at the dialog's
    // actual width; the plain size hint serves only layouts without such widgets.
    const int height =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(dialog.width()) : layout->totalSizeHint().height();
    dialog.setFixedHeight(height);
}

QLabel* makeDialogErrorLabel(QDialog& dialog) {
    auto* label = new QLabel(&dialog);
    label->setObjectName(QStringLiteral("errorLabel"));
    label->setWordWrap(true);
    // Error text can quote user input, which is shown literally and not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(0, 8, 0, 0);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppTheme::current().colors().error);
    label->setPalette(palette);
    label->hide();
    return label;
}

bool runDialogOperation(QDialog& dialog, QLabel& errorLabel, const std::function<void()>& operation) {
    try {
        operation();
        return true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        UnhandledErrorHandler::report(error);
        errorLabel.setText(AppLocalizations::current().errorWithText(UnhandledErrorHandler::errorText(error)));
        errorLabel.show();
        // A dialog not yet visible needs no refit here, because showing it fits the height anyway.
        if (dialog.isVisible()) {
            fitDialogHeight(dialog);
        }
        return false;
    }
}

} // namespace vantiro
