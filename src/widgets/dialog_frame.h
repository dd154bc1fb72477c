#pragma once

#include <QString>

class QDialog;
class QVBoxLayout;

namespace vantiro {

// The frame every small dialog of ours shares: modal, 400 wide, the title as window title and as
// a semi-bold heading at the top of the returned layout (object name "titleLabel").
QVBoxLayout* setUpDialogFrame(QDialog& dialog, const QString& title);

} // namespace vantiro
