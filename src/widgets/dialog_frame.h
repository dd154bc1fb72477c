#pragma once

#include <QString>

#include <functional>

class QDialog;
class QLabel;
class QVBoxLayout;

namespace vantiro {

// The frame every small dialog of ours shares: an application-modal dialog 400 wide whose height fits its
// content, with only a title and a close button in its window frame (no minimise or maximise, no resize grip),
// the title as window title and as a semi-bold heading at the top of the returned layout (object name
// "titleLabel"). When shown it is raised and activated, so the keyboard focus lands on the widget that was given
// the focus while it was being built (its name field, say), whatever the window manager's focus policy.
QVBoxLayout* setUpDialogFrame(QDialog& dialog, const QString& title);

// Fits the dialog's height to its content again, after content changed (an error line appearing, say).
void fitDialogHeight(QDialog& dialog);

// A hidden line in the error colour for the failure of the dialog's operation (object name "errorLabel"), for
// the caller to place.
QLabel* makeDialogErrorLabel(QDialog& dialog);

// Runs the operation a dialog confirms. When it throws, the error is reported like every unhandled error and
// also shown in `errorLabel` ("Error: " and its text), the dialog's height is refitted and false is returned: the
// caller keeps the dialog open, so a failed operation never looks like a success.
bool runDialogOperation(QDialog& dialog, QLabel& errorLabel, const std::function<void()>& operation);

} // namespace vantiro
