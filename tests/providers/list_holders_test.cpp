/*
 * Tests the holders that keep lists of workspaces, collections, requests and versions, and the
 * holder of the active workspace id, on a real database in a temporary directory. A list loads
 * when the event loop runs; a successful operation on it changes the database at once and asks for
 * a reload that follows later. Tests therefore call settle() before they read a list, and check
 * without it where the time in between matters. Data put in through the repositories goes past the
 * holders, so it has to be saved before the first load.
 */
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/request_repository.h"
#include "domain/repositories/workspace_repository.h"
#include "holder_test_support.h"
#include "providers/active_workspace_id.h"
#include "providers/collection_list.h"
#include "providers/request_list.h"
#include "providers/version_list.h"
#include "providers/workspace_list.h"

#include <stdexcept>

namespace vantiro {
namespace {

using test_support::settle;

class ListHoldersTest : public test_support::HolderTest {
protected:
    // Saves through the repository and not through a list holder, so no holder is told to reload.
    // Returns the workspace because tests need its generated id.
    Workspace storedWorkspace(const char* name) {
        Workspace workspace = Workspace::create(name);
        context().workspaceRepository().save(workspace);
        return workspace;
    }
};

TEST_F(ListHoldersTest, ContextNotInitialized_LoadEndsInTheStateError) {
    // Undoes the initialization done in SetUp, before the holder is built and loaded.
    AppContext::resetForTesting();
    auto workspaces = scope.watch(workspaceListProvider);
    settle();
    // Watching does not throw. The exception from the load is caught and becomes the error state,
    // with its message as the text.
    ASSERT_TRUE(workspaces->state().hasError());
    EXPECT_EQ(workspaces->state().errorText(),
              QStringLiteral("AppContext not initialized. Call AppContext.initialize() first."));
}

TEST_F(ListHoldersTest, CreateWorkspace_ReturnsBeforeTheReloadWhichThenShowsIt) {
    storedWorkspace("Old");
    auto workspaces = scope.watch(workspaceListProvider);
    settle();

    const Workspace created = workspaces->createWorkspace(QStringLiteral("  New  "));
    // The name is trimmed before it is stored: "  New  " becomes "New".
    EXPECT_EQ(created.name, "New");
    ASSERT_TRUE(workspaces->state().isRefreshing()) << "the reload runs after the operation has returned";
    // The new workspace is already saved, but the list still shows only "Old" until the reload has
    // run.
    EXPECT_EQ(workspaces->state().shownValue()->size(), 1u);

    settle();
    const auto& list = *workspaces->state().shownValue();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front().id, created.id) << "newest first";
}

TEST_F(ListHoldersTest, CreateWorkspaceWithEmptyName_ThrowsAndLeavesTheListAsItWas) {
    auto workspaces = scope.watch(workspaceListProvider);
    settle();
    try {
        // Three spaces trim to nothing, so a blank name is rejected just like an empty one.
        workspaces->createWorkspace(QStringLiteral("   "));
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Workspace name cannot be empty");
    }
    EXPECT_TRUE(workspaces->state().hasData()) << "no reload after a failed operation";
    settle();
    EXPECT_TRUE(workspaces->state().shownValue()->empty());
}

TEST_F(ListHoldersTest, RenameUnknownWorkspace_DoesNothingAndDoesNotReload) {
    auto workspaces = scope.watch(workspaceListProvider);
    settle();
    int notifications = 0;
    // A second watch of the same holder, added after the first load so that its notification is
    // not counted.
    auto counter = scope.watch(workspaceListProvider, [&notifications] { ++notifications; });
    workspaces->renameWorkspace(QStringLiteral("missing"), QStringLiteral("Name"));
    settle();
    // An unknown id is ignored without an exception, and as nothing changed, no watcher is
    // notified.
    EXPECT_EQ(notifications, 0);
}

TEST_F(ListHoldersTest, RenameAndDeleteWorkspace_ReloadWithTheChange) {
    const Workspace kept = storedWorkspace("Kept");
    const Workspace gone = storedWorkspace("Gone");
    auto workspaces = scope.watch(workspaceListProvider);
    settle();

    // Both operations run before any reload. The deletion must not depend on the list having
    // caught up with the rename.
    workspaces->renameWorkspace(QString::fromStdString(kept.id), QStringLiteral("Renamed"));
    workspaces->deleteWorkspace(QString::fromStdString(gone.id));
    settle();
    const auto& list = *workspaces->state().shownValue();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().name, "Renamed");
}

TEST_F(ListHoldersTest, DeleteCollection_ItsListReloadsWhileTheRequestListKeepsItsLastList) {
    const Workspace workspace = storedWorkspace("W");
    const QString workspaceId = QString::fromStdString(workspace.id);
    auto collections = scope.watch(collectionListProvider(workspaceId));
    settle();
    const Collection collection = collections->createCollection(QStringLiteral("Users"), workspaceId);
    const QString collectionId = QString::fromStdString(collection.id);
    // Saved before the request list is first watched, so that its first load already finds it.
    context().requestRepository().save(HttpRequest::create(collection.id, "List users"));
    auto requests = scope.watch(requestListProvider(collectionId));
    settle();
    ASSERT_EQ(collections->state().shownValue()->size(), 1u);
    ASSERT_EQ(requests->state().shownValue()->size(), 1u);

    // Only the collection list is told to reload. The request list keeps what it loaded last, even
    // though its collection is gone, until something invalidates it.
    collections->deleteCollection(collectionId);
    settle();
    EXPECT_TRUE(collections->state().shownValue()->empty());
    ASSERT_TRUE(requests->state().hasData());
    EXPECT_EQ(requests->state().shownValue()->size(), 1u) << "not invalidated by the collection's deletion";
}

TEST_F(ListHoldersTest, SameWorkspace_SharesOneCollectionListAndOneLoad) {
    const QString workspaceId = QString::fromStdString(storedWorkspace("W").id);
    int firstNotifications = 0;
    auto first = scope.watch(collectionListProvider(workspaceId), [&] { ++firstNotifications; });
    auto second = scope.watch(collectionListProvider(workspaceId));
    settle();
    EXPECT_EQ(first.get(), second.get());
    // Both watches happen before any event is processed. The initial loading state is not
    // notified, so a single load gives exactly one call.
    EXPECT_EQ(firstNotifications, 1) << "one load published once";
}

TEST_F(ListHoldersTest, DeleteRequest_ReloadsWithoutIt) {
    // The collection is never saved. Its id is enough, because the request list loads by that id.
    const Collection collection = Collection::create("w", "C");
    const HttpRequest request = HttpRequest::create(collection.id, "R");
    context().requestRepository().save(request);
    auto requests = scope.watch(requestListProvider(QString::fromStdString(collection.id)));
    settle();
    ASSERT_EQ(requests->state().shownValue()->size(), 1u);
    requests->deleteRequest(QString::fromStdString(request.id));
    settle();
    EXPECT_TRUE(requests->state().shownValue()->empty());
}

// An id that matches nothing is not an error; the result is data with no entries.
TEST_F(ListHoldersTest, UnknownIdentifier_LoadsAnEmptyList) {
    auto versions = scope.watch(versionListProvider(QStringLiteral("no-such-request")));
    auto collections = scope.watch(collectionListProvider(QStringLiteral("no-such-workspace")));
    settle();
    ASSERT_TRUE(versions->state().hasData());
    EXPECT_TRUE(versions->state().shownValue()->empty());
    EXPECT_TRUE(collections->state().shownValue()->empty());
}

TEST_F(ListHoldersTest, SelectWorkspace_NotifiesBeforeTheChoiceIsStored) {
    // This is static state shared by the whole process, so it has to be set before the holder is
    // built and cleared again at the end.
    ActiveWorkspaceId::setInitialWorkspaceId(QStringLiteral("initial"));
    std::optional<QString> storedWhenNotified;
    Subscription<ActiveWorkspaceId> active;
    active = scope.watch(activeWorkspaceIdProvider,
                         [&] { storedWhenNotified = preferences.getString(QStringLiteral("last_workspace_id")); });
    EXPECT_EQ(active->state(), QStringLiteral("initial"));

    active->select(QStringLiteral("chosen"));
    // The watcher ran before the id was written, so it found no stored id.
    EXPECT_EQ(storedWhenNotified, std::nullopt);
    EXPECT_EQ(active->state(), QStringLiteral("chosen"));
    EXPECT_EQ(preferences.getString(QStringLiteral("last_workspace_id")), QStringLiteral("chosen"));

    active.reset();
    // "chosen" is in the preferences by now, yet the new holder starts with "initial": it does not
    // read the stored id itself.
    EXPECT_EQ(scope.watch(activeWorkspaceIdProvider)->state(), QStringLiteral("initial"))
        << "a rebuilt holder starts again from the start-up choice";
    // Keeps the start-up choice from reaching tests that run later in the same process.
    ActiveWorkspaceId::setInitialWorkspaceId(std::nullopt);
}

} // namespace
} // namespace vantiro
