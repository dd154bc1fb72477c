/*
 * Checks how each workspace's tab list and active index change when tabs are opened, closed,
 * retitled or given a response. Every test gets its own provider scope and reaches the notifier
 * through a subscription, so no tab state passes from one test to the next. The parameterized
 * suites start from request tabs a, b and c with a chosen active index, make one closing call and
 * compare the ids and the index that are left. The other tests cover tabs of different kinds,
 * several workspaces and out-of-range indexes. Expected ids show the kind of a tab by a prefix, as
 * in "request_a" or "folder_x", while the environments and settings tabs have fixed ids.
 */
#include "providers/provider_scope.h"
#include "providers/workspace_tabs.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace vantiro {
namespace {

const QString kWorkspace = QStringLiteral("w");

// Keeps the list order, so one comparison with the expected ids covers which tabs exist, how many
// there are and how they are ordered.
QStringList ids(const std::vector<TabData>& tabs) {
    QStringList result;
    for (const TabData& tab : tabs) {
        result << tab.id;
    }
    return result;
}

class WorkspaceTabsTest : public ::testing::Test {
protected:
    // Opens request tabs a, b, c (in that order) and makes `active` the active index.
    void openThree(int active) {
        for (const char* id : {"a", "b", "c"}) {
            tabs->openRequestTab(kWorkspace, QString::fromUtf8(id), QString::fromUtf8(id).toUpper());
        }
        // Has to follow the loop, because opening a tab also makes it active. The index may lie
        // past the end: one close case passes 9 on purpose.
        tabs->setActiveTab(kWorkspace, active);
    }

    // Declared before the subscription made from it; members are destroyed in reverse order, so
    // the subscription goes first and the scope after it.
    ProviderScope scope;
    Subscription<WorkspaceTabs> tabs = scope.watch(workspaceTabsProvider);
};

// One closing of a single tab, starting from a, b, c. Both indexes count from 0 and refer to the
// list before the close, while activeAfter refers to the list after it.
struct CloseCase {
    // Used as the last part of the test's name, so it must be unique within the suite and hold
    // only letters, digits and underscores.
    const char* name;
    int active;
    int close;
    // Request ids without the "request_" prefix, which the test body adds before comparing.
    std::vector<const char*> remaining;
    int activeAfter;
};

// Takes the parameter through WithParamInterface because WorkspaceTabsTest already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class CloseTabTest : public WorkspaceTabsTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTabTest, LeavesTheExpectedTabsAndActiveIndex) {
    const CloseCase& param = GetParam();
    openThree(param.active);
    tabs->closeTab(kWorkspace, param.close);
    QStringList expected;
    for (const char* id : param.remaining) {
        expected << QStringLiteral("request_") + QString::fromUtf8(id);
    }
    EXPECT_EQ(ids(tabs->tabsFor(kWorkspace)), expected);
    EXPECT_EQ(tabs->activeTabIndexFor(kWorkspace), param.activeAfter);
}

// Closing a tab before the active one moves the index down with its tab: with 2 active, closing 0
// leaves c active at 1. Closing the active tab keeps the index while a tab remains there, so
// closing 1 of three makes c active at 1, and otherwise uses the last tab, so closing 2 gives 1.
// An active index of 9 also ends at the last tab, and a close index of -1 or 5 changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseTabTest,
    ::testing::Values(CloseCase{"ActiveLastClosed_PreviousBecomesActive", 2, 2, {"a", "b"}, 1},
                      CloseCase{"FirstClosedWhileLastActive_SameTabStaysActive", 2, 0, {"b", "c"}, 1},
                      CloseCase{"MiddleActiveClosed_RightNeighbourBecomesActive", 1, 1, {"a", "c"}, 1},
                      CloseCase{"TabAfterActiveClosed_ActiveUnchanged", 0, 2, {"a", "b"}, 0},
                      CloseCase{"IndexPastTheEnd_NothingChanges", 2, 5, {"a", "b", "c"}, 2},
                      CloseCase{"NegativeIndex_NothingChanges", 1, -1, {"a", "b", "c"}, 1},
                      CloseCase{"ActiveIndexOutOfRange_LastBecomesActive", 9, 0, {"b", "c"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct CloseRequestsCase {
    const char* name;
    int active;
    // Request ids, not tab ids. An id without an open tab, such as z, is allowed and has no
    // effect.
    std::set<QString> deleted;
    std::vector<const char*> remaining;
    int activeAfter;
};

class CloseRequestTabsTest : public WorkspaceTabsTest, public ::testing::WithParamInterface<CloseRequestsCase> {};

// Deleting requests closes their tabs at once, with the same rule for the active tab as closing them one by one.
TEST_P(CloseRequestTabsTest, LeavesTheOtherTabsAndTheExpectedActiveIndex) {
    const CloseRequestsCase& param = GetParam();
    openThree(param.active);
    // Puts a tab for the same request a into a second workspace. Opening it there must not disturb
    // the active index just set for the first workspace.
    tabs->openRequestTab(QStringLiteral("other"), QStringLiteral("a"), QStringLiteral("A"));
    tabs->closeRequestTabs(param.deleted);
    QStringList expected;
    for (const char* id : param.remaining) {
        expected << QStringLiteral("request_") + QString::fromUtf8(id);
    }
    EXPECT_EQ(ids(tabs->tabsFor(kWorkspace)), expected);
    EXPECT_EQ(tabs->activeTabIndexFor(kWorkspace), param.activeAfter);
    // The call names no workspace, so the second one loses its tab exactly when a is in the set:
    // deleting a and b leaves 0 tabs there, deleting only b leaves 1.
    EXPECT_EQ(tabs->tabsFor(QStringLiteral("other")).size(), param.deleted.count(QStringLiteral("a")) ? 0u : 1u)
        << "a request's tab closes in every workspace";
}

// The index drops by the number of tabs removed before the active one: with 2 active, deleting a
// and b gives 0, which is still c. With 1 active, deleting b and c leaves nothing at or after the
// active place, so the index falls back to a at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseRequestTabsTest,
    ::testing::Values(
        CloseRequestsCase{"ActiveDeleted_RightNeighbourBecomesActive", 1, {QStringLiteral("b")}, {"a", "c"}, 1},
        CloseRequestsCase{"TwoBeforeActiveDeleted_SameTabStaysActive",
                          2,
                          {QStringLiteral("a"), QStringLiteral("b")},
                          {"c"},
                          0},
        CloseRequestsCase{"ActiveAndAfterItDeleted_PreviousBecomesActive",
                          1,
                          {QStringLiteral("b"), QStringLiteral("c")},
                          {"a"},
                          0},
        CloseRequestsCase{"AllDeleted_EmptyWithIndexZero",
                          2,
                          {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                          {},
                          0},
        CloseRequestsCase{"UnknownIdDeleted_NothingChanges", 1, {QStringLiteral("z")}, {"a", "b", "c"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The request's id is the same text as the environments tab's own id, and the second deleted id
// equals the settings tab's id. Only the request tab may go, so a match on the bare tab id would
// close the wrong tabs.
TEST_F(WorkspaceTabsTest, CloseRequestTabs_LeavesTheEnvironmentsAndSettingsTabs) {
    tabs->openEnvironmentsTab(kWorkspace, QStringLiteral("Environments"));
    tabs->openRequestTab(kWorkspace, QStringLiteral("environments"), QStringLiteral("R"));
    tabs->openSettingsTab(kWorkspace, QStringLiteral("Settings"));
    tabs->closeRequestTabs({QStringLiteral("environments"), QStringLiteral("settings")});
    EXPECT_EQ(ids(tabs->tabsFor(kWorkspace)), (QStringList{QStringLiteral("environments"), QStringLiteral("settings")}));
    // The settings tab was opened last and was active at 2; the request tab removed at 1 sat
    // before it, so the same tab is now at 1.
    EXPECT_EQ(tabs->activeTabIndexFor(kWorkspace), 1);
}

// Index 0 is also the value for an empty list, so the index alone doesn't tell whether a tab is
// active. activeTabFor does, by returning nullopt.
TEST_F(WorkspaceTabsTest, CloseOnlyTab_EmptyListWithActiveIndexZero) {
    tabs->openSettingsTab(kWorkspace, QStringLiteral("Settings"));
    tabs->closeTab(kWorkspace, 0);
    EXPECT_TRUE(tabs->tabsFor(kWorkspace).empty());
    EXPECT_EQ(tabs->activeTabIndexFor(kWorkspace), 0);
    EXPECT_EQ(tabs->activeTabFor(kWorkspace), std::nullopt);
}

TEST_F(WorkspaceTabsTest, OpenSameRequestTwice_OneTabKeepingItsFirstTitle) {
    tabs->openRequestTab(kWorkspace, QStringLiteral("r1"), QStringLiteral("Old name"));
    tabs->openSettingsTab(kWorkspace, QStringLiteral("Settings"));
    // The tab is found again by its request id, so the settings tab loses the focus to it and the
    // new title is dropped.
    tabs->openRequestTab(kWorkspace, QStringLiteral("r1"), QStringLiteral("New name"));
    ASSERT_EQ(tabs->tabsFor(kWorkspace).size(), 2u);
    const auto active = tabs->activeTabFor(kWorkspace);
    // The checks below dereference the optional, so the test has to stop here if it is empty.
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(active->id, QStringLiteral("request_r1"));
    EXPECT_EQ(active->title, QStringLiteral("Old name"));
    EXPECT_EQ(active->requestId, QStringLiteral("r1"));
}

TEST_F(WorkspaceTabsTest, EnvironmentsTabPerWorkspace_OneEachAndReopeningFocusesIt) {
    tabs->openEnvironmentsTab(QStringLiteral("A"), QStringLiteral("Environments"));
    // A different title from the one in A, so that a tab shared between the workspaces would show
    // up in the title check.
    tabs->openEnvironmentsTab(QStringLiteral("B"), QStringLiteral("Entornos"));
    tabs->openRequestTab(QStringLiteral("A"), QStringLiteral("r"), QStringLiteral("R"));
    // The request tab at 1 is active at this point; reopening moves the index back to 0 and adds
    // nothing to the list.
    tabs->openEnvironmentsTab(QStringLiteral("A"), QStringLiteral("Environments"));
    EXPECT_EQ(ids(tabs->tabsFor(QStringLiteral("A"))),
              (QStringList{QStringLiteral("environments"), QStringLiteral("request_r")}));
    EXPECT_EQ(tabs->activeTabIndexFor(QStringLiteral("A")), 0);
    // front() on an empty vector is undefined, so a wrong size must end the test before the next
    // lines.
    ASSERT_EQ(tabs->tabsFor(QStringLiteral("B")).size(), 1u);
    EXPECT_EQ(tabs->tabsFor(QStringLiteral("B")).front().title, QStringLiteral("Entornos"));
    EXPECT_EQ(tabs->tabsFor(QStringLiteral("B")).front().type, TabType::Environments);
}

TEST_F(WorkspaceTabsTest, SetActiveTabOutOfRange_NoActiveTabButTheListStays) {
    openThree(0);
    tabs->setActiveTab(kWorkspace, 9);
    EXPECT_EQ(tabs->activeTabFor(kWorkspace), std::nullopt);
    EXPECT_EQ(tabs->tabsFor(kWorkspace).size(), 3u);
    // The index is stored as given and not brought into range, so a caller must check it against
    // the list size before indexing with it.
    EXPECT_EQ(tabs->activeTabIndexFor(kWorkspace), 9);
}

// Asking about a workspace in which nothing was opened is valid and gives the same answers as one
// whose tabs are all closed.
TEST_F(WorkspaceTabsTest, UnknownWorkspace_HasNoTabsAndIndexZero) {
    EXPECT_TRUE(tabs->tabsFor(QStringLiteral("none")).empty());
    EXPECT_EQ(tabs->activeTabIndexFor(QStringLiteral("none")), 0);
    EXPECT_EQ(tabs->activeTabFor(QStringLiteral("none")), std::nullopt);
}

TEST_F(WorkspaceTabsTest, UpdateTabResponse_StoresItInThatTabOnly) {
    openThree(0);
    HttpResponse response;
    response.statusCode = 201;
    // Points to a const response, so the tab and the test can hold the same object and neither can
    // change it through this pointer.
    const auto shared = std::make_shared<const HttpResponse>(response);
    tabs->updateTabResponse(kWorkspace, QStringLiteral("request_b"), shared);
    // A copy of the list taken after the update; its tabs still point to the shared response,
    // which is why the pointer comparison below can hold.
    const auto all = tabs->tabsFor(kWorkspace);
    EXPECT_EQ(all[0].response, nullptr);
    ASSERT_NE(all[1].response, nullptr);
    EXPECT_EQ(all[1].response.get(), shared.get()) << "kept, not copied";
    EXPECT_EQ(all[1].response->statusCode, 201);
    // The response went to b while a was active: an answer arriving in a background tab must not
    // take the focus.
    EXPECT_EQ(tabs->activeTabIndexFor(kWorkspace), 0);
    // Equality leaves the response out, so two tabs that compare equal may hold different
    // responses. Code that must notice a new response can't rely on comparing tabs.
    EXPECT_EQ(all[1], all[1].withResponse(nullptr)) << "the response is not part of a tab's identity";
}

TEST_F(WorkspaceTabsTest, UpdateTabResponseForUnknownTab_ChangesNothingButNotifies) {
    openThree(1);
    const auto before = tabs->state();
    int notifications = 0;
    // A second subscription to the same provider, kept in a variable so that it lives through the
    // update. The counter is declared earlier and so outlives the callback that refers to it.
    auto watcher = scope.watch(workspaceTabsProvider, [&] { ++notifications; });
    tabs->updateTabResponse(kWorkspace, QStringLiteral("request_zzz"), std::make_shared<const HttpResponse>());
    // One update gives one notification, even though no tab has the id and the state stays equal.
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(tabs->state(), before);
}

TEST_F(WorkspaceTabsTest, ChangeInOneWorkspace_LeavesOthersUntouched) {
    tabs->openRequestTab(QStringLiteral("A"), QStringLiteral("r"), QStringLiteral("R"));
    tabs->openSettingsTab(QStringLiteral("B"), QStringLiteral("Settings"));
    tabs->closeTab(QStringLiteral("A"), 0);
    EXPECT_EQ(tabs->tabsFor(QStringLiteral("B")).size(), 1u);
}

// A folder's and a collection's settings each get one tab, apart from a request tab whose id is the same text; the
// tabs follow a rename and close when their folder or collection is deleted, the active tab staying active.
TEST_F(WorkspaceTabsTest, ScopeSettingsTabs_OnePerFolderOrCollectionRetitledAndClosedById) {
    tabs->openRequestTab(kWorkspace, QStringLiteral("x"), QStringLiteral("Request"));
    tabs->openFolderSettingsTab(kWorkspace, QStringLiteral("x"), QStringLiteral("Payments"));
    tabs->openCollectionSettingsTab(kWorkspace, QStringLiteral("c"), QStringLiteral("Shop"));
    // Adds no second tab for folder x; it only moves the active index from the collection's tab at
    // 2 back to 1.
    tabs->openFolderSettingsTab(kWorkspace, QStringLiteral("x"), QStringLiteral("Ignored"));
    EXPECT_EQ(ids(tabs->tabsFor(kWorkspace)),
              (QStringList{QStringLiteral("request_x"), QStringLiteral("folder_x"), QStringLiteral("collection_c")}));
    EXPECT_EQ(tabs->activeTabIndexFor(kWorkspace), 1);
    const TabData folder = tabs->tabsFor(kWorkspace)[1];
    EXPECT_EQ(folder.type, TabType::FolderSettings);
    // A folder's or collection's id is kept in scopeId and requestId stays empty, so the tab can't
    // be mistaken for that of request x.
    EXPECT_EQ(folder.scopeId, std::optional<QString>(QStringLiteral("x")));
    EXPECT_EQ(folder.requestId, std::nullopt);
    EXPECT_EQ(tabs->tabsFor(kWorkspace)[2].type, TabType::CollectionSettings);

    tabs->retitleScopeTabs(QStringLiteral("x"), QStringLiteral("Billing"));
    EXPECT_EQ(tabs->tabsFor(kWorkspace)[1].title, QStringLiteral("Billing"));
    // The request tab with the same id text is not the folder's.
    EXPECT_EQ(tabs->tabsFor(kWorkspace)[0].title, QStringLiteral("Request"));

    // Makes the collection's tab active, so closing the folder's tab at 1 has to move the index
    // from 2 to 1 for the same tab to stay active.
    tabs->setActiveTab(kWorkspace, 2);
    tabs->closeScopeTabs({QStringLiteral("x")});
    EXPECT_EQ(ids(tabs->tabsFor(kWorkspace)), (QStringList{QStringLiteral("request_x"), QStringLiteral("collection_c")}));
    EXPECT_EQ(tabs->activeTabIndexFor(kWorkspace), 1);
    // c is the collection's id here, not a request's, so closing by request id must leave both
    // tabs.
    tabs->closeRequestTabs({QStringLiteral("c")});
    EXPECT_EQ(tabs->tabsFor(kWorkspace).size(), 2u);
}

// A folder's runner is a tab of its own beside the folder's settings; it follows the folder's rename and closes with
// the folder.
TEST_F(WorkspaceTabsTest, RunnerTabs_OnePerFolderOrCollectionBesideTheirSettings) {
    // Settings and runner carry the same folder id and differ in the tab id's prefix, "folder_"
    // against "run_", so neither open call finds the other's tab.
    tabs->openFolderSettingsTab(kWorkspace, QStringLiteral("f"), QStringLiteral("Payments"));
    tabs->openFolderRunnerTab(kWorkspace, QStringLiteral("f"), QStringLiteral("Payments"));
    tabs->openCollectionRunnerTab(kWorkspace, QStringLiteral("c"), QStringLiteral("Shop"));
    // Focuses the runner already open for f, moving the active index from 2 to 1.
    tabs->openFolderRunnerTab(kWorkspace, QStringLiteral("f"), QStringLiteral("Ignored"));
    EXPECT_EQ(ids(tabs->tabsFor(kWorkspace)),
              (QStringList{QStringLiteral("folder_f"), QStringLiteral("run_f"), QStringLiteral("run_c")}));
    EXPECT_EQ(tabs->activeTabIndexFor(kWorkspace), 1);
    // Folder and collection runners share the "run_" prefix, so the type is what tells them apart.
    EXPECT_EQ(tabs->tabsFor(kWorkspace)[1].type, TabType::FolderRunner);
    EXPECT_EQ(tabs->tabsFor(kWorkspace)[2].type, TabType::CollectionRunner);
    EXPECT_EQ(tabs->tabsFor(kWorkspace)[2].scopeId, std::optional<QString>(QStringLiteral("c")));

    tabs->retitleScopeTabs(QStringLiteral("f"), QStringLiteral("Billing"));
    EXPECT_EQ(tabs->tabsFor(kWorkspace)[1].title, QStringLiteral("Billing"));
    // One id closes both of the folder's tabs, settings and runner, and leaves the collection's
    // runner.
    tabs->closeScopeTabs({QStringLiteral("f")});
    EXPECT_EQ(ids(tabs->tabsFor(kWorkspace)), (QStringList{QStringLiteral("run_c")}));
}

} // namespace
} // namespace vantiro
