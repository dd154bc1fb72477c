/*
 * Checks the look and limits of the main screen as a user meets them: the length of workspace
 * names, the size and shape of a menu, eliding, the tab strip and the empty states. Each test
 * seeds its workspaces, starts the screen and waits for the state it needs before it measures,
 * because layout and pop-ups settle only while events run. Geometry is compared after mapping into
 * a common parent, since widgets report positions relative to their own parent. The name field
 * test runs once for each dialog that takes a workspace name.
 */
#include "home_fixture.h"

#include "features/home/selector_button.h"
#include "features/home/selector_menu.h"
#include "features/home/tab_chip.h"
#include "features/home/tab_strip.h"
#include "providers/workspace_tabs.h"
#include "widgets/name_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace vantiro {
namespace {

class MainScreenFinishTest : public HomeFixture {
protected:
    // "__new__" is an entry of the workspace selector's menu; other values belong to the separate
    // actions menu. The result is null if the menu or the dialog does not appear in time.
    NameDialog* openWorkspaceDialog(const QString& value, const char* dialogName) {
        if (value == QStringLiteral("__new__")) {
            SelectorMenu* menu = openMenu(workspaceButton(), "workspaceSelectorMenu");
            if (menu == nullptr) {
                return nullptr;
            }
            menu->choose(value);
        } else {
            auto* actions = find<QToolButton>("workspaceActionsButton");
            QTest::mouseClick(actions, Qt::LeftButton);
            auto* menu = waitFor<QMenu>("workspaceActionsMenu");
            if (menu == nullptr) {
                return nullptr;
            }
            for (QAction* action : menu->actions()) {
                // Actions are matched by their data and not by the text they show, so the lookup
                // does not depend on the language.
                if (action->data().toString() == value) {
                    action->trigger();
                }
            }
            // Triggering an action from code does not close the menu as a click would, so it is
            // closed here before the dialog is looked for.
            menu->close();
        }
        return waitFor<NameDialog>(dialogName);
    }
};

// Every workspace name field takes no more than the 100 code units a workspace name may have, so the dialog
// never hands on a name that would be refused.
struct WorkspaceFieldCase {
    // Becomes the suffix of the test name, so it may contain only characters GoogleTest accepts
    // there.
    const char* name;
    const char* action;
    const char* dialog;
};

// The base fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WorkspaceNameFieldTest : public MainScreenFinishTest, public testing::WithParamInterface<WorkspaceFieldCase> {};

TEST_P(WorkspaceNameFieldTest, Refuses101stCharacterAndTheLongestNameIsStored) {
    const auto stored = seed({"Team"});
    start(stored[0].id);
    waitForWorkspaceName(QStringLiteral("Team"));
    NameDialog* dialog = openWorkspaceDialog(QString::fromUtf8(GetParam().action), GetParam().dialog);
    ASSERT_NE(dialog, nullptr);
    QLineEdit* field = dialog->field();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 3000));
    // The rename dialog may open with the current name in the field. Selecting everything makes
    // the typing replace it, so the count starts at zero.
    field->selectAll();
    const QString longest(100, u'n');
    // 103 characters are typed and the field must stop at 100, dropping "xyz".
    QTest::keyClicks(field, longest + QStringLiteral("xyz"));
    EXPECT_EQ(field->text(), longest);
    QTest::keyClick(field, Qt::Key_Return);
    // The dialog closing shows that the name was accepted, and the selector showing it below means
    // that the new or renamed workspace is the active one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return findVisible<NameDialog>(GetParam().dialog) == nullptr; }, 3000));
    waitForWorkspaceName(longest);
    const auto workspaces = storedWorkspaces();
    EXPECT_TRUE(std::any_of(workspaces.begin(), workspaces.end(),
                            [&](const Workspace& w) { return w.name == longest.toStdString(); }));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, WorkspaceNameFieldTest,
                         testing::Values(WorkspaceFieldCase{"Create", "__new__", "createWorkspaceDialog"},
                                         WorkspaceFieldCase{"Rename", "rename", "renameWorkspaceDialog"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainScreenFinishTest, EnvironmentMenuWithOnlyManage_IsOneEntryTall) {
    const auto stored = seed({"Team"});
    start(stored[0].id);
    auto* chip = find<SelectorButton>("environmentSelectorButton");
    ASSERT_TRUE(QTest::qWaitFor([chip] { return chip->isVisible(); }, 3000));
    SelectorMenu* menu = openMenu(chip, "environmentSelectorMenu");
    ASSERT_NE(menu, nullptr);
    QListWidget* list = menu->list();
    // The seeded workspace has no environments, which leaves just the entry for managing them.
    ASSERT_EQ(list->count(), 1);
    const QRect entry = list->visualItemRect(list->item(0));
    EXPECT_TRUE(list->viewport()->rect().contains(entry)) << "the entry is whole";
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    // The entry, the padding around it and the border: nothing more.
    EXPECT_LE(menu->height(), entry.height() + 12);
    // Rounded like every menu: the corners are cut away.
    EXPECT_FALSE(menu->mask().contains(QPoint(0, 0)));
    // A widget without a mask reports an empty region, and the corner check above would pass for
    // it too. The centre has to be inside to show that a mask is really set.
    EXPECT_TRUE(menu->mask().contains(menu->rect().center()));
    menu->close();
}

TEST_F(MainScreenFinishTest, LongWorkspaceName_IsElidedAndTheMinimumWidthDoesNotGrow) {
    // The long name has the greatest permitted length and is made of a wide letter, so it would
    // stretch the window if its full width counted towards the minimum.
    const auto stored = seed({"Team", std::string(100, 'W')});
    start(stored[0].id);
    waitForWorkspaceName(QStringLiteral("Team"));
    // Measured while the short name is shown, as the value to compare with after the switch.
    const int shortNameMinimum = screen->minimumSizeHint().width();
    scope->find(activeWorkspaceIdProvider)->select(QString::fromStdString(stored[1].id));
    waitForWorkspaceName(QString(100, u'W'));
    EXPECT_EQ(screen->minimumSizeHint().width(), shortNameMinimum);

    // In a narrow window the selector gives way and shows the whole name as its tooltip.
    screen->resize(screen->minimumSizeHint().width(), 600);
    // The new size reaches the button only when the layout has run. A width below its size hint
    // means that the full text no longer fits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceButton()->width() < workspaceButton()->sizeHint().width(); }));
    EXPECT_EQ(workspaceButton()->toolTip(), QString(100, u'W'));
}

TEST_F(MainScreenFinishTest, OpeningTheThirtiethTab_KeepsItsChipFullyInView) {
    const auto stored = seed({"Team"});
    start(stored[0].id);
    const QString workspaceId = QString::fromStdString(stored[0].id);
    WorkspaceTabs& tabs = *scope->find(workspaceTabsProvider);
    for (int i = 1; i <= 30; ++i) {
        // The ids belong to no stored request; the strip needs only an id and a title for its
        // chips.
        tabs.openRequestTab(workspaceId, QStringLiteral("request-%1").arg(i),
                            QStringLiteral("Request number %1").arg(i));
    }
    auto* strip = find<TabStrip>("tabStrip");
    ASSERT_TRUE(QTest::qWaitFor([strip] { return strip->chips().size() == 30; }, 3000));
    // Without overflow every chip would be in view anyway, and the check on the last one would
    // prove nothing.
    ASSERT_TRUE(strip->isOverflowing());
    const TabChip* last = strip->chips().at(29);
    EXPECT_TRUE(last->isActive());
    // The chip's position is translated into the strip's coordinates, in which chipArea() is
    // compared.
    const QRect lastRect(last->mapTo(strip, QPoint(0, 0)), last->size());
    EXPECT_TRUE(strip->chipArea().contains(lastRect));
    EXPECT_TRUE(find<QToolButton>("tabListButton")->isVisible());
}

// With no collections and no tabs, the sidebar's empty state and the work area's sit at the same height.
TEST_F(MainScreenFinishTest, EmptyStates_AreCentredAtTheSameHeight) {
    const auto stored = seed({"Team"});
    start(stored[0].id);
    QLabel* sidebarIcon = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (sidebarIcon = findVisible<QLabel>("emptyStateIconLabel")) != nullptr; }, 3000));
    // Unites the rectangles of the parts in screen coordinates and takes the middle of the whole
    // block, so an icon and the button or text with it count as one. The empty starting rectangle
    // does not affect the union.
    const auto centreY = [this](const QList<QWidget*>& parts) {
        QRect block;
        for (const QWidget* part : parts) {
            block |= QRect(part->mapTo(screen.get(), QPoint(0, 0)), part->size());
        }
        return block.center().y();
    };
    const int sidebar = centreY({sidebarIcon, findVisible<QPushButton>("newCollectionButton")});
    const int workArea =
        centreY({findVisible<QLabel>("placeholderIconLabel"), findVisible<QLabel>("placeholderLabel")});
    // Two pixels of difference are allowed, as centres are whole numbers and the blocks may differ
    // in height.
    EXPECT_NEAR(sidebar, workArea, 2);
}

} // namespace
} // namespace vantiro
