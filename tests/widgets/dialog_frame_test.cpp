/*
 * Drives NameDialog and ConfirmDialog as real windows with synthetic keys, clicks and pastes. It
 * checks what happens when a confirm handler throws, and that both dialogs are modal, fixed in
 * size and focused on the right widget. A parameterised suite also holds the name field to the
 * length Workspace accepts, then passes the confirmed text to Workspace::create to show that the
 * two limits agree. The tests open a dialog and wait until its window is exposed before they read
 * state or send input; results come from the dialog, from child widgets found by object name, or
 * from a QSignalSpy.
 */
#include "domain/entities/workspace.h"
#include "widgets/confirm_dialog.h"
#include "widgets/name_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

namespace vantiro {
namespace {

// Shared by the tests here whose subject is not the wording; the third text is left empty.
NameDialog::Texts nameTexts() {
    return {QStringLiteral("New Workspace"), QStringLiteral("Workspace Name"), QString(), QStringLiteral("Cancel"),
            QStringLiteral("Create")};
}

// What reaches the field when the user types or pastes `input` into a field limited to 100 code units.
struct LimitCase {
    const char* name;
    QString initial;
    QString input;
    bool paste;
    QString expected;
};

class NameLengthLimitTest : public testing::TestWithParam<LimitCase> {};

// Starts from the initial text, adds the input by keyboard or clipboard, compares what the field
// kept, and then confirms it to see whether the entity accepts the same text.
TEST_P(NameLengthLimitTest, FieldStopsAtTheEntityLimitInUtf16CodeUnits) {
    const LimitCase& c = GetParam();
    NameDialog dialog(nameTexts(), c.initial, NameDialog::EnterKey::Confirms, NameDialog::BlankName::Closes);
    dialog.setMaxLength(int(Workspace::kMaxNameLength));
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* field = dialog.field();
    // The dialog opens with the initial text selected, so input sent now would replace it: a
    // rename at the limit would end as "x" instead of the 100 old characters. Moving the cursor to
    // the end without selecting makes the input append.
    field->end(false);
    if (c.paste) {
        QApplication::clipboard()->setText(c.input);
        field->paste();
    } else {
        // Key clicks are sent one code unit at a time, so the cases with a surrogate pair go
        // through the clipboard instead.
        QTest::keyClicks(field, c.input);
    }
    EXPECT_EQ(field->text(), c.expected);
    EXPECT_LE(field->text().size(), qsizetype(Workspace::kMaxNameLength));

    // Whatever the field holds is a name the entity takes.
    QSignalSpy confirmed(&dialog, &NameDialog::nameConfirmed);
    QTest::keyClick(field, Qt::Key_Return);
    // Fatal on purpose, because the next line reads the first recorded signal.
    ASSERT_EQ(confirmed.count(), 1);
    EXPECT_NO_THROW(Workspace::create(confirmed.at(0).at(0).toString().toStdString()));
}

const QString k99 = QString(99, u'a');
const QString k100 = QString(100, u'b');
const QString kSmile = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 code units

// With a limit of 100: 99 + "xyz" is 102 units and is cut to 99 + "x". 99 + the pair is 101, and a
// plain cut at 100 would keep half a character, so 99 is expected. 98 + the pair is exactly 100
// and stays whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameLengthLimitTest,
    testing::Values(LimitCase{"Typing101st_Refused", QString(), k100 + u'x', false, k100},
                    LimitCase{"RenameAtLimit_RefusesMore", k100, QStringLiteral("x"), false, k100},
                    LimitCase{"PastePastLimit_CutAtLimit", QString(), k99 + QStringLiteral("xyz"), true, k99 + u'x'},
                    LimitCase{"PasteSplittingAPair_DropsTheHalf", QString(), k99 + kSmile, true, k99},
                    LimitCase{"PairThatFits_Kept", QString(98, u'c'), kSmile, true, QString(98, u'c') + kSmile}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// The handler rejects "taken", and the test then edits the name to "takes" and confirms again, so
// one dialog goes through failure, recovery and success.
TEST(NameDialogOperation, FailingHandler_KeepsTheDialogOpenWithTheErrorAndEditingClearsIt) {
    NameDialog dialog(nameTexts(), QString(), NameDialog::EnterKey::Confirms, NameDialog::BlankName::Closes);
    int calls = 0;
    // The exception is how a handler reports failure: the dialog has to catch it and show its
    // what() text after "Error: ".
    dialog.setConfirmHandler([&](const QString& name) {
        ++calls;
        if (name == QStringLiteral("taken")) {
            throw std::runtime_error("disk I/O error");
        }
    });
    QSignalSpy confirmed(&dialog, &NameDialog::nameConfirmed);
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* error = dialog.findChild<QLabel*>(QStringLiteral("errorLabel"));
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->isVisible());
    const int heightBefore = dialog.height();

    QTest::keyClicks(dialog.field(), QStringLiteral("taken"));
    QTest::keyClick(dialog.field(), Qt::Key_Return);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(dialog.isVisible()) << "a failed operation must not look like a success";
    // The signal stands for a completed operation, so a failed handler must not lead to one.
    EXPECT_EQ(confirmed.count(), 0);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Error: disk I/O error"));
    EXPECT_GT(dialog.height(), heightBefore) << "the dialog grows to show the error";

    // Leaves "take"; this single edit has to hide the error, before any new attempt to confirm.
    QTest::keyClick(dialog.field(), Qt::Key_Backspace);
    EXPECT_FALSE(error->isVisible());
    QTest::keyClicks(dialog.field(), QStringLiteral("s"));
    QTest::keyClick(dialog.field(), Qt::Key_Return);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(confirmed.count(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(ConfirmDialogOperation, FailingHandler_KeepsTheDialogOpenWithTheError) {
    ConfirmDialog dialog({QStringLiteral("Delete Workspace"), QStringLiteral("Sure?"), QStringLiteral("Cancel"),
                          QStringLiteral("Delete")});
    // Captured by reference, so the same handler fails on the first click and succeeds on the
    // second.
    bool fail = true;
    dialog.setConfirmHandler([&] {
        if (fail) {
            throw std::runtime_error("database is locked");
        }
    });
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* confirm = dialog.findChild<QPushButton*>(QStringLiteral("confirmButton"));
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("errorLabel"))->text(),
              QStringLiteral("Error: database is locked"));
    fail = false;
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Both dialogs are proper modal dialogs: a title and a close button only, a size the user cannot drag, and
// the keyboard focus in the right place on open.
TEST(DialogFrame, ModalFixedSizeWithoutMinimiseOrMaximiseAndFocusedOnOpen) {
    // Declared before the dialogs so that it is destroyed after them. In the opposite order the
    // parent would delete children that live on the stack.
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    NameDialog nameDialog(nameTexts(), QString(), NameDialog::EnterKey::Confirms, NameDialog::BlankName::Closes,
                          &owner);
    ConfirmDialog confirmDialog(
        {QStringLiteral("Delete"), QStringLiteral("Sure?"), QStringLiteral("Cancel"), QStringLiteral("Delete")},
        &owner);
    // The casts give both list elements the one type that a braced list in a range-for needs.
    for (QDialog* dialog : {static_cast<QDialog*>(&nameDialog), static_cast<QDialog*>(&confirmDialog)}) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        dialog->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_TRUE(dialog->isModal());
        const Qt::WindowFlags flags = dialog->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        EXPECT_EQ(dialog->width(), 400);
        EXPECT_GE(dialog->height(), dialog->layout()->totalMinimumSize().height()) << "nothing is cut off";
        // Activation arrives from the window system some time after open(), so it is polled for up
        // to two seconds.
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }, 2000));
        // Closes this modal dialog before the next one opens and has to become the active window.
        dialog->reject();
    }
    // A window remembers its focus child after it is hidden, so this can be checked once both
    // dialogs are closed.
    EXPECT_EQ(nameDialog.focusWidget(), nameDialog.field());
    EXPECT_EQ(confirmDialog.focusWidget(), confirmDialog.findChild<QPushButton*>(QStringLiteral("cancelButton")));
}

} // namespace
} // namespace vantiro
