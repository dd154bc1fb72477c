/*
 * Drives the home screen through simulated clicks and keys and compares what it shows with the
 * stored data behind it. Every test seeds workspaces before it calls start, because the ids that
 * seeding returns decide which workspace the screen opens on. The tests then act through selector
 * menus, dialogs, tabs or the sidebar, and check the result in the widgets, the repositories, the
 * recorded preferences or the tab state held by the scope. Many updates arrive through the event
 * loop, so checks on them poll with a timeout, while checks that nothing happened first let the
 * loop run for a moment.
 */
#include "home_fixture.h"

#include "core/preferences/preference_keys.h"
#include "domain/entities/collection.h"
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/environment_repository.h"
#include "domain/repositories/request_repository.h"
#include "features/home/selector_button.h"
#include "features/home/selector_menu.h"
#include "features/home/sidebar_divider.h"
#include "features/home/tab_chip.h"
#include "features/home/tab_strip.h"
#include "features/runner/runner_screen.h"
#include "providers/workspace_tabs.h"
#include "widgets/confirm_dialog.h"
#include "widgets/name_dialog.h"
#include "widgets/sidebar.h"
#include "widgets/sidebar_delegate.h"
#include "widgets/sidebar_model.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>

namespace vantiro {
namespace {

// A plain copy of one menu row, so that a test can compare rows without holding on to list items
// the menu owns.
struct MenuEntry {
    QString text;
    QString value;
    bool marked = false;
    bool divider = false;
};

// Adds helpers that work the menus and dialogs as a user would. They find entries by their value
// and not by their text, so they also work when the interface language changes.
class MainScreenTest : public HomeFixture {
protected:
    SelectorButton* environmentButton() const { return find<SelectorButton>("environmentSelectorButton"); }

    // Reads the rows in display order, dividers included, so a divider takes up an index of its
    // own in the result. The menu must not be null.
    static QVector<MenuEntry> entriesOf(SelectorMenu* menu) {
        QVector<MenuEntry> entries;
        QListWidget* list = menu->list();
        for (int i = 0; i < list->count(); ++i) {
            const QListWidgetItem* item = list->item(i);
            entries.push_back({item->text(), item->data(SelectorMenu::kValueRole).toString(),
                               item->data(SelectorMenu::kMarkedRole).toBool(),
                               item->data(SelectorMenu::kDividerRole).toBool()});
        }
        return entries;
    }

    // Clicks the middle of the first row holding this value. The click goes to the viewport
    // because an item view takes its mouse input there, and visualItemRect uses the same
    // coordinates. Nothing scrolls the list, so the row has to be in view already. A missing value
    // is reported as a test failure.
    static void clickEntry(SelectorMenu* menu, const QString& value) {
        QListWidget* list = menu->list();
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(SelectorMenu::kValueRole).toString() == value) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
                return;
            }
        }
        ADD_FAILURE() << "no menu entry " << value.toStdString();
    }

    // Opens the workspace actions menu with a real click, then triggers the action whose data
    // equals the value. It returns void because the ASSERT macros need that. A failed ASSERT
    // leaves this helper but not the calling test.
    void chooseWorkspaceAction(const QString& value) {
        auto* actions = find<QToolButton>("workspaceActionsButton");
        // The button may not be shown until the workspace has loaded, and a click sent before that
        // would be lost.
        ASSERT_TRUE(QTest::qWaitFor([actions] { return actions->isVisible(); }, 3000));
        QTest::mouseClick(actions, Qt::LeftButton);
        auto* menu = waitFor<QMenu>("workspaceActionsMenu");
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->data().toString() == value) {
                action->trigger();
                // Triggering an action from code does not dismiss the popup, so it is closed by
                // hand before the test turns to the dialog the action opened.
                menu->close();
                return;
            }
        }
        ADD_FAILURE() << "no action " << value.toStdString();
    }

    // Creates a workspace by keyboard alone once the dialog is open. The text is typed as given,
    // with its spaces, so that trimming is left to the code under test.
    void createWorkspaceWithEnter(const QString& typed) {
        clickEntry(openMenu(workspaceButton(), "workspaceSelectorMenu"), QStringLiteral("__new__"));
        auto* dialog = waitFor<NameDialog>("createWorkspaceDialog");
        ASSERT_NE(dialog, nullptr);
        QLineEdit* field = dialog->field();
        // Key events are sent straight to the field, so this wait is a check in itself: the dialog
        // has to give its field the focus without a click.
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 3000));
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Asks the strip anew on each call. Tests that open or close tabs should call this again and
    // not keep an older list, since a closed tab's chip may be gone.
    QVector<TabChip*> chips() const { return find<TabStrip>("tabStrip")->chips(); }

    // The tab state shared with the screen through the scope. Opening a tab here takes the same
    // state as the buttons do, without going through the widgets.
    WorkspaceTabs& tabs() const { return *scope->find(workspaceTabsProvider); }
};

TEST_F(MainScreenTest, FreshStart_ShowsUntitledAlsoAsTheActiveEntryOfTheMenu) {
    // The workspace is stored without a name, and the selector and its menu are expected to show a
    // substitute text for it.
    const auto stored = seed({""});
    start(stored[0].id);
    waitForWorkspaceName(QStringLiteral("Untitled"));

    const QVector<MenuEntry> entries = entriesOf(openMenu(workspaceButton(), "workspaceSelectorMenu"));
    // One row to create a workspace, one divider and the single stored workspace make three.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].text, QStringLiteral("New Workspace..."));
    EXPECT_EQ(entries[0].value, QStringLiteral("__new__"));
    EXPECT_TRUE(entries[1].divider);
    EXPECT_EQ(entries[2].text, QStringLiteral("Untitled")) << "never a blank row";
    EXPECT_EQ(entries[2].value, QString::fromStdString(stored[0].id));
    EXPECT_TRUE(entries[2].marked);
}

TEST_F(MainScreenTest, WorkspaceMenu_StaysWithinItsBounds) {
    std::vector<std::string> names;
    // Thirty long names would need more room than the menu may take in either direction, so both
    // limits are put to the test.
    for (int i = 0; i < 30; ++i) {
        names.push_back("A workspace with a rather long name number " + std::to_string(i));
    }
    const auto stored = seed(names);
    start(stored[0].id);
    SelectorMenu* menu = openMenu(workspaceButton(), "workspaceSelectorMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_LE(menu->width(), 220);
    EXPECT_LE(menu->height(), 260);
    // Newest first, after the entry and the divider.
    EXPECT_EQ(entriesOf(menu)[2].value, QString::fromStdString(stored.back().id));
}

TEST_F(MainScreenTest, CreateWithSurroundingSpacesViaEnter_ActivatesTrimmedWorkspace) {
    const auto stored = seed({""});
    start(stored[0].id);
    waitForWorkspaceName(QStringLiteral("Untitled"));

    createWorkspaceWithEnter(QStringLiteral("  Team API  "));

    waitForWorkspaceName(QStringLiteral("Team API"));
    // The stored list puts the newest workspace first, so index 0 is the one just created.
    const auto all = storedWorkspaces();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, "Team API");
    // Activation has to reach the active id, the sidebar and the remembered preference. Each is
    // checked, as one of them could lag behind the others.
    EXPECT_EQ(activeId(), QString::fromStdString(all[0].id));
    EXPECT_EQ(find<Sidebar>("sidebar")->workspaceId(), QString::fromStdString(all[0].id));
    EXPECT_EQ(preferences.getString(PreferenceKeys::kLastWorkspaceId), QString::fromStdString(all[0].id));
}

TEST_F(MainScreenTest, CreateWithAnExistingName_ActivatesTheNewWorkspace) {
    const auto stored = seed({"Dup", "Other"});
    start(stored[1].id);
    waitForWorkspaceName(QStringLiteral("Other"));

    createWorkspaceWithEnter(QStringLiteral("Dup"));

    // Waits for the id to change and not for a name, because the old and the new workspace are
    // both called "Dup" and the name could not tell them apart.
    ASSERT_TRUE(QTest::qWaitFor([&] { return activeId() != QString::fromStdString(stored[1].id); }, 3000));
    const auto all = storedWorkspaces();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "Dup");
    EXPECT_EQ(activeId(), QString::fromStdString(all[0].id));
    // Guards against activating the older workspace of the same name, which a lookup by name could
    // pick.
    EXPECT_NE(activeId(), QString::fromStdString(stored[0].id));
}

// A name of spaces counts as blank. This dialog then closes without storing anything, unlike the
// new collection dialog further down, which stays open.
TEST_F(MainScreenTest, CreateWithBlankName_ClosesAndCreatesNothing) {
    const auto stored = seed({"Only"});
    start(stored[0].id);
    waitForWorkspaceName(QStringLiteral("Only"));
    createWorkspaceWithEnter(QStringLiteral("   "));
    EXPECT_TRUE(QTest::qWaitFor([&] { return findVisible<NameDialog>("createWorkspaceDialog") == nullptr; }, 3000));
    EXPECT_EQ(storedWorkspaces().size(), 1u);
    EXPECT_EQ(activeId(), QString::fromStdString(stored[0].id));
}

TEST_F(MainScreenTest, ChoosingTheActiveWorkspace_RecordsNothing) {
    const auto stored = seed({"A", "B"});
    start(stored[0].id);
    waitForWorkspaceName(QStringLiteral("A"));
    // Drops what was recorded while the screen started, so that the list holds just the writes
    // caused by the choices below.
    preferences.clearWrites();

    clickEntry(openMenu(workspaceButton(), "workspaceSelectorMenu"), QString::fromStdString(stored[0].id));
    // There is no event to wait for when nothing should happen, so a late write gets a short time
    // to show up.
    QTest::qWait(50);
    EXPECT_TRUE(preferences.writes().isEmpty());

    clickEntry(openMenu(workspaceButton(), "workspaceSelectorMenu"), QString::fromStdString(stored[1].id));
    waitForWorkspaceName(QStringLiteral("B"));
    // Choosing another workspace records exactly one write. This also shows that the recorder
    // works, which gives the empty list above its meaning.
    EXPECT_EQ(preferences.writes(), QStringList{PreferenceKeys::kLastWorkspaceId});
}

TEST_F(MainScreenTest, RenameWorkspace_StoresTrimmedName) {
    const auto stored = seed({"Old"});
    start(stored[0].id);
    waitForWorkspaceName(QStringLiteral("Old"));
    chooseWorkspaceAction(QStringLiteral("rename"));
    auto* dialog = waitFor<NameDialog>("renameWorkspaceDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("Old"));
    // setText replaces the old name that the dialog filled in, whereas typed keys would be added
    // to what is there.
    dialog->field()->setText(QStringLiteral(" New name "));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    waitForWorkspaceName(QStringLiteral("New name"));
}

// The screen is not left without a workspace: deleting the last one brings a new, unnamed one that
// becomes active.
TEST_F(MainScreenTest, DeletingTheOnlyWorkspace_LeavesANewUnnamedActiveOne) {
    const auto stored = seed({"Only"});
    start(stored[0].id);
    waitForWorkspaceName(QStringLiteral("Only"));

    chooseWorkspaceAction(QStringLiteral("delete"));
    auto* dialog = waitFor<ConfirmDialog>("deleteWorkspaceDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("messageLabel"))->text(),
              QStringLiteral("Are you sure you want to delete this workspace?\n\n\"Only\""));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);

    waitForWorkspaceName(QStringLiteral("Untitled"));
    const auto all = storedWorkspaces();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, "");
    // A different id proves that the old workspace was replaced and not merely stripped of its
    // name.
    EXPECT_NE(all[0].id, stored[0].id);
    EXPECT_EQ(activeId(), QString::fromStdString(all[0].id));
}

// Seeding runs from oldest to newest, so with A, B and C stored and C deleted, the newest one left
// is B, which is stored[1].
TEST_F(MainScreenTest, DeletingTheActiveOfSeveral_ActivatesTheNewestRemaining) {
    const auto stored = seed({"A", "B", "C"});
    start(stored[2].id);
    waitForWorkspaceName(QStringLiteral("C"));

    chooseWorkspaceAction(QStringLiteral("delete"));
    auto* dialog = waitFor<ConfirmDialog>("deleteWorkspaceDialog");
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);

    waitForWorkspaceName(QStringLiteral("B"));
    EXPECT_EQ(activeId(), QString::fromStdString(stored[1].id));
    EXPECT_EQ(storedWorkspaces().size(), 2u);
}

TEST_F(MainScreenTest, CancellingDelete_KeepsTheWorkspace) {
    const auto stored = seed({"Keep"});
    start(stored[0].id);
    waitForWorkspaceName(QStringLiteral("Keep"));
    chooseWorkspaceAction(QStringLiteral("delete"));
    auto* dialog = waitFor<ConfirmDialog>("deleteWorkspaceDialog");
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    // Lets pending events run, so that a deletion set off by mistake would show in the checks
    // below.
    QTest::qWait(20);
    EXPECT_EQ(storedWorkspaces().size(), 1u);
    EXPECT_EQ(activeId(), QString::fromStdString(stored[0].id));
}

// The active id matches no stored workspace. The selector falls back to its text for unnamed ones,
// and the rename action opens no dialog as there is no workspace to rename.
TEST_F(MainScreenTest, UnknownActiveId_ReadsUntitledAndHasNothingToRename) {
    seed({"Stored"});
    start(std::string("not-a-stored-id"));
    waitForWorkspaceName(QStringLiteral("Untitled"));
    chooseWorkspaceAction(QStringLiteral("rename"));
    QTest::qWait(20);
    EXPECT_EQ(findVisible<NameDialog>("renameWorkspaceDialog"), nullptr);
}

TEST_F(MainScreenTest, NoEnvironments_ChipReadsNoEnvironmentAndMenuHasOnlyManage) {
    const auto stored = seed({"W"});
    start(stored[0].id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return environmentButton()->isVisible(); }, 3000));
    EXPECT_EQ(environmentButton()->text(), QStringLiteral("No Environment"));

    const QVector<MenuEntry> entries = entriesOf(openMenu(environmentButton(), "environmentSelectorMenu"));
    // With no environments to list there is no divider either, so the entry for managing them
    // stands alone.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].text, QStringLiteral("Manage Environments"));
    EXPECT_EQ(entries[0].value, QStringLiteral("__manage__"));
}

TEST_F(MainScreenTest, ChoosingAnEnvironment_MakesItActiveAndTheChipFollows) {
    const auto stored = seed({"W"});
    EnvironmentRepository& environments = AppContext::instance().environmentRepository();
    const Environment staging = Environment::create(stored[0].id, "Staging");
    const Environment production = Environment::create(stored[0].id, "Production");
    // Both environments and the active choice are stored before the screen starts, so its first
    // display already has them.
    environments.save(staging);
    environments.save(production);
    environments.setActive(stored[0].id, staging.id);
    start(stored[0].id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return environmentButton()->isVisible(); }, 3000));
    EXPECT_EQ(environmentButton()->text(), QStringLiteral("Staging"));

    SelectorMenu* menu = openMenu(environmentButton(), "environmentSelectorMenu");
    const QVector<MenuEntry> entries = entriesOf(menu);
    // Two environments, one divider and the manage entry make four rows.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].text, QStringLiteral("Production"));
    EXPECT_FALSE(entries[0].marked);
    // The value carries a prefix in front of the id, which keeps environment entries apart from
    // fixed values such as "__manage__".
    EXPECT_EQ(entries[1].value, QStringLiteral("__set_active__") + QString::fromStdString(staging.id));
    EXPECT_TRUE(entries[1].marked);
    EXPECT_TRUE(entries[2].divider);
    EXPECT_EQ(entries[3].value, QStringLiteral("__manage__"));

    clickEntry(menu, QStringLiteral("__set_active__") + QString::fromStdString(production.id));
    // The button is looked up again on each poll and has to be visible as well as show the new
    // name, so a hidden button with the right text does not pass.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return environmentButton()->isVisible() && environmentButton()->text() == QStringLiteral("Production"); },
        3000));
    EXPECT_EQ(environments.getActiveByWorkspaceId(stored[0].id)->id, production.id);
}

TEST_F(MainScreenTest, EscapeClosesTheWorkspaceMenuWithoutChoosing) {
    const auto stored = seed({"A"});
    start(stored[0].id);
    SelectorMenu* menu = openMenu(workspaceButton(), "workspaceSelectorMenu");
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Escape);
    // Escape has to close the menu, and the next check makes sure that it did not also count as
    // choosing the entry for a new workspace.
    EXPECT_TRUE(QTest::qWaitFor([&] { return findVisible<SelectorMenu>("workspaceSelectorMenu") == nullptr; }, 3000));
    EXPECT_EQ(findVisible<NameDialog>("createWorkspaceDialog"), nullptr);
}

TEST_F(MainScreenTest, ManageEnvironmentsTwice_OpensOneActiveTab) {
    const auto stored = seed({"W"});
    start(stored[0].id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return environmentButton()->isVisible(); }, 3000));
    // Another tab first, so that the second choice has to bring the environments tab back.
    QTest::mouseClick(find<QToolButton>("settingsButton"), Qt::LeftButton);
    // The first round leaves the tabs as Settings, Environments and then clicks chip 0 to go back
    // to Settings. The second round must reactivate the environments tab at index 1 and not add a
    // third.
    for (int i = 0; i < 2; ++i) {
        clickEntry(openMenu(environmentButton(), "environmentSelectorMenu"), QStringLiteral("__manage__"));
        if (i == 0) {
            QTest::mouseClick(chips()[0], Qt::LeftButton);
        }
    }
    const QString workspaceId = QString::fromStdString(stored[0].id);
    ASSERT_EQ(tabs().tabsFor(workspaceId).size(), 2u);
    const auto active = tabs().activeTabFor(workspaceId);
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(active->type, TabType::Environments);
    EXPECT_EQ(active->title, QStringLiteral("Environments"));
    ASSERT_EQ(chips().size(), 2);
    EXPECT_TRUE(chips()[1]->isActive());
}

TEST_F(MainScreenTest, NoTabs_ShowsThePlaceholderAndClosingTheLastTabBringsItBack) {
    const auto stored = seed({"W"});
    start(stored[0].id);
    auto* contents = find<QStackedWidget>("tabContentStackedWidget");
    EXPECT_EQ(contents->currentWidget()->objectName(), QStringLiteral("emptyEditorPlaceholder"));
    EXPECT_EQ(contents->currentWidget()->findChild<QLabel*>(QStringLiteral("placeholderLabel"))->text(),
              QStringLiteral("Select a request to start editing"));

    QTest::mouseClick(find<QToolButton>("settingsButton"), Qt::LeftButton);
    ASSERT_EQ(chips().size(), 1);
    EXPECT_EQ(chips()[0]->title(), QStringLiteral("Settings"));
    EXPECT_EQ(contents->currentWidget()->objectName(), QStringLiteral("settingsTabContent"));

    TabChip* chip = chips()[0];
    // The close area is part of the chip and not a widget of its own, so the click is aimed at its
    // rectangle in the chip's coordinates. The chip pointer is not used after this.
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->closeRect().center());
    EXPECT_TRUE(chips().isEmpty());
    EXPECT_EQ(contents->currentWidget()->objectName(), QStringLiteral("emptyEditorPlaceholder"));
}

TEST_F(MainScreenTest, ClosingOneOfThreeTabs_DisposesOnlyItsPageAndKeepsTheOthers) {
    const auto stored = seed({"W"});
    start(stored[0].id);
    const QString workspaceId = QString::fromStdString(stored[0].id);
    // Opened through the tab state, giving the order First, Second, Settings. The tab opened last
    // is the active one, so the current page is the settings page.
    tabs().openRequestTab(workspaceId, QStringLiteral("r1"), QStringLiteral("First"));
    tabs().openRequestTab(workspaceId, QStringLiteral("r2"), QStringLiteral("Second"));
    tabs().openSettingsTab(workspaceId, QStringLiteral("Settings"));
    auto* contents = find<QStackedWidget>("tabContentStackedWidget");
    // A QPointer turns null when its widget is destroyed, which is how this test sees whether a
    // page was disposed.
    const QPointer<QWidget> settingsPage = contents->currentWidget();
    ASSERT_EQ(settingsPage->objectName(), QStringLiteral("settingsTabContent"));
    ASSERT_EQ(chips().size(), 3);

    // Activating another tab keeps every page.
    QTest::mouseClick(chips()[0], Qt::LeftButton);
    EXPECT_EQ(tabs().activeTabIndexFor(workspaceId), 0);
    const QPointer<QWidget> firstPage = contents->currentWidget();
    QTest::mouseClick(chips()[1], Qt::LeftButton);
    const QPointer<QWidget> secondPage = contents->currentWidget();
    // deleteLater takes effect only when deferred deletions are processed. Forcing them here shows
    // that switching tabs did not schedule a page for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(settingsPage.isNull());
    EXPECT_FALSE(firstPage.isNull());
    EXPECT_NE(firstPage, secondPage);

    // Closing the first tab disposes its page only; the others live on with what they hold.
    TabChip* first = chips()[0];
    QTest::mouseClick(first, Qt::LeftButton, {}, first->closeRect().center());
    // Without this the closed page could still exist at the next check, as its deletion may only
    // be waiting to be processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstPage.isNull());
    EXPECT_FALSE(secondPage.isNull());
    EXPECT_FALSE(settingsPage.isNull());
    ASSERT_EQ(chips().size(), 2);
    EXPECT_EQ(chips()[0]->title(), QStringLiteral("Second"));
    // Second was active at index 1 and moves to index 0 when First goes. It has to stay active, so
    // the active tab must follow the tab itself and not its old index.
    EXPECT_TRUE(chips()[0]->isActive());
    EXPECT_EQ(contents->currentWidget(), secondPage);
}

// One drag of the divider: the horizontal distance in pixels and the sidebar width it should give
// from a start of 280. The name becomes part of the test name, where googletest accepts only
// letters, digits and underscores.
struct DragCase {
    const char* name;
    int dx;
    int expectedWidth;
};

class MainScreenDividerTest : public MainScreenTest, public testing::WithParamInterface<DragCase> {};

TEST_P(MainScreenDividerTest, DraggingTheDivider_ClampsTheSidebarWidth) {
    const auto stored = seed({"W"});
    start(stored[0].id);
    auto* divider = find<SidebarDivider>("sidebarDivider");
    auto* sidebar = find<Sidebar>("sidebar");
    ASSERT_EQ(sidebar->width(), 280);

    // The move and the release are both offset from this grip point, so the drag distance is
    // exactly dx wherever the divider was taken hold of.
    const QPoint grip(2, divider->height() / 2);
    QTest::mousePress(divider, Qt::LeftButton, {}, grip);
    QTest::mouseMove(divider, grip + QPoint(GetParam().dx, 0));
    QTest::mouseRelease(divider, Qt::LeftButton, {}, grip + QPoint(GetParam().dx, 0));

    EXPECT_EQ(screen->sidebarWidth(), GetParam().expectedWidth);
    // The screen knows its new width at once, but the widget gets it through the layout, which may
    // need a turn of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sidebar->width() == GetParam().expectedWidth; }, 2000));
}

// The first two drags stay in range: 280 + 60 = 340 and 280 - 50 = 230. The other two would give
// 780 and -220, so they stop at the limits of 400 and 200.
INSTANTIATE_TEST_SUITE_P(Drags, MainScreenDividerTest,
                         testing::Values(DragCase{"wider", 60, 340}, DragCase{"narrower", -50, 230},
                                         DragCase{"far_right", 500, 400}, DragCase{"far_left", -500, 200}),
                         [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// A dragged width belongs to one screen object. A second screen built on the same scope starts at
// the default again.
TEST_F(MainScreenTest, NewScreen_StartsWithTheDefaultSidebarWidth) {
    const auto stored = seed({"W"});
    start(stored[0].id);
    auto* divider = find<SidebarDivider>("sidebarDivider");
    QTest::mousePress(divider, Qt::LeftButton, {}, QPoint(2, 10));
    // Moving from x = 2 to x = 80 is a drag of 78 pixels, which stays clear of the upper limit:
    // 280 + 78 = 358.
    QTest::mouseMove(divider, QPoint(80, 10));
    QTest::mouseRelease(divider, Qt::LeftButton, {}, QPoint(80, 10));
    ASSERT_NE(screen->sidebarWidth(), 280);
    // Destroys the old screen before the new one is built. Assigning directly would have both
    // alive on the same scope for a while.
    screen.reset();
    screen = std::make_unique<MainScreen>(*scope);
    EXPECT_EQ(screen->sidebarWidth(), 280);
}

TEST_F(MainScreenTest, NewCollection_BlankKeepsTheDialogOpenEscapeCancelsAndEnterCreates) {
    const auto stored = seed({"W"});
    start(stored[0].id);
    auto* button = waitFor<QPushButton>("newCollectionButton");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // The dialog may delete itself on closing, so it is held by a QPointer, and the checks for
    // closing accept either a null pointer or a hidden dialog.
    QPointer<NameDialog> dialog = waitFor<NameDialog>("newCollectionDialog");
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->field(), QStringLiteral("Dropped"));
    QTest::keyClick(dialog->field(), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());

    QTest::mouseClick(button, Qt::LeftButton);
    dialog = waitFor<NameDialog>("newCollectionDialog");
    ASSERT_NE(dialog, nullptr);
    auto* create = dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"));
    QTest::keyClicks(dialog->field(), QStringLiteral("   "));
    // The button and the Return key are both tried with the blank name, since either way of
    // confirming has to leave the dialog open.
    QTest::mouseClick(create, Qt::LeftButton);
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    // An empty repository also confirms that the name typed before Escape was not stored.
    EXPECT_TRUE(AppContext::instance().collectionRepository().getByWorkspaceId(stored[0].id).empty());

    dialog->field()->setText(QStringLiteral("  Users API "));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    SidebarModel* model = find<Sidebar>("sidebar")->model();
    // The sidebar takes up the new collection through its model, possibly later, so the row count
    // is polled before the row is read.
    ASSERT_TRUE(QTest::qWaitFor([model] { return model->rowCount() == 1; }, 3000));
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Users API"));
}

TEST_F(MainScreenTest, NewRequestFromTheSidebar_OpensAndActivatesItsTab) {
    const auto stored = seed({"W"});
    const Collection collection = Collection::create(stored[0].id, "Users");
    AppContext::instance().collectionRepository().save(collection);
    start(stored[0].id);
    auto* sidebar = find<Sidebar>("sidebar");
    QTreeView* tree = sidebar->treeView();
    ASSERT_TRUE(QTest::qWaitFor([sidebar] { return sidebar->model()->rowCount() == 1; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([tree] { return tree->isVisible(); }, 3000));

    // The row's menu button has no widget to click. The delegate works out its rectangle from the
    // row's, and the click goes to the tree's viewport, where both are measured.
    const QRect row = tree->visualRect(sidebar->model()->index(0, 0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, SidebarDelegate::menuButtonRect(row).center());
    auto* menu = waitFor<QMenu>("collectionMenu");
    ASSERT_NE(menu, nullptr);
    // The action is found by its data. If it were missing, nothing would be triggered and the wait
    // for the dialog below would fail the test.
    for (QAction* action : menu->actions()) {
        if (action->data().toString() == QLatin1String("add_request")) {
            action->trigger();
        }
    }
    menu->close();
    auto* dialog = waitFor<NameDialog>("newRequestDialog");
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->field(), QStringLiteral("List users"));
    QTest::keyClick(dialog->field(), Qt::Key_Return);

    // Checked without waiting, so the tab has to be open by the time the Return key has been
    // handled.
    ASSERT_EQ(chips().size(), 1);
    EXPECT_EQ(chips()[0]->title(), QStringLiteral("List users"));
    EXPECT_TRUE(chips()[0]->isActive());
    // Creating a request does not expand its collection.
    EXPECT_FALSE(sidebar->isExpanded(QString::fromStdString(collection.id)));
    const auto requests = AppContext::instance().requestRepository().getByCollectionId(collection.id);
    ASSERT_EQ(requests.size(), 1u);

    // Once the collection is open, the tile of the active tab's request is the selected one.
    sidebar->toggleCollection(QString::fromStdString(collection.id));
    const QString requestId = QString::fromStdString(requests[0].id);
    // The request has a valid index only once the opened collection has its rows in the model,
    // which may take a moment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->model()->requestIndex(requestId).isValid(); }, 3000));
    EXPECT_TRUE(sidebar->model()->requestIndex(requestId).data(SidebarModel::SelectedRole).toBool());
}

// The texts expected in one interface language, kept as UTF-8 and therefore read with fromUtf8 in
// the test.
struct LanguageCase {
    const char* language;
    const char* untitled;
    const char* noEnvironment;
    const char* placeholder;
    const char* deleteMessage;
    const char* settingsTitle;
};

class MainScreenLanguageTest : public MainScreenTest, public testing::WithParamInterface<LanguageCase> {};

TEST_P(MainScreenLanguageTest, TextsFollowTheInterfaceLanguage) {
    const LanguageCase& c = GetParam();
    // Set before the screen is started, so that its texts are made in this language from the
    // beginning.
    AppLocalizations::setCurrentLanguage(QString::fromUtf8(c.language));
    const auto stored = seed({""});
    start(stored[0].id);

    waitForWorkspaceName(QString::fromUtf8(c.untitled));
    ASSERT_TRUE(QTest::qWaitFor([&] { return environmentButton()->isVisible(); }, 3000));
    EXPECT_EQ(environmentButton()->text(), QString::fromUtf8(c.noEnvironment));
    EXPECT_EQ(find<QLabel>("placeholderLabel")->text(), QString::fromUtf8(c.placeholder));

    QTest::mouseClick(find<QToolButton>("settingsButton"), Qt::LeftButton);
    ASSERT_EQ(chips().size(), 1);
    EXPECT_EQ(chips()[0]->title(), QString::fromUtf8(c.settingsTitle));

    chooseWorkspaceAction(QStringLiteral("delete"));
    auto* dialog = waitFor<ConfirmDialog>("deleteWorkspaceDialog");
    ASSERT_NE(dialog, nullptr);
    // The message quotes the stored name as it is. For the unnamed workspace the quotes are
    // therefore empty and do not hold the substitute text that the selector shows.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("messageLabel"))->text(), QString::fromUtf8(c.deleteMessage));
    // Closes the dialog without confirming, so nothing is deleted.
    dialog->reject();
}

// The language code serves as the suffix of the test name, so a failure tells which language it
// belongs to.
INSTANTIATE_TEST_SUITE_P(
    Languages, MainScreenLanguageTest,
    testing::Values(LanguageCase{"en", "Untitled", "No Environment", "Select a request to start editing",
                                 "Are you sure you want to delete this workspace?\n\n\"\"", "Settings"},
                    LanguageCase{"es", "Sin título", "Sin entorno", "Selecciona una petición para empezar a editar",
                                 "¿Estás seguro de eliminar este espacio de trabajo?\n\n\"\"", "Configuración"}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.language); });

// A workspace is stored but none is active, so the body has to stay on its progress page.
TEST_F(MainScreenTest, NoActiveWorkspace_ShowsOnlyTheProgressIndicator) {
    seed({"W"});
    start(std::nullopt);
    // The stack holds pages, and the spinner sits inside one of them, so its parent is what has to
    // be the current page.
    EXPECT_EQ(find<QStackedWidget>("bodyStackedWidget")->currentWidget(),
              find<QWidget>("workspaceProgressSpinner")->parentWidget());
    EXPECT_FALSE(environmentButton()->isVisible());
    // The settings button is there but has nothing to open.
    QTest::mouseClick(find<QToolButton>("settingsButton"), Qt::LeftButton);
    EXPECT_TRUE(chips().isEmpty());
}


// "Run" in the sidebar opens the runner of that collection as a tab, once; Ctrl+W closes it like any tab.
TEST_F(MainScreenTest, RunFromTheSidebar_OpensTheRunnerTabWhichCtrlWCloses) {
    const std::vector<Workspace> workspaces = seed({"W"});
    const Collection shop = Collection::create(workspaces[0].id, "Shop");
    AppContext::instance().collectionRepository().save(shop);
    start(workspaces[0].id);
    auto* sidebar = find<Sidebar>("sidebar");
    ASSERT_NE(sidebar, nullptr);
    const QString workspaceId = QString::fromStdString(workspaces[0].id);
    const QString shopId = QString::fromStdString(shop.id);
    // isVisible is true only when a widget's parents are shown too, so the workspace page must be
    // up before the runner's visibility is checked.
    ASSERT_TRUE(QTest::qWaitFor([this] { return find<QStackedWidget>("bodyStackedWidget")->currentWidget() ==
                                                find<QWidget>("workspacePage"); },
                                3000));

    // Emits the sidebar's signal directly in place of its menu. The second request for the same
    // collection has to reuse the tab, which the count of one confirms.
    emit sidebar->runRequested(true, shopId, QStringLiteral("Shop"));
    emit sidebar->runRequested(true, shopId, QStringLiteral("Shop"));
    ASSERT_EQ(tabs().tabsFor(workspaceId).size(), 1u);
    EXPECT_EQ(tabs().tabsFor(workspaceId)[0].type, TabType::CollectionRunner);
    ASSERT_EQ(chips().size(), 1);
    auto* runner = find<RunnerScreen>("runnerScreen");
    ASSERT_NE(runner, nullptr);
    EXPECT_TRUE(runner->isVisible());
    EXPECT_EQ(runner->scopeId(), shopId);

    // The shortcut is sent to the screen and not to the runner, and the tab has to be gone as soon
    // as the key has been handled.
    QTest::keyClick(screen.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(tabs().tabsFor(workspaceId).empty());
}

} // namespace
} // namespace vantiro
