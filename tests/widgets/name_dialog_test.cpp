/*
 * Checks which user actions make NameDialog confirm a name, and that ConfirmDialog presents
 * deletion as a dangerous choice. The table-driven suite combines the Enter key setting, the blank
 * name setting, a typed text and one final action, then looks at whether the dialog stayed open
 * and what nameConfirmed carried. Two single tests cover the preselected initial name and the
 * confirm dialog's buttons.
 */
#include "widgets/confirm_dialog.h"
#include "widgets/name_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace vantiro {
namespace {

enum class Action { Enter, ClickConfirm, ClickCancel };

// One dialog setup, the action taken after typing, and the outcome. Staying open and confirming
// are separate fields because a dialog can also close without confirming anything.
struct NameCase {
    const char* name;
    NameDialog::EnterKey enterKey;
    NameDialog::BlankName blankName;
    const char* typed;
    Action action;
    bool staysOpen;
    const char* confirmed; // nullptr: nothing confirmed
};

class NameDialogTest : public testing::TestWithParam<NameCase> {};

// Types into the opened dialog, performs the case's action, and compares visibility and the
// emitted signal with the expected outcome.
TEST_P(NameDialogTest, ConfirmsTrimmedNamesAsConfigured) {
    const NameCase& c = GetParam();
    NameDialog dialog({QStringLiteral("New"), QStringLiteral("Name"), QStringLiteral("hint"), QStringLiteral("Cancel"),
                       QStringLiteral("Create")},
                      QString(), c.enterKey, c.blankName);
    // Attached before any input, so an early or repeated confirmation would show up in the count.
    QSignalSpy confirmed(&dialog, &NameDialog::nameConfirmed);
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("nameLineEdit"));
    ASSERT_NE(field, nullptr);
    // Focus follows window activation, which is asynchronous; the field must get it without a
    // click.
    EXPECT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 2000));

    QTest::keyClicks(field, QString::fromUtf8(c.typed));
    switch (c.action) {
    case Action::Enter:
        QTest::keyClick(field, Qt::Key_Return);
        break;
    case Action::ClickConfirm:
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
        break;
    case Action::ClickCancel:
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        break;
    }

    EXPECT_EQ(dialog.isVisible(), c.staysOpen);
    if (c.confirmed == nullptr) {
        EXPECT_EQ(confirmed.count(), 0);
    } else {
        // Exactly one signal is allowed, and the assertion also guards the read of its argument
        // below.
        ASSERT_EQ(confirmed.count(), 1);
        EXPECT_EQ(confirmed.at(0).at(0).toString(), QString::fromUtf8(c.confirmed));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

using Enter = NameDialog::EnterKey;
using Blank = NameDialog::BlankName;

// Trimming affects the ends only: "  Team API  " is confirmed as "Team API" with its inner space
// kept. Three blanks trim to nothing, so no name is confirmed; whether the dialog then closes
// depends on the BlankName setting. With Enter ignored, the button still confirms.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameDialogTest,
    testing::Values(
        NameCase{"EnterConfirmsTrimmed", Enter::Confirms, Blank::Closes, "  Team API  ", Action::Enter, false,
                 "Team API"},
        NameCase{"EnterIgnored", Enter::Ignored, Blank::KeepsOpen, "Users", Action::Enter, true, nullptr},
        NameCase{"ClickConfirms", Enter::Ignored, Blank::KeepsOpen, " Users ", Action::ClickConfirm, false, "Users"},
        NameCase{"BlankKeepsOpen", Enter::Confirms, Blank::KeepsOpen, "   ", Action::ClickConfirm, true, nullptr},
        NameCase{"BlankEnterKeepsOpen", Enter::Confirms, Blank::KeepsOpen, "  ", Action::Enter, true, nullptr},
        NameCase{"BlankCloses", Enter::Confirms, Blank::Closes, "   ", Action::Enter, false, nullptr},
        NameCase{"CancelDiscards", Enter::Confirms, Blank::Closes, "Users", Action::ClickCancel, false, nullptr}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// If the old name were not selected, typing "New" would add to it instead of replacing it, and the
// confirmed text would contain both.
TEST(NameDialogInitialText, StartsWithTheCurrentNameSelected) {
    NameDialog dialog({QStringLiteral("Rename"), QStringLiteral("Name"), QString(), QStringLiteral("Cancel"),
                       QStringLiteral("Rename")},
                      QStringLiteral("Old"), NameDialog::EnterKey::Confirms, NameDialog::BlankName::KeepsOpen);
    QSignalSpy confirmed(&dialog, &NameDialog::nameConfirmed);
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("nameLineEdit"));
    EXPECT_EQ(field->text(), QStringLiteral("Old"));
    // Typing replaces the selected old name.
    QTest::keyClicks(field, QStringLiteral("New"));
    // This is the keypad key; the suite above uses Key_Return, so both Enter keys are covered.
    QTest::keyClick(field, Qt::Key_Enter);
    ASSERT_EQ(confirmed.count(), 1);
    EXPECT_EQ(confirmed.at(0).at(0).toString(), QStringLiteral("New"));
}

TEST(ConfirmDialogTest, DeleteIsTheErrorColouredButtonAndCancelRejects) {
    ConfirmDialog dialog({QStringLiteral("Delete Request"), QStringLiteral("Confirm this action \"<b>x</b>\"?"),
                          QStringLiteral("Cancel"), QStringLiteral("Delete")});
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* confirm = dialog.findChild<QPushButton*>(QStringLiteral("confirmButton"));
    ASSERT_NE(confirm, nullptr);
    // Reads the dynamic property that marks the button's role, so the check does not depend on a
    // style sheet being loaded.
    EXPECT_EQ(confirm->property("kind").toString(), QStringLiteral("danger"));
    // Enter on the initially focused Cancel button must not delete anything.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
} // namespace vantiro
