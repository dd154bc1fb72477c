/*
 * Builds the environment editor's dialogs ready to open, with texts taken from the current
 * localization. The name dialogs share one local helper that fixes their common behaviour, and two
 * of them then get an extra help line under the field. Nothing here opens a dialog or acts on its
 * result: the caller connects to its signal first and then opens it. The object names set here
 * tell the dialogs apart.
 */
#include "features/environments/environment_dialogs.h"

#include "core/i18n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/name_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vantiro {

namespace {

constexpr int kHelpPixelSize = 12;

// Sets what the name dialogs have in common: a Cancel button, staying open on a blank name, and
// deletion on close. Because the dialog deletes itself, a caller must not use the returned pointer
// after it has closed.
NameDialog* nameDialog(const QString& objectName, const QString& title, const QString& label, const QString& confirm,
                       const QString& initialText, NameDialog::EnterKey enterKey, QWidget* parent) {
    const AppLocalizations& texts = AppLocalizations::current();
    auto* dialog = new NameDialog({title, label, QString(), texts.cancel(), confirm}, initialText, enterKey,
                                  NameDialog::BlankName::KeepsOpen, parent);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

// A muted line right under the dialog's field, as form fields show their helper text.
void addHelpLine(NameDialog* dialog, const QString& text) {
    // The line can only be placed in a vertical box layout; with another kind of layout the dialog
    // is left without help text.
    auto* layout = qobject_cast<QVBoxLayout*>(dialog->layout());
    if (layout == nullptr) {
        return;
    }
    auto* help = new QLabel(text, dialog);
    help->setObjectName(QStringLiteral("helpLabel"));
    help->setWordWrap(true);
    help->setContentsMargins(2, 6, 0, 0);
    QFont font = help->font();
    font.setPixelSize(kHelpPixelSize);
    help->setFont(font);
    QPalette palette = help->palette();
    palette.setColor(QPalette::WindowText, AppTheme::current().colors().onSurfaceVariant);
    help->setPalette(palette);
    // indexOf() gives -1 when the field is not directly in this layout, for instance when it sits
    // in a nested one. With the field at index 1 the help goes in at 2, pushing the buttons down;
    // with -1 it is appended at the end.
    const int fieldPosition = layout->indexOf(dialog->field());
    layout->insertWidget(fieldPosition >= 0 ? fieldPosition + 1 : layout->count(), help);
}

} // namespace

NameDialog* EnvironmentDialogs::createEnvironment(QWidget* parent) {
    const AppLocalizations& texts = AppLocalizations::current();
    return nameDialog(QStringLiteral("createEnvironmentDialog"), texts.newEnvironment(), texts.environmentName(),
                      texts.create(), QString(), NameDialog::EnterKey::Confirms, parent);
}

NameDialog* EnvironmentDialogs::renameEnvironment(const QString& name, QWidget* parent) {
    const AppLocalizations& texts = AppLocalizations::current();
    return nameDialog(QStringLiteral("renameEnvironmentDialog"), texts.renameEnvironment(), texts.environmentName(),
                      texts.rename(), name, NameDialog::EnterKey::Confirms, parent);
}

NameDialog* EnvironmentDialogs::cloneEnvironment(const QString& name, QWidget* parent) {
    const AppLocalizations& texts = AppLocalizations::current();
    // The field starts with the suggested copy name, not the source's own name, so confirming at
    // once already gives the clone a name derived from it.
    NameDialog* dialog =
        nameDialog(QStringLiteral("cloneEnvironmentDialog"), texts.cloneEnvironment(), texts.environmentName(),
                   texts.clone(), texts.cloneName(name), NameDialog::EnterKey::Confirms, parent);
    addHelpLine(dialog, texts.allVariableValuesWillBeCopied());
    return dialog;
}

ConfirmDialog* EnvironmentDialogs::deleteEnvironment(const QString& name, QWidget* parent) {
    const AppLocalizations& texts = AppLocalizations::current();
    auto* dialog = new ConfirmDialog(
        {texts.deleteEnvironment(), texts.deleteEnvironmentMessage(name), texts.cancel(), texts.deleteAction()},
        parent);
    dialog->setObjectName(QStringLiteral("deleteEnvironmentDialog"));
    // This dialog does not come from nameDialog(), so deletion on close has to be set here as
    // well.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

NameDialog* EnvironmentDialogs::createVariable(QWidget* parent) {
    const AppLocalizations& texts = AppLocalizations::current();
    NameDialog* dialog = nameDialog(QStringLiteral("createVariableDialog"), texts.newVariable(), texts.variableKey(),
                                    texts.create(), QString(), NameDialog::EnterKey::Confirms, parent);
    addHelpLine(dialog, texts.variableKeyHelp());
    return dialog;
}

} // namespace vantiro
