/*
 * Tests the environment editor from the outside: simulated clicks and keystrokes go in, and both
 * the visible panels and the stored records are compared with what is expected. Saves and reloads
 * happen after a delay, so the tests poll for a result and use a short fixed wait where nothing
 * should happen. Two parameterized suites repeat the clone test per language and the dialog rules
 * per kind of dialog. Other tests cover delayed saving, closing with edits pending, list reloads
 * during typing, and a request sent to a local HTTP server with an edited value.
 */
#include "environment_editor_fixture.h"

#include "app/message_capture.h"
#include "data/database/database_manager.h"
#include "providers/active_environment_variables.h"
#include "providers/http_execution.h"
#include "widgets/confirm_dialog.h"

#include <QAction>

#include <httplib.h>

#include <chrono>
#include <thread>

namespace vantiro {
namespace {

using test_support::EnvironmentEditorFixture;
using test_support::MessageCapture;

class EnvironmentEditorScreenTest : public EnvironmentEditorFixture {
protected:
    // Both helpers find the empty state even while its page is hidden, so wait for the page before
    // trusting the text.
    QString leftEmptyText() const { return leftPanel()->findChild<EmptyState*>()->text(); }
    QString rightEmptyText() const { return rightPanel()->findChild<EmptyState*>()->text(); }

    // Joins each label with its data, as in "Clone=clone", so that one list comparison covers the
    // order, the wording and the value that trigger() searches for.
    static QStringList menuTexts(QMenu* menu) {
        QStringList texts;
        for (QAction* action : menu->actions()) {
            texts << action->text() + u'=' + action->data().toString();
        }
        return texts;
    }

    // Picks the action by its data and not by its label, which lets it work in any language.
    // Triggering an action from code does not close the menu, so that is done here.
    static void trigger(QMenu* menu, const QString& value) {
        for (QAction* action : menu->actions()) {
            if (action->data().toString() == value) {
                action->trigger();
                menu->close();
                return;
            }
        }
        ADD_FAILURE() << "no menu action " << value.toStdString();
    }

    // Counts by prefix, so other messages caught in the same capture do not matter.
    static int unhandledErrors(const MessageCapture& capture) {
        int count = 0;
        for (const QString& message : capture.messages()) {
            count += message.startsWith(QStringLiteral("Unhandled error: ")) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(EnvironmentEditorScreenTest, NoEnvironments_BothPanelsSayNoEnvironmentAndOfferToCreateOne) {
    start();
    ASSERT_TRUE(waitForRightContent("variablesEmptyState"));
    EXPECT_EQ(rightEmptyText(), QStringLiteral("Create an environment first"));
    EXPECT_EQ(rightPanel()->headerText(), QString::fromUtf8("Variables \xE2\x80\x94 No Environment"));

    auto* leftEmpty = leftPanel()->findChild<EmptyState*>();
    // The widget may exist before its page is shown, so wait for it to be visible before clicking
    // its button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return leftEmpty->isVisible(); }, 3000));
    EXPECT_EQ(leftEmpty->text(), QStringLiteral("No Environment"));
    EXPECT_EQ(leftEmpty->button()->text(), QStringLiteral("New Environment"));
    EXPECT_EQ(leftPanel()->findChild<QLabel*>(QStringLiteral("environmentsHeaderLabel"))->text(),
              QStringLiteral("Environments"));

    // Its button opens the create dialog, which creates the environment with the trimmed name.
    QTest::mouseClick(leftEmpty->button(), Qt::LeftButton);
    auto* dialog = waitFor<NameDialog>(QStringLiteral("createEnvironmentDialog"));
    ASSERT_NE(dialog, nullptr);
    // Within a window, focusWidget() names the child that has the focus or would get it on
    // activation, so this holds even if the window system has not activated the dialog.
    EXPECT_EQ(dialog->focusWidget(), dialog->field());
    // The spaces around the name are there to be trimmed: "Staging" is what gets stored.
    QTest::keyClicks(dialog->field(), QStringLiteral("  Staging  "));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    ASSERT_TRUE(waitForCards(1));
    EXPECT_EQ(leftPanel()->cards().front()->environment().name, "Staging");
    // A new environment is not made active, so the right panel moves from asking for an
    // environment to asking for a selection.
    EXPECT_FALSE(leftPanel()->cards().front()->environment().isActive);
    ASSERT_TRUE(waitForRightContent("variablesEmptyState"));
    EXPECT_EQ(rightEmptyText(), QStringLiteral("Select an environment to view its variables"));
}

TEST_F(EnvironmentEditorScreenTest, EnvironmentsButNoneActive_AskToSelectOne) {
    addEnvironment("Dev");
    addEnvironment("Prod");
    // With a variable stored, an empty right panel can only come from the missing active
    // environment, not from a lack of variables.
    addVariable("host");
    start();
    ASSERT_TRUE(waitForCards(2));
    ASSERT_TRUE(waitForRightContent("variablesEmptyState"));
    EXPECT_EQ(rightEmptyText(), QStringLiteral("Select an environment to view its variables"));
    EXPECT_EQ(rightPanel()->headerText(), QString::fromUtf8("Variables \xE2\x80\x94 No Environment"));
    EXPECT_EQ(leftPanel()->cards()[0]->environment().name, "Dev");
    EXPECT_EQ(leftPanel()->cards()[1]->environment().name, "Prod");
}

TEST_F(EnvironmentEditorScreenTest, ActiveEnvironmentWithoutVariables_OffersNewVariable) {
    addEnvironment("Dev", true);
    start();
    ASSERT_TRUE(waitForRightContent("variablesEmptyState"));
    auto* empty = rightPanel()->findChild<EmptyState*>();
    EXPECT_EQ(empty->text(), QStringLiteral("No variables yet"));
    EXPECT_EQ(empty->button()->text(), QStringLiteral("New Variable"));
    EXPECT_EQ(rightPanel()->headerText(), QString::fromUtf8("Variables \xE2\x80\x94 Dev"));

    QTest::mouseClick(empty->button(), Qt::LeftButton);
    auto* dialog = waitFor<NameDialog>(QStringLiteral("createVariableDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("helpLabel"))->text(),
              QStringLiteral("Letters, numbers, underscores, hyphens and dots only"));
    // Surrounding spaces are trimmed before the key is checked, so " base_url " is accepted as
    // "base_url".
    QTest::keyClicks(dialog->field(), QStringLiteral(" base_url "));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    ASSERT_TRUE(waitForRows(1));
    EXPECT_EQ(model()->rowAt(0)->key, QStringLiteral("base_url"));
    EXPECT_EQ(model()->rowAt(0)->text, QString());
    // The text is empty, yet a value record exists: creating a variable in the dialog also gives
    // the active environment its record.
    EXPECT_TRUE(model()->rowAt(0)->value.has_value());
}

TEST_F(EnvironmentEditorScreenTest, ActiveCard_IsMarkedClickDoesNothingAndItsMenuLacksSetActive) {
    const Environment dev = addEnvironment("Dev", true);
    const Environment prod = addEnvironment("Prod");
    start();
    ASSERT_TRUE(waitForCards(2));
    EnvironmentCard* active = leftPanel()->cardFor(QString::fromStdString(dev.id));
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(active->nameLabel()->font().bold());
    EXPECT_FALSE(leftPanel()->cardFor(QString::fromStdString(prod.id))->nameLabel()->font().bold());

    QTest::mouseClick(active, Qt::LeftButton, {}, QPoint(40, active->height() / 2));
    // No signal marks the absence of a reaction, so a short wait gives an unwanted one time to
    // show up.
    QTest::qWait(50);
    EXPECT_EQ(repository().getActiveByWorkspaceId(workspace.id)->id, dev.id);

    QMenu* menu = openCardMenu(dev);
    ASSERT_NE(menu, nullptr);
    // Compares the whole list, so an additional, missing or reordered entry fails as well. The
    // active card has no "Set Active" entry.
    EXPECT_EQ(menuTexts(menu), (QStringList{QStringLiteral("Clone=clone"), QStringLiteral("Rename=rename"),
                                            QStringLiteral("Delete=delete")}));
    // Closed before the next one opens, because both menus have the same object name and the
    // search could return this one.
    menu->close();

    menu = openCardMenu(prod);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menuTexts(menu), (QStringList{QStringLiteral("Set Active=activate"), QStringLiteral("Clone=clone"),
                                            QStringLiteral("Rename=rename"), QStringLiteral("Delete=delete")}));
    menu->close();
}

// Goes from Dev to Prod and back, with an edit saved in between. Both environments have two rows,
// so the test waits for a changed row text and not for a row count.
TEST_F(EnvironmentEditorScreenTest, ActivatingAnotherEnvironment_ShowsItsValuesIncludingOnesSavedMeanwhile) {
    const Environment dev = addEnvironment("Dev", true);
    const Environment prod = addEnvironment("Prod");
    const EnvironmentVariable host = addVariable("host");
    const EnvironmentVariable token = addVariable("token");
    setValue(host, dev, "dev.local");
    setValue(host, prod, "prod.example");
    setValue(token, dev, "d-token");
    setValue(token, prod, "p-token");
    start();
    ASSERT_TRUE(waitForRows(2));
    EXPECT_EQ(rowText(host.id), QStringLiteral("dev.local"));

    // An edit saved while Dev is active, then Prod by clicking its card, then Dev again from the menu.
    typeInto(token.id, QStringLiteral("-2"));
    // The save is delayed, so the edit is awaited in the database before the switch. That keeps
    // this test about showing saved values, not about pending ones.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedValue(token.id, dev.id)->value == "d-token-2"; }, 3000));
    QTest::mouseClick(leftPanel()->cardFor(QString::fromStdString(prod.id)), Qt::LeftButton, {}, QPoint(40, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowText(host.id) == QStringLiteral("prod.example"); }, 3000));
    EXPECT_EQ(rowText(token.id), QStringLiteral("p-token"));
    EXPECT_EQ(rightPanel()->headerText(), QString::fromUtf8("Variables \xE2\x80\x94 Prod"));
    ASSERT_TRUE(waitForCards(2));
    EXPECT_TRUE(leftPanel()->cardFor(QString::fromStdString(prod.id))->environment().isActive);

    QMenu* menu = openCardMenu(dev);
    ASSERT_NE(menu, nullptr);
    trigger(menu, EnvironmentListPanel::kActivateAction);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowText(host.id) == QStringLiteral("dev.local"); }, 3000));
    // The value loaded at the start was "d-token"; seeing "d-token-2" shows that the switch back
    // did not bring up that older copy.
    EXPECT_EQ(rowText(token.id), QStringLiteral("d-token-2"));
}

// One language and the texts expected in it. The strings are UTF-8, so they go through
// QString::fromUtf8() before they are compared with widget texts.
struct CloneCase {
    // Becomes part of the test's name, where googletest allows letters, digits and underscores.
    const char* name;
    const char* language;
    // Expected twice: as the text the dialog opens with and, since the test confirms it unchanged,
    // as the name of the stored clone.
    const char* initialText;
    const char* helpLine;
};

class CloneDialogTest : public EnvironmentEditorScreenTest, public testing::WithParamInterface<CloneCase> {};

TEST_P(CloneDialogTest, StartsWithCopySuffix_AndTheCloneCarriesEveryValueWithItsSecretFlag) {
    // Set before the screen is built so that its texts come up in this language. TearDown()
    // returns to English.
    AppLocalizations::setCurrentLanguage(QString::fromUtf8(GetParam().language));
    const Environment dev = addEnvironment("Dev", true);
    const EnvironmentVariable host = addVariable("host");
    const EnvironmentVariable key = addVariable("api_key");
    setValue(host, dev, "dev.local");
    // One secret and one plain value: a clone that set or dropped the flag for both would fail one
    // of the two checks below.
    setValue(key, dev, "s3cret", true);
    start();
    ASSERT_TRUE(waitForCards(1));

    QMenu* menu = openCardMenu(dev);
    ASSERT_NE(menu, nullptr);
    trigger(menu, EnvironmentListPanel::kCloneAction);
    auto* dialog = waitFor<NameDialog>(QStringLiteral("cloneEnvironmentDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->field()->text(), QString::fromUtf8(GetParam().initialText));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("helpLabel"))->text(), QString::fromUtf8(GetParam().helpLine));
    // Confirms without typing, so the suggested name is the one that gets stored.
    QTest::keyClick(dialog->field(), Qt::Key_Return);

    ASSERT_TRUE(waitForCards(2));
    const std::vector<Environment> stored = repository().getByWorkspaceId(workspace.id);
    ASSERT_EQ(stored.size(), 2U);
    // The size check above leaves two environments, so the one that is not Dev is the clone and
    // the search cannot come back empty.
    const auto clone = std::find_if(stored.begin(), stored.end(), [&](const Environment& e) { return e.id != dev.id; });
    EXPECT_EQ(clone->name, GetParam().initialText);
    // The source is active but its clone must not be, or the workspace would have two active
    // environments.
    EXPECT_FALSE(clone->isActive);
    EXPECT_EQ(storedValue(host.id, clone->id)->value, "dev.local");
    EXPECT_FALSE(storedValue(host.id, clone->id)->isSecret);
    EXPECT_EQ(storedValue(key.id, clone->id)->value, "s3cret");
    EXPECT_TRUE(storedValue(key.id, clone->id)->isSecret);
}

// The last argument names each case after its language. These names have to be unique within the
// suite.
INSTANTIATE_TEST_SUITE_P(Languages, CloneDialogTest,
                         testing::Values(CloneCase{"English", "en", "Dev (copy)", "All variable values will be copied"},
                                         CloneCase{"Spanish", "es", "Dev (copia)",
                                                   "Todos los valores de las variables se copiar\xC3\xA1n"}),
                         [](const testing::TestParamInfo<CloneCase>& info) { return std::string(info.param.name); });

// How each name or key dialog is reached, and what it is called.
enum class DialogKind { CreateEnvironment, Rename, Clone, CreateVariable };

// The kind selects the way openDialog() takes through the screen, and the object name identifies
// the dialog that has to appear at its end.
struct NameDialogCase {
    const char* name;
    DialogKind kind;
    const char* objectName;
};

// Runs the same rules against each dialog that asks for a name or key, starting from one active
// environment with one variable.
class NameDialogRulesTest : public EnvironmentEditorScreenTest, public testing::WithParamInterface<NameDialogCase> {
protected:
    // The base SetUp() has to come first, since it creates the database that the next lines write
    // to. The environment is active so that the variable list is shown and its row can be awaited.
    void SetUp() override {
        EnvironmentEditorScreenTest::SetUp();
        dev = addEnvironment("Dev", true);
        variable = addVariable("host");
        start();
        ASSERT_TRUE(waitForCards(1));
        ASSERT_TRUE(waitForRows(1));
    }

    // Opens the dialog of the current case the way a user would and waits until it is visible.
    // Returns null if the menu or the dialog does not appear, so callers assert on the result.
    NameDialog* openDialog() {
        switch (GetParam().kind) {
        case DialogKind::CreateEnvironment:
            QTest::mouseClick(leftPanel()->findChild<QPushButton*>(QStringLiteral("newEnvironmentButton")),
                              Qt::LeftButton);
            break;
        // Rename and clone share the card's menu and differ in the action triggered there.
        case DialogKind::Rename:
        case DialogKind::Clone: {
            QMenu* menu = openCardMenu(dev);
            if (menu == nullptr) {
                return nullptr;
            }
            trigger(menu, GetParam().kind == DialogKind::Rename ? EnvironmentListPanel::kRenameAction
                                                                : EnvironmentListPanel::kCloneAction);
            break;
        }
        case DialogKind::CreateVariable:
            QTest::mouseClick(rightPanel()->findChild<QPushButton*>(QStringLiteral("newVariableButton")),
                              Qt::LeftButton);
            break;
        }
        return waitFor<NameDialog>(QString::fromUtf8(GetParam().objectName));
    }

    // Environments and variables as stored, to see that nothing changed.
    std::string snapshot() const {
        // Joins the toString() text of each record, so a comparison notices the changes that
        // toString() prints.
        std::string text;
        for (const Environment& e : repository().getByWorkspaceId(workspace.id)) {
            text += e.toString() + "\n";
        }
        for (const EnvironmentVariable& v : repository().getVariablesByWorkspaceId(workspace.id)) {
            text += v.toString() + "\n";
        }
        return text;
    }

    // Both are copies from before the screen started. After a rename this one still has the old
    // name, which is why the id is what gets compared.
    Environment dev;
    EnvironmentVariable variable;
};

// Tries both ways to confirm, the button and the Return key, on a text that is empty once trimmed.
TEST_P(NameDialogRulesTest, BlankText_DoesNothingAndKeepsTheDialogOpen) {
    const std::string before = snapshot();
    NameDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->focusWidget(), dialog->field());
    dialog->field()->setText(QStringLiteral("   "));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    // Gives a wrongly accepted name time to be stored or to close the dialog before both are
    // checked.
    QTest::qWait(50);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(snapshot(), before);
}

TEST_P(NameDialogRulesTest, Enter_ConfirmsInEveryDialog) {
    NameDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setText(QStringLiteral("  name_2 "));
    // The dialog may be destroyed once it closes. The guarded pointer then becomes null, where the
    // plain pointer would dangle.
    QPointer<NameDialog> guard(dialog);
    const std::string before = snapshot();
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    // Closing and storing are awaited one after the other, because the dialog's disappearance does
    // not show that the write is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return snapshot() != before; }, 3000));
    EXPECT_NE(snapshot().find("name_2"), std::string::npos);
    EXPECT_EQ(snapshot().find(" name_2 "), std::string::npos) << "stored untrimmed";
    // The other kinds add a record and are finished here. What follows applies to a changed one.
    if (GetParam().kind != DialogKind::Rename) {
        return;
    }
    // The renamed environment keeps its id and active flag, and both panels show the new name.
    const Environment renamed = repository().getByWorkspaceId(workspace.id).front();
    EXPECT_EQ(renamed.name, "name_2");
    EXPECT_EQ(renamed.id, dev.id);
    EXPECT_TRUE(renamed.isActive);
    // The panels refresh after the write, so each is polled for the new name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return leftPanel()->cards().front()->environment().name == "name_2"; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return rightPanel()->headerText() == QString::fromUtf8("Variables \xE2\x80\x94 name_2"); }, 3000));
}

// Four cases and two parameterized tests make eight runs. A new dialog kind needs a row here and a
// branch in openDialog().
INSTANTIATE_TEST_SUITE_P(
    Dialogs, NameDialogRulesTest,
    testing::Values(NameDialogCase{"CreateEnvironment", DialogKind::CreateEnvironment, "createEnvironmentDialog"},
                    NameDialogCase{"RenameEnvironment", DialogKind::Rename, "renameEnvironmentDialog"},
                    NameDialogCase{"CloneEnvironment", DialogKind::Clone, "cloneEnvironmentDialog"},
                    NameDialogCase{"CreateVariable", DialogKind::CreateVariable, "createVariableDialog"}),
    [](const testing::TestParamInfo<NameDialogCase>& info) { return std::string(info.param.name); });

TEST_F(EnvironmentEditorScreenTest, DeleteDialog_QuotesTheNameAndDeletesOnlyOnConfirmation) {
    const Environment dev = addEnvironment("Dev", true);
    addEnvironment("Prod");
    start();
    ASSERT_TRUE(waitForCards(2));
    QMenu* menu = openCardMenu(dev);
    ASSERT_NE(menu, nullptr);
    trigger(menu, EnvironmentListPanel::kDeleteAction);
    auto* dialog = waitFor<ConfirmDialog>(QStringLiteral("deleteEnvironmentDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Delete Environment"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("messageLabel"))->text(),
              QStringLiteral("Are you sure you want to delete \"Dev\"?"));
    auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"));
    EXPECT_EQ(confirm->text(), QStringLiteral("Delete"));
    EXPECT_EQ(confirm->property("kind").toString(), QStringLiteral("danger"));

    // First round: cancelling must leave both environments stored.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(repository().getByWorkspaceId(workspace.id).size(), 2U);

    menu = openCardMenu(dev);
    ASSERT_NE(menu, nullptr);
    trigger(menu, EnvironmentListPanel::kDeleteAction);
    // The cancelled dialog has the same object name but is hidden by now, and waitFor() accepts
    // visible widgets only.
    dialog = waitFor<ConfirmDialog>(QStringLiteral("deleteEnvironmentDialog"));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    ASSERT_TRUE(waitForCards(1));
    // Deleting the active environment does not activate the remaining one, so the right panel asks
    // for a selection.
    EXPECT_EQ(leftPanel()->cards().front()->environment().name, "Prod");
    ASSERT_TRUE(waitForRightContent("variablesEmptyState"));
    EXPECT_EQ(rightEmptyText(), QStringLiteral("Select an environment to view its variables"));
}

// Spaces at the ends of a key are trimmed, but one in the middle makes it invalid. "api key"
// therefore passes the dialog and fails later, when the variable is to be created.
TEST_F(EnvironmentEditorScreenTest, KeyWithASpace_ClosesTheDialogStoresNothingAndReachesTheErrorHandler) {
    addEnvironment("Dev", true);
    addVariable("host");
    start();
    ASSERT_TRUE(waitForRows(1));
    // Created after the screen has settled, just before the action whose messages are to be
    // counted.
    MessageCapture capture;
    QTest::mouseClick(rightPanel()->findChild<QPushButton*>(QStringLiteral("newVariableButton")), Qt::LeftButton);
    auto* dialog = waitFor<NameDialog>(QStringLiteral("createVariableDialog"));
    ASSERT_NE(dialog, nullptr);
    QPointer<NameDialog> guard(dialog);
    QTest::keyClicks(dialog->field(), QStringLiteral("api key"));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return unhandledErrors(capture) == 1; }, 3000));
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    // The message has to contain the rejected key, so that the log tells which input failed.
    EXPECT_TRUE(capture.messages().join(u'\n').contains(QStringLiteral("api key")));
    EXPECT_EQ(repository().getVariablesByWorkspaceId(workspace.id).size(), 1U);
    // No message for the user: no dialog or pop-up is left open.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Looks at each visible window other than the screen itself. Tooltips are let through,
        // since they can appear by themselves.
        EXPECT_FALSE(top != screen.get() && top->isVisible() && (top->isWindow() && top->windowType() != Qt::ToolTip))
            << top->metaObject()->className() << " " << top->objectName().toStdString();
    }
    EXPECT_EQ(model()->rowCount(), 1);
}

TEST_F(EnvironmentEditorScreenTest, CloneOfAnEnvironmentThatVanished_ReachesTheErrorHandlerAndStoresNothing) {
    const Environment dev = addEnvironment("Dev", true);
    start();
    ASSERT_TRUE(waitForCards(1));
    MessageCapture capture;
    QMenu* menu = openCardMenu(dev);
    ASSERT_NE(menu, nullptr);
    trigger(menu, EnvironmentListPanel::kCloneAction);
    auto* dialog = waitFor<NameDialog>(QStringLiteral("cloneEnvironmentDialog"));
    ASSERT_NE(dialog, nullptr);
    // Removed directly in the repository while the dialog is open, so the dialog still refers to
    // an environment that no longer exists when it is confirmed.
    repository().remove(dev.id);
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return unhandledErrors(capture) == 1; }, 3000));
    EXPECT_TRUE(capture.messages().join(u'\n').contains(QStringLiteral("Source environment not found")));
    // The source was removed by the test and no clone may take its place, so nothing is left.
    EXPECT_TRUE(repository().getByWorkspaceId(workspace.id).empty());
}

// The stored "a" grows by "bc" and then "d". The result must be a single write of "abcd" and not
// one write per keystroke.
TEST_F(EnvironmentEditorScreenTest, QuickKeystrokes_AreWrittenOnceWithTheWholeText) {
    const Environment dev = addEnvironment("Dev", true);
    const EnvironmentVariable host = addVariable("host");
    const EnvironmentVariable port = addVariable("port");
    setValue(host, dev, "a");
    start();
    ASSERT_TRUE(waitForRows(2));

    // Every save reloads the variable map once: count its reloads to count the writes.
    Subscription<ActiveEnvironmentVariables> map = scope->watch(activeEnvironmentVariablesProvider(workspaceId));
    // The first load has to be over before counting starts, or it would be counted as a write.
    ASSERT_TRUE(QTest::qWaitFor([&] { return map->state().hasData(); }, 3000));
    int reloads = 0;
    // The signal can also report a state without data, so just the changes that carry data are
    // counted.
    QObject::connect(map.get(), &Holder::changed, map.get(), [&] {
        if (map->state().hasData()) {
            ++reloads;
        }
    });

    PersistentTextField* field = typeInto(host.id, QStringLiteral("bc"));
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("d"));
    // Nothing is written while the user is still typing.
    EXPECT_EQ(storedValue(host.id, dev.id)->value, "a");
    // Three keystrokes in one field make one pending entry: the count is of variables with unsaved
    // text, not of keys pressed.
    EXPECT_EQ(rightPanel()->pendingCount(), 1);

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return map->state().hasData() && map->state().value()->at("host") == "abcd"; }, 3000));
    // Twice the save delay is long enough for a second, unwanted write to show up in the count.
    QTest::qWait(2 * VariablesPanel::kSaveDelayMs);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(storedValue(host.id, dev.id)->value, "abcd");
    EXPECT_EQ(storedValue(port.id, dev.id)->value, "");
    EXPECT_EQ(rightPanel()->pendingCount(), 0);
    // The field keeps what was typed, and the lists were not reloaded under it.
    EXPECT_EQ(field->text(), QStringLiteral("abcd"));
    // Comparing pointers shows that the same field is still open, not a new one with equal text.
    EXPECT_EQ(view()->openFieldFor(QString::fromStdString(host.id)), field);
}

TEST_F(EnvironmentEditorScreenTest, ClosingRightAfterTyping_StillStoresEveryTypedValue) {
    const Environment dev = addEnvironment("Dev", true);
    const EnvironmentVariable host = addVariable("host");
    const EnvironmentVariable token = addVariable("token");
    start();
    ASSERT_TRUE(waitForRows(2));
    typeInto(host.id, QStringLiteral("api.local"));
    typeInto(token.id, QStringLiteral("t1"));
    // Two entries show that opening the second field did not write the first one early, so closing
    // has both left to store.
    EXPECT_EQ(rightPanel()->pendingCount(), 2);

    // There is no wait between this line and the checks, so the pending values have to be written
    // before the screen's destructor returns.
    screen.reset();
    EXPECT_EQ(storedValue(host.id, dev.id)->value, "api.local");
    EXPECT_EQ(storedValue(token.id, dev.id)->value, "t1");
}

// Follows an edited value all the way out: from the field to the database, into the variable map,
// and into the path of a request that a local server receives.
TEST_F(EnvironmentEditorScreenTest, SendAfterASavedEdit_UsesTheNewValue) {
    httplib::Server server;
    // Written on the server's thread and read by the test after that thread has been joined.
    std::string receivedPath;
    server.Get(R"(/.*)", [&](const httplib::Request& request, httplib::Response& response) {
        receivedPath = request.path;
        response.set_content("ok", "text/plain");
    });
    // The system picks a free port, which avoids clashes with other programs or tests running at
    // the same time.
    const int portNumber = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(portNumber, 0);
    // Listening blocks until stop() is called, so it gets its own thread. The loop below waits
    // until the server is running before the test goes on.
    std::thread serverThread([&] { server.listen_after_bind(); });
    while (!server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    const Environment dev = addEnvironment("Dev", true);
    const EnvironmentVariable path = addVariable("path");
    setValue(path, dev, "old");
    start();
    ASSERT_TRUE(waitForRows(1));

    // An open request tab holds the variable map the way the main screen hands it over.
    Subscription<ActiveEnvironmentVariables> map = scope->watch(activeEnvironmentVariablesProvider(workspaceId));
    ASSERT_TRUE(QTest::qWaitFor([&] { return map->state().hasData(); }, 3000));
    // Replaces the text, so "old" becomes "fresh"; appending would give "oldfresh".
    typeInto(path.id, QStringLiteral("fresh"), true);
    // Waits for the map and not for the database, because the request below takes its variables
    // from the map.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return map->state().hasData() && map->state().value()->at("path") == "fresh"; }, 3000));

    Subscription<HttpExecution> execution = scope->watch(httpExecutionProvider);
    HttpService::Request request;
    request.method = "GET";
    request.url = "http://127.0.0.1:" + std::to_string(portNumber) + "/{{path}}";
    request.bodyType = "none";
    // The request keeps the placeholder in its URL and carries the variables beside it. Filling in
    // {{path}} is left to the execution, which is the step under test.
    for (const auto& [key, value] : *map->state().value()) {
        request.variables[key] = value;
    }
    // No response has this status, so it marks that the callback has not run yet.
    int status = -1;
    execution->execute(request, [&](const SharedHttpResponse& response) { status = response->statusCode; });
    // The result is kept and asserted after the server is stopped and its thread joined. A failing
    // ASSERT returns at once, and destroying a std::thread that is still joinable ends the
    // program.
    const bool answered = QTest::qWaitFor([&] { return status != -1; }, 10000);
    server.stop();
    serverThread.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(receivedPath, "/fresh");
}

TEST_F(EnvironmentEditorScreenTest, SecretValue_IsMaskedWithALockAndCanBeOverwritten) {
    const Environment dev = addEnvironment("Dev", true);
    const EnvironmentVariable key = addVariable("api_key");
    setValue(key, dev, "hunter2", true);
    start();
    ASSERT_TRUE(waitForRows(1));
    EXPECT_TRUE(model()->data(model()->index(0), VariableListModel::SecretRole).toBool());
    // The mask has one character per character of the value: seven for "hunter2", and three for
    // "n3w" below.
    EXPECT_EQ(PersistentTextField::masked(QStringLiteral("hunter2")), QString(7, QChar(0x2022)));

    PersistentTextField* field = typeInto(key.id, QStringLiteral("n3w"), true);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(field->actions().contains(field->findChild<QAction*>(QStringLiteral("lockAction"))));
    // In password mode displayText() returns what is painted, while text() would return the real
    // value.
    EXPECT_EQ(field->displayText(), QString(3, QChar(0x2022)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedValue(key.id, dev.id)->value == "n3w"; }, 3000));
    // Overwriting the text must leave the secret flag set, or the new value would be shown in the
    // open.
    EXPECT_TRUE(storedValue(key.id, dev.id)->isSecret);
}

TEST_F(EnvironmentEditorScreenTest, VariableWithoutAValueRecord_FirstKeystrokeCreatesItAndNothingTypedIsLost) {
    const Environment dev = addEnvironment("Dev", true);
    const Environment prod = addEnvironment("Prod");
    // Imports can store a variable without values.
    EnvironmentVariable bare = EnvironmentVariable::create(workspace.id, "bare");
    // Stores the variable alone, where addVariable() would go through saveVariable() and create
    // value records too.
    repository().insertVariable(bare);
    start();
    ASSERT_TRUE(waitForRows(1));
    EXPECT_EQ(rowText(bare.id), QString());
    // The row shows an empty text just as a stored empty value would; the missing record is
    // visible in the model alone.
    EXPECT_FALSE(model()->rowAt(0)->value.has_value());

    PersistentTextField* field = typeInto(bare.id, QStringLiteral("ty"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(rightPanel()->pendingCount(), 1);
    // The list reloads (an import, a script setting a variable) before the new record is written: the field
    // being typed into stays open and keeps taking keystrokes.
    scope->invalidate(variableListProvider(workspaceId));
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitForRows(1));
    // Types into the pointer obtained before the reload. "ty" and "ped" add up to "typed" only if
    // that field survived and kept its text.
    QTest::keyClicks(field, QStringLiteral("ped"));
    EXPECT_EQ(rowText(bare.id), QStringLiteral("typed"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedValue(bare.id, dev.id).has_value(); }, 3000));
    EXPECT_EQ(storedValue(bare.id, dev.id)->value, "typed");
    EXPECT_FALSE(storedValue(bare.id, prod.id).has_value()) << "only the active environment gets a record";

    // By now the record exists, so this last edit, written on closing, has to update it and not
    // add a second one.
    QTest::keyClicks(field, QStringLiteral("!"));
    screen.reset();
    EXPECT_EQ(storedValue(bare.id, dev.id)->value, "typed!");
    const auto stored = repository().getVariablesByWorkspaceId(workspace.id);
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored.front().values.size(), 1U) << "one record, however many keystrokes";
}

TEST_F(EnvironmentEditorScreenTest, VariableDeletedWithAnEditPending_NoValueIsWrittenBack) {
    const Environment dev = addEnvironment("Dev", true);
    const EnvironmentVariable host = addVariable("host");
    // Keeps one row in the list after the deletion, since waitForRows() also needs the list to be
    // visible.
    addVariable("token");
    start();
    ASSERT_TRUE(waitForRows(2));
    typeInto(host.id, QStringLiteral("late"));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->crossCenter(QString::fromStdString(host.id)));
    ASSERT_TRUE(waitForRows(1));
    // Closing writes what is still pending, so this is the moment when a value for the deleted
    // variable could come back.
    screen.reset();
    // Asks the table directly, because storedValue() goes through the existing variables and could
    // not see a value whose variable is gone.
    SQLite::Statement orphans(AppContext::instance().databaseManager().database(),
                              "SELECT count(*) FROM environment_variable_values WHERE variable_id = ?");
    orphans.bind(1, host.id);
    // A count query yields one row even when nothing matches, so this step succeeds and the number
    // itself is what counts.
    ASSERT_TRUE(orphans.executeStep());
    EXPECT_EQ(orphans.getColumn(0).getInt(), 0);
}

// One click on the cross is enough. The row has to disappear without any further input, and the
// other variable has to stay.
TEST_F(EnvironmentEditorScreenTest, CrossClick_DeletesTheVariableWithoutConfirmation) {
    const Environment dev = addEnvironment("Dev", true);
    const EnvironmentVariable host = addVariable("host");
    const EnvironmentVariable token = addVariable("token");
    start();
    ASSERT_TRUE(waitForRows(2));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->crossCenter(QString::fromStdString(host.id)));
    ASSERT_TRUE(waitForRows(1));
    EXPECT_EQ(model()->rowAt(0)->key, QStringLiteral("token"));
    // The row is already gone here; this also rules out a dialog that opened without holding up
    // the deletion.
    EXPECT_EQ(findVisible<QDialog>(QStringLiteral("deleteVariableDialog")), nullptr);
    const auto stored = repository().getVariablesByWorkspaceId(workspace.id);
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored.front().id, token.id);
}

TEST_F(EnvironmentEditorScreenTest, ListReloadWithAnEditPending_KeepsTheTypedTextOnScreen) {
    const Environment dev = addEnvironment("Dev", true);
    const EnvironmentVariable host = addVariable("host");
    start();
    ASSERT_TRUE(waitForRows(1));
    PersistentTextField* field = typeInto(host.id, QStringLiteral("ab"));
    ASSERT_NE(field, nullptr);
    // "ab" has to be stored first, so that the reload below has an older text with which it could
    // overwrite the field.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedValue(host.id, dev.id)->value == "ab"; }, 3000));
    QTest::keyClicks(field, QStringLiteral("c"));
    // Another variable arrives while "abc" waits to be written: the reloaded list brings the stored "ab".
    addVariable("alpha");
    // The variable was added through the repository, so the list provider is told to load again.
    scope->invalidate(variableListProvider(workspaceId));
    // The second row shows that the reloaded list has arrived, which gives the next check its
    // meaning.
    ASSERT_TRUE(waitForRows(2));
    EXPECT_EQ(rowText(host.id), QStringLiteral("abc"));
    // The reload must not drop the pending edit either: "abc" still reaches the database, and the
    // row shows it afterwards.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedValue(host.id, dev.id)->value == "abc"; }, 3000));
    EXPECT_EQ(rowText(host.id), QStringLiteral("abc"));
}

} // namespace
} // namespace vantiro
