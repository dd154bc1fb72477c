#pragma once

#include <QString>

class QWidget;

namespace vantiro {

class ConfirmDialog;
class NameDialog;

/// The five dialogs of the environment editor, built on the shared name and confirmation dialogs. Each is
/// deleted when closed and must be opened by the caller; a name dialog's nameConfirmed() carries the trimmed,
/// non-blank text, and a blank one leaves it open.
class EnvironmentDialogs final {
public:
    EnvironmentDialogs() = delete;

    /// Enter confirms.
    [[nodiscard]] static NameDialog* createEnvironment(QWidget* parent);
    /// Starts with the current name; Enter does nothing, only the Rename button confirms.
    [[nodiscard]] static NameDialog* renameEnvironment(const QString& name, QWidget* parent);
    /// Starts with the name followed by the copy suffix, with a help line; Enter confirms.
    [[nodiscard]] static NameDialog* cloneEnvironment(const QString& name, QWidget* parent);
    /// Asks about the quoted name; its Delete button has the error colour. accepted() confirms.
    [[nodiscard]] static ConfirmDialog* deleteEnvironment(const QString& name, QWidget* parent);
    /// Empty, with a help line on what a key may hold; Enter confirms.
    [[nodiscard]] static NameDialog* createVariable(QWidget* parent);
};

} // namespace vantiro
