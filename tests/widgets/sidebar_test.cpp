/*
 * Runs the real Sidebar widget over an AppContext whose files sit in a temporary directory, and
 * plays a user's clicks, keys, menus and dialogs against it. Tests store their data through the
 * repositories, call show() and then wait for rows, since loading finishes some time after the
 * sidebar appears or a change is made. Outcomes are checked in the model, the tree view, the
 * signals and the stored data. Sidebar, tabs and versions share one ProviderScope; data written
 * straight to a repository while the sidebar is up needs scope.invalidate before the widgets see
 * it.
 */
#include "widgets/sidebar.h"
#include "widgets/sidebar_menu.h"

#include "core/di/app_context.h"
#include "core/preferences/in_memory_preferences.h"
#include "data/database/database_manager.h"
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/folder_repository.h"
#include "domain/repositories/request_repository.h"
#include "domain/repositories/workspace_repository.h"
#include "providers/provider_scope.h"
#include "providers/sidebar_reveal.h"
#include "providers/version_list.h"
#include "providers/workspace_outline.h"
#include "providers/workspace_tabs.h"
#include "widgets/confirm_dialog.h"
#include "widgets/curl_command_dialog.h"
#include "widgets/name_dialog.h"
#include "widgets/quick_open_popup.h"
#include "widgets/request_path_bar.h"
#include "widgets/sidebar_delegate.h"
#include "widgets/sidebar_model.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace vantiro {
namespace {

// Gives each test its own storage, preferences and scope. The sidebar itself is not built in SetUp
// but by show(), so that a test can store its data first.
class SidebarTest : public testing::Test {
protected:
    void SetUp() override {
        // AppContext is one instance for the whole process, so whatever an earlier test left is
        // dropped before it is initialized on this test's own directory.
        AppContext::resetForTesting();
        AppContext::initialize(std::filesystem::path(dir.path().toStdString()) / "support");
        workspace = Workspace::create("Work");
        // Saved before any collection, because collections are created with the id of this
        // workspace.
        AppContext::instance().workspaceRepository().save(workspace);
        // Must come before the first Sidebar, which is to find these in-memory preferences through
        // the scope. They outlive a single sidebar, and the restart test builds on that.
        scope.provide<Preferences>(preferences);
    }

    void TearDown() override {
        // The order matters: the widgets go first, while the scope and the repositories they use
        // are still there.
        sidebar.reset();
        // deleteLater just queues an object, and no event loop runs between tests. This delivers
        // the queued deletions now, before the context they may still use is reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppContext::resetForTesting();
    }

    // Writes to storage without telling a provider, so call it before show().
    Collection addCollection(const std::string& name) {
        Collection collection = Collection::create(workspace.id, name);
        AppContext::instance().collectionRepository().save(collection);
        return collection;
    }

    // The sort order decides the place in the collection. Requests that should appear in a given
    // order need different values, as in 0 and 1.
    HttpRequest addRequest(const Collection& collection, const std::string& name, int sortOrder = 0) {
        HttpRequest request = HttpRequest::create(collection.id, name);
        request.sortOrder = sortOrder;
        AppContext::instance().requestRepository().save(request);
        return request;
    }

    // Can be called again after sidebar.reset() to imitate a restart over the same data. The fixed
    // size of 300 by 600 limits how many rows fit on screen, which the test with the large
    // collection depends on. A failed ASSERT here leaves just this helper; the test itself goes
    // on.
    void show() {
        sidebar = std::make_unique<Sidebar>(scope);
        sidebar->resize(300, 600);
        sidebar->setWorkspaceId(QString::fromStdString(workspace.id));
        sidebar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sidebar.get()));
    }

    // This pointer and the one from tree() belong to the current sidebar and dangle once it is
    // reset, so ask again and do not keep them across a restart.
    SidebarModel* model() const { return sidebar->model(); }
    QTreeView* tree() const { return sidebar->treeView(); }

    // Waits for the tree to be visible too, since the row count alone does not mean that there is
    // something on screen to click.
    void waitForCollections(int count) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return model()->rowCount() == count && tree()->isVisible(); }, 3000));
    }

    QModelIndex collectionIndex(const Collection& collection) const {
        return model()->collectionIndex(QString::fromStdString(collection.id));
    }

    // Clicks 40 pixels in from the row's left edge at half its height. The row must be on screen
    // with its parents open, because a hidden row has no visual rectangle to aim at.
    void clickRow(const QModelIndex& index) {
        const QRect row = tree()->visualRect(index);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 40, row.center().y()));
    }

    // Clicks the collection and waits for its direct rows. The click toggles, so the collection
    // must be closed beforehand. expectedRows counts folders and the "no requests" line too: an
    // empty collection needs 1, and one with a folder and a request needs 2 whatever the folder
    // holds.
    void expand(const Collection& collection, int expectedRows) {
        clickRow(collectionIndex(collection));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return model()->rowCount(collectionIndex(collection)) == expectedRows; }, 3000));
    }

    // Looks through all children with that object name and not just the first, because a closed
    // dialog or menu can still exist hidden beside the one now open.
    template <typename T> T* visible(const char* name) const {
        for (T* candidate : sidebar->findChildren<T*>(QString::fromUtf8(name))) {
            if (candidate->isVisible()) {
                return candidate;
            }
        }
        return nullptr;
    }

    // Polls for up to 3 seconds and hands back what the last poll found, or nullptr. Callers have
    // to check for nullptr before using the result.
    template <typename T> T* waitForVisible(const char* name) const {
        T* found = nullptr;
        const bool appeared = QTest::qWaitFor([&] { return (found = visible<T>(name)) != nullptr; }, 3000);
        return appeared ? found : nullptr;
    }

    // Opens the row's hover menu through its button and picks the entry with `value`.
    void chooseInRowMenu(const QModelIndex& index, const char* menuName, const QString& value) {
        // The delegate derives the button's place from the row's rectangle, so the click hits what
        // is drawn even if the row layout changes.
        const QRect row = tree()->visualRect(index);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, SidebarDelegate::menuButtonRect(row).center());
        auto* menu = waitForVisible<QMenu>(menuName);
        ASSERT_NE(menu, nullptr);
        // Entries are told apart by their data value, such as "delete", and not by the label, so a
        // changed text does not break the tests.
        for (QAction* action : menu->actions()) {
            if (action->data().toString() == value) {
                // trigger() runs the action's handler before it returns. The menu is then closed
                // by hand, since triggering from code does not close it the way a click would.
                action->trigger();
                menu->close();
                return;
            }
        }
        // Records the failure without stopping, so the caller's next wait for a dialog will
        // usually fail as well; this message names the cause.
        ADD_FAILURE() << "no entry " << value.toStdString();
    }

    // The repository makes the folder and its id. Without a parent it lies directly in the
    // collection; pass the id of another folder to nest it.
    Folder addFolder(const Collection& collection, const std::string& name, std::optional<std::string> parent = {}) {
        return AppContext::instance().folderRepository().create(collection.id, parent, name);
    }

    // The folder is set before saving, so the request never exists at the collection root.
    HttpRequest addRequestIn(const Collection& collection, const Folder& folder, const std::string& name) {
        HttpRequest request = HttpRequest::create(collection.id, name);
        request.folderId = folder.id;
        AppContext::instance().requestRepository().save(request);
        return request;
    }

    static QString q(const std::string& text) { return QString::fromStdString(text); }

    // Takes a function and not an index: an index fetched before the load is invalid and stays so,
    // therefore the lookup is repeated on each poll.
    bool waitForRow(const std::function<QModelIndex()>& find) {
        return QTest::qWaitFor([&] { return find().isValid(); }, 3000);
    }

    // The click is delivered before this returns, so a test can read the repository on the next
    // line. Rows in the model may follow later and have to be waited for.
    void confirm(QWidget* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    }

    // Lists the requests lying directly in the collection. Folders, what they hold and the "no
    // requests" line are left out.
    QStringList requestNames(const Collection& collection) const {
        QStringList names;
        const QModelIndex parent = collectionIndex(collection);
        for (int i = 0; i < model()->rowCount(parent); ++i) {
            const QModelIndex child = model()->index(i, 0, parent);
            if (child.data(SidebarModel::KindRole).toInt() == static_cast<int>(SidebarModel::RowKind::Request)) {
                names << child.data().toString();
            }
        }
        return names;
    }

    // Members are destroyed from the bottom up, so the sidebar would go before the scope, the
    // scope before the preferences it hands out, and the directory last. Keep this order when
    // adding members.
    QTemporaryDir dir;
    InMemoryPreferences preferences;
    ProviderScope scope;
    Workspace workspace;
    std::unique_ptr<Sidebar> sidebar;
};

TEST_F(SidebarTest, EmptyWorkspace_ShowsTheEmptyStateWhoseButtonAsksForACollection) {
    show();
    auto* button = waitForVisible<QPushButton>("newCollectionButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(visible<QLabel>("emptyStateLabel")->text(), QStringLiteral("No collections yet"));
    // The sidebar does not create a collection itself here; it emits a signal and leaves the rest
    // to its owner.
    QSignalSpy asked(sidebar.get(), &Sidebar::createCollectionRequested);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);
}

TEST_F(SidebarTest, FailedLoad_ShowsError) {
    // Takes away the context that SetUp made, so the sidebar has no storage to read from and its
    // load fails.
    AppContext::resetForTesting();
    show();
    auto* label = waitForVisible<QLabel>("sidebarErrorLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Error"));
}

TEST_F(SidebarTest, ClickingACollectionTwice_CollapsesItAndReportsEachClick) {
    const Collection collection = addCollection("Users");
    addRequest(collection, "List");
    addRequest(collection, "Create", 1);
    show();
    waitForCollections(1);
    // Attached before expand(), whose click is the first of the two counted below.
    QSignalSpy selected(sidebar.get(), &Sidebar::collectionSelected);

    expand(collection, 2);
    EXPECT_TRUE(tree()->isExpanded(collectionIndex(collection)));
    // Create has sort order 1 and comes second, although by name it would be first.
    EXPECT_EQ(requestNames(collection), (QStringList{QStringLiteral("List"), QStringLiteral("Create")}));

    clickRow(collectionIndex(collection));
    // The sidebar's own record and the view's state are kept apart, so both are checked after the
    // click.
    EXPECT_FALSE(sidebar->isExpanded(QString::fromStdString(collection.id)));
    EXPECT_FALSE(tree()->isExpanded(collectionIndex(collection)));
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.at(1).at(0).toString(), QString::fromStdString(collection.id));
}

TEST_F(SidebarTest, EmptyCollection_ShowsTheNoRequestsLine) {
    const Collection collection = addCollection("Empty");
    show();
    waitForCollections(1);
    // The single expected row is the placeholder, since the collection has no requests.
    expand(collection, 1);
    EXPECT_EQ(model()->index(0, 0, collectionIndex(collection)).data(SidebarModel::KindRole).toInt(),
              static_cast<int>(SidebarModel::RowKind::NoRequests));
}

TEST_F(SidebarTest, TappingARequest_ReportsItsIdAndName) {
    const Collection collection = addCollection("Users");
    const HttpRequest request = addRequest(collection, "List users");
    show();
    waitForCollections(1);
    expand(collection, 1);
    // Attached after the collection was opened, so its count covers the click on the request
    // alone.
    QSignalSpy chosen(sidebar.get(), &Sidebar::requestSelected);
    clickRow(model()->requestIndex(QString::fromStdString(request.id)));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QString::fromStdString(request.id));
    EXPECT_EQ(chosen.at(0).at(1).toString(), QStringLiteral("List users"));
}

TEST_F(SidebarTest, Keyboard_OpensACollectionTapsARequestAndClosesAgain) {
    const Collection collection = addCollection("Users");
    const HttpRequest request = addRequest(collection, "List users");
    show();
    waitForCollections(1);
    // Focus is enough: a Qt item view that has no current row takes the first one when it gets the
    // focus, so Right acts on the collection.
    tree()->setFocus();
    QSignalSpy chosen(sidebar.get(), &Sidebar::requestSelected);

    QTest::keyClick(tree(), Qt::Key_Right);
    // Down needs a row to go to, and the request arrives some time after Right has opened the
    // collection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model()->rowCount(collectionIndex(collection)) == 1; }, 3000));
    EXPECT_TRUE(sidebar->isExpanded(QString::fromStdString(collection.id)));
    QTest::keyClick(tree(), Qt::Key_Down);
    QTest::keyClick(tree(), Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QString::fromStdString(request.id));

    // Left from a request goes up to its collection; Left again closes it.
    QTest::keyClick(tree(), Qt::Key_Left);
    QTest::keyClick(tree(), Qt::Key_Left);
    EXPECT_FALSE(sidebar->isExpanded(QString::fromStdString(collection.id)));
}

TEST_F(SidebarTest, BadgeIsGetWithoutVersionsAndFollowsTheFirstVersionOnceSaved) {
    const Collection collection = addCollection("Users");
    const HttpRequest request = addRequest(collection, "Create user");
    show();
    waitForCollections(1);
    expand(collection, 1);
    const QString id = QString::fromStdString(request.id);
    // Gives a pending load of the versions time to finish, so that GET is the result for "no
    // versions" and not just the value shown before loading.
    QTest::qWait(20);
    EXPECT_EQ(model()->methodFor(id), QStringLiteral("GET"));

    RequestRepository& requests = AppContext::instance().requestRepository();
    // The DELETE version is saved first but has sort order 1. The badge must show POST, so "first
    // version" goes by sort order and not by the order of saving.
    RequestVersion later =
        RequestVersion::create(request.id, HttpMethod::delete_, "https://x", std::nullopt, BodyType::none);
    later.sortOrder = 1;
    requests.saveVersion(later);
    requests.saveVersion(
        RequestVersion::create(request.id, HttpMethod::post, "https://x", std::nullopt, BodyType::none));
    // What the request editor does after saving.
    scope.invalidate(versionListProvider(id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return model()->methodFor(id) == QStringLiteral("POST"); }, 3000))
        << model()->methodFor(id).toStdString();
}

TEST_F(SidebarTest, LargeCollection_WatchesVersionsOnlyNearTheViewport) {
    const Collection collection = addCollection("Big");
    // One transaction around the 400 inserts, so that storage does not commit 400 times.
    AppContext::instance().databaseManager().transaction([&] {
        for (int i = 0; i < 400; ++i) {
            addRequest(collection, "Request " + std::to_string(i), i);
        }
    });
    show();
    waitForCollections(1);
    expand(collection, 400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->watchedVersionCount() > 0; }, 3000));
    // Of 400 requests fewer than 80 may be watched: those on screen in the 600 pixel high window
    // and some around them. The limit leaves room for other row heights but fails if the whole
    // collection is watched.
    EXPECT_LT(sidebar->watchedVersionCount(), 80);
    // Counts the live holders of the whole scope, so lists and tabs come on top of the versions
    // and the limit is a little higher.
    EXPECT_LT(scope.liveHolderCount(), 90);

    // Scrolled to the end, the rows there are watched and the ones at the top are let go.
    tree()->scrollToBottom();
    // The ids are made when the requests are stored, so they are read from rows 399 and 0, the
    // last and the first of the 400.
    const QString last = model()->index(399, 0, collectionIndex(collection)).data(SidebarModel::IdRole).toString();
    const QString first = model()->index(0, 0, collectionIndex(collection)).data(SidebarModel::IdRole).toString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scope.find(versionListProvider(last)) != nullptr; }, 3000));
    // A holder that was let go may still wait for its queued deletion; this carries it out, so
    // that the lookup below does not find a leftover.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(scope.find(versionListProvider(first)), nullptr);
}

TEST_F(SidebarTest, NewRequest_BlankKeepsTheDialogAndANameOpensItWithoutExpanding) {
    const Collection collection = addCollection("Users");
    show();
    waitForCollections(1);
    QSignalSpy chosen(sidebar.get(), &Sidebar::requestSelected);
    chooseInRowMenu(collectionIndex(collection), "collectionMenu", QStringLiteral("add_request"));
    auto* dialog = waitForVisible<NameDialog>("newRequestDialog");
    ASSERT_NE(dialog, nullptr);
    // The focus may arrive after the dialog is shown, so it is waited for. Without it the user
    // would have to click the field before typing.
    EXPECT_TRUE(QTest::qWaitFor([dialog] { return dialog->field()->hasFocus(); }, 3000));

    // Three blanks are no name: confirming must leave the dialog open and store and report
    // nothing.
    QTest::keyClicks(dialog->field(), QStringLiteral("   "));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(chosen.count(), 0);

    // setText replaces the blanks typed before. The blanks around the name are cut off, and "
    // Users " is stored and reported as "Users".
    dialog->field()->setText(QStringLiteral(" Users "));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    const auto stored = AppContext::instance().requestRepository().getByCollectionId(collection.id);
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(chosen.count(), 1);
    // The reported id must be that of the stored request, so the owner can open it at once.
    EXPECT_EQ(chosen.at(0).at(0).toString(), QString::fromStdString(stored[0].id));
    EXPECT_EQ(chosen.at(0).at(1).toString(), QStringLiteral("Users"));
    // Making a request must not open its collection; expand() below relies on it still being
    // closed.
    EXPECT_FALSE(sidebar->isExpanded(QString::fromStdString(collection.id)));

    expand(collection, 1);
    EXPECT_EQ(requestNames(collection), QStringList{QStringLiteral("Users")});
}

TEST_F(SidebarTest, DeleteRequest_AsksWithItsQuotedNameAndRemovesIt) {
    const Collection collection = addCollection("Team");
    const HttpRequest request = addRequest(collection, "Users");
    addRequest(collection, "Orders", 1);
    show();
    waitForCollections(1);
    expand(collection, 2);
    chooseInRowMenu(model()->requestIndex(QString::fromStdString(request.id)), "requestMenu", QStringLiteral("delete"));
    auto* dialog = waitForVisible<ConfirmDialog>("deleteRequestDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("messageLabel"))->text(),
              QStringLiteral("Confirm this action \"Users\"?"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    // The row goes after the list is loaded again, so the model is polled; Orders must stay.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return requestNames(collection) == QStringList{QStringLiteral("Orders")}; }, 3000));
}

// A deleted request's open tab goes with it, whether the request alone or its whole collection was deleted.
TEST_F(SidebarTest, DeleteRequestOrItsCollection_ClosesItsOpenTabOnly) {
    const Collection collection = addCollection("Team");
    const HttpRequest users = addRequest(collection, "Users");
    const HttpRequest orders = addRequest(collection, "Orders", 1);
    const Collection other = addCollection("Other");
    const HttpRequest kept = addRequest(other, "Kept");
    // Watches the same provider in the same scope as the sidebar, so tabs closed by a deletion
    // disappear from this object too.
    auto tabs = scope.watch(workspaceTabsProvider);
    const QString workspaceId = QString::fromStdString(workspace.id);
    for (const HttpRequest& r : {users, orders, kept}) {
        tabs->openRequestTab(workspaceId, QString::fromStdString(r.id), QString::fromStdString(r.name));
    }
    const auto openIds = [&] {
        QStringList ids;
        for (const TabData& tab : tabs->tabsFor(workspaceId)) {
            // A tab without a request gives an empty string and not a gap, so a stray tab of
            // another kind would show up in the comparison.
            ids << tab.requestId.value_or(QString());
        }
        return ids;
    };
    show();
    waitForCollections(2);
    expand(collection, 2);

    chooseInRowMenu(model()->requestIndex(QString::fromStdString(users.id)), "requestMenu", QStringLiteral("delete"));
    auto* dialog = waitForVisible<ConfirmDialog>("deleteRequestDialog");
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    // Not waited for: the tabs are already closed when the click on the confirm button returns.
    EXPECT_EQ(openIds(), (QStringList{QString::fromStdString(orders.id), QString::fromStdString(kept.id)}));

    chooseInRowMenu(collectionIndex(collection), "collectionMenu", QStringLiteral("delete"));
    auto* remove = waitForVisible<ConfirmDialog>("deleteCollectionDialog");
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    // The collection takes the tab of "Orders" with it, though that request was not deleted by
    // itself. "Kept" lies in another collection and stays open.
    EXPECT_EQ(openIds(), QStringList{QString::fromStdString(kept.id)});
}

TEST_F(SidebarTest, RenameRequest_KeepsEverythingButTheName) {
    const Collection collection = addCollection("Team");
    // An order of 7 stands out from a default, so a rename that rebuilt the request from its name
    // would be noticed below.
    const HttpRequest request = addRequest(collection, "Old", 7);
    show();
    waitForCollections(1);
    expand(collection, 1);
    chooseInRowMenu(model()->requestIndex(QString::fromStdString(request.id)), "requestMenu", QStringLiteral("rename"));
    auto* dialog = waitForVisible<NameDialog>("renameRequestDialog");
    ASSERT_NE(dialog, nullptr);
    // The field starts with the current name, so the user can edit it and need not type it anew.
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("Old"));
    dialog->field()->setText(QStringLiteral("New"));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requestNames(collection) == QStringList{QStringLiteral("New")}; }, 3000));
    const auto stored = AppContext::instance().requestRepository().getByCollectionId(collection.id);
    ASSERT_EQ(stored.size(), 1u);
    // The same id shows that the request was changed in place and not replaced by a new one, which
    // would lose its versions and its tab.
    EXPECT_EQ(stored[0].id, request.id);
    EXPECT_EQ(stored[0].sortOrder, 7);
}

TEST_F(SidebarTest, RenameAndDeleteCollection) {
    const Collection collection = addCollection("Old");
    // A second collection, so that one row remains after the deletion and can be told from an
    // empty sidebar.
    addCollection("Other");
    show();
    waitForCollections(2);
    chooseInRowMenu(collectionIndex(collection), "collectionMenu", QStringLiteral("rename"));
    auto* rename = waitForVisible<NameDialog>("renameCollectionDialog");
    ASSERT_NE(rename, nullptr);
    // A blank name is refused here as well, and the dialog stays open for another try.
    rename->field()->setText(QStringLiteral("  "));
    QTest::mouseClick(rename->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    EXPECT_TRUE(rename->isVisible());
    rename->field()->setText(QStringLiteral("Renamed"));
    QTest::mouseClick(rename->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    // The collection is looked up by id, so the same call finds it before and after the rename.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return collectionIndex(collection).data().toString() == QStringLiteral("Renamed"); }, 3000));

    chooseInRowMenu(collectionIndex(collection), "collectionMenu", QStringLiteral("delete"));
    auto* remove = waitForVisible<ConfirmDialog>("deleteCollectionDialog");
    ASSERT_NE(remove, nullptr);
    // The question quotes the new name, so the dialog does not work from the name read at the
    // start.
    EXPECT_EQ(remove->findChild<QLabel*>(QStringLiteral("messageLabel"))->text(),
              QStringLiteral("Confirm this action \"Renamed\"?"));
    QTest::mouseClick(remove->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model()->rowCount() == 1; }, 3000));
    EXPECT_FALSE(collectionIndex(collection).isValid());
}

TEST_F(SidebarTest, NewRequestFromCurl_StoresTheFilledRequestAndCopyAsCurlPrintsItBack) {
    const Collection collection = addCollection("C");
    show();
    waitForCollections(1);
    QSignalSpy selected(sidebar.get(), &Sidebar::requestSelected);
    chooseInRowMenu(collectionIndex(collection), "collectionMenu", QStringLiteral("add_request_from_curl"));
    auto* dialog = waitForVisible<CurlCommandDialog>("curlCommandDialog");
    ASSERT_NE(dialog, nullptr);

    // A command that cannot be read keeps the dialog open with the reason and stores nothing.
    dialog->field()->setPlainText(QStringLiteral("curl https://h -H"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->errorLabel()->text().contains(QStringLiteral("needs a value")));
    EXPECT_TRUE(AppContext::instance().requestRepository().getByCollectionId(collection.id).empty());

    // The backslash before the line break joins the two lines into one command, as in a shell. The
    // name is made of the method and the last part of the path: PATCH and /v1/users/7 give "PATCH
    // 7".
    dialog->field()->setPlainText(
        QStringLiteral("curl -X PATCH https://api.test/v1/users/7 \\\n -H 'A: 1' -d '{\"n\":1}'"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 3000));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(1).toString(), QStringLiteral("PATCH 7"));
    const std::vector<HttpRequest> stored = AppContext::instance().requestRepository().getByCollectionId(collection.id);
    ASSERT_EQ(stored.size(), 1U);
    const std::vector<RequestVersion> versions =
        AppContext::instance().requestRepository().getVersionsByRequestId(stored.front().id);
    // The command becomes a request with a single version, which holds the method and the body.
    ASSERT_EQ(versions.size(), 1U);
    EXPECT_EQ(versions.front().method, HttpMethod::patch);
    EXPECT_EQ(versions.front().body, std::optional<std::string>("{\"n\":1}"));

    expand(collection, 1);
    chooseInRowMenu(model()->requestIndex(QString::fromStdString(stored.front().id)), "requestMenu",
                    QStringLiteral("copy_curl"));
    // The copy is not the typed text but is written anew from the stored version: arguments are
    // quoted, each option after the URL has its own line, the body goes out as --data-raw, and a
    // Content-Type header for JSON stands there that the typed command did not have.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("curl -X 'PATCH' 'https://api.test/v1/users/7' \\\n  -H 'A: 1' \\\n"
                             "  -H 'Content-Type: application/json' \\\n  --data-raw '{\"n\":1}'"));
}

TEST_F(SidebarTest, FoldersNestAndTheirExpandStateSurvivesARestart) {
    const Collection collection = addCollection("Shop");
    const Folder users = addFolder(collection, "Users");
    const Folder admin = addFolder(collection, "Admin", users.id);
    const HttpRequest request = addRequestIn(collection, admin, "Delete user");
    show();
    waitForCollections(1);
    // One direct row, the folder Users; Admin and the request lie deeper and are not counted.
    expand(collection, 1);
    clickRow(model()->folderIndex(q(users.id)));
    // Admin can be clicked only after Users has opened and its row exists, so the folders are
    // opened from the top down.
    ASSERT_TRUE(waitForRow([&] { return model()->folderIndex(q(admin.id)); }));
    clickRow(model()->folderIndex(q(admin.id)));
    ASSERT_TRUE(tree()->isExpanded(model()->folderIndex(q(admin.id))));

    // A new sidebar over the same preferences, as after a restart.
    sidebar.reset();
    show();
    waitForCollections(1);
    // Nothing is clicked after the restart. The row can appear only if the stored state opens the
    // collection again and its contents are loaded for it.
    ASSERT_TRUE(waitForRow([&] { return model()->requestIndex(q(request.id)); }));
    EXPECT_TRUE(sidebar->isExpanded(q(collection.id)));
    EXPECT_TRUE(sidebar->isExpanded(q(users.id)));
    EXPECT_TRUE(tree()->isExpanded(model()->folderIndex(q(admin.id))));
    // The path runs from the collection down to the row itself, with each folder between them.
    EXPECT_EQ(model()->pathOf(model()->requestIndex(q(request.id))),
              (QStringList{QStringLiteral("Shop"), QStringLiteral("Users"), QStringLiteral("Admin"),
                           QStringLiteral("Delete user")}));
    // Other workspaces keep their own.
    EXPECT_FALSE(preferences.getString(Sidebar::expandedPreferenceKey(QStringLiteral("other"))).has_value());
}

TEST_F(SidebarTest, SelectingARequestInAClosedFolderRevealsIt) {
    const Collection collection = addCollection("Shop");
    const Folder users = addFolder(collection, "Users");
    const Folder admin = addFolder(collection, "Admin", users.id);
    const HttpRequest request = addRequestIn(collection, admin, "Delete user");
    show();
    waitForCollections(1);
    // Nothing has been opened yet, so the selection has to load the collection first and then open
    // both folders above the request.
    sidebar->setSelectedRequestId(q(request.id));
    ASSERT_TRUE(waitForRow([&] { return model()->requestIndex(q(request.id)); }));
    EXPECT_TRUE(tree()->isExpanded(model()->folderIndex(q(admin.id))));
    EXPECT_TRUE(tree()->isExpanded(model()->folderIndex(q(users.id))));
}

TEST_F(SidebarTest, NewFolderAndNewRequestInsideAFolder) {
    const Collection collection = addCollection("Shop");
    show();
    waitForCollections(1);
    chooseInRowMenu(collectionIndex(collection), "collectionMenu", QStringLiteral("add_folder"));
    auto* dialog = waitForVisible<NameDialog>("newFolderDialog");
    ASSERT_NE(dialog, nullptr);
    // Blanks around a folder's name are cut off as they are for a request: "Users" is stored.
    dialog->field()->setText(QStringLiteral("  Users "));
    confirm(dialog);
    const auto folders = AppContext::instance().folderRepository().getByCollectionId(collection.id);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].name, "Users");
    // Wait for the row, since the next step opens the menu on it and needs its place on screen.
    ASSERT_TRUE(waitForRow([&] { return model()->folderIndex(q(folders[0].id)); }));

    QSignalSpy chosen(sidebar.get(), &Sidebar::requestSelected);
    chooseInRowMenu(model()->folderIndex(q(folders[0].id)), "folderMenu", QStringLiteral("add_request"));
    auto* requestDialog = waitForVisible<NameDialog>("newRequestDialog");
    ASSERT_NE(requestDialog, nullptr);
    requestDialog->field()->setText(QStringLiteral("List"));
    confirm(requestDialog);
    const auto stored = AppContext::instance().requestRepository().getByCollectionId(collection.id);
    ASSERT_EQ(stored.size(), 1u);
    // Chosen from the folder's menu, the new request goes into that folder and not to the
    // collection root.
    EXPECT_EQ(stored[0].folderId, std::optional<std::string>(folders[0].id));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), q(stored[0].id));
}

TEST_F(SidebarTest, F2RenamesAFolderAndDeleteAsksWithTheCountThenClosesTheTabsOfWhatItHeld) {
    const Collection collection = addCollection("Shop");
    const Folder users = addFolder(collection, "Users");
    const Folder admin = addFolder(collection, "Admin", users.id);
    const HttpRequest inside = addRequestIn(collection, admin, "Delete user");
    addRequestIn(collection, users, "List users");
    const HttpRequest outside = addRequest(collection, "Health");
    auto tabs = scope.watch(workspaceTabsProvider);
    const QString workspaceId = q(workspace.id);
    tabs->openRequestTab(workspaceId, q(inside.id), QStringLiteral("Delete user"));
    tabs->openRequestTab(workspaceId, q(outside.id), QStringLiteral("Health"));
    show();
    waitForCollections(1);
    // Two direct rows: the folder Users and the request Health.
    expand(collection, 2);

    tree()->setFocus();
    // F2 and Delete act on the current row, so it is set by hand and no click toggles the folder.
    tree()->setCurrentIndex(model()->folderIndex(q(users.id)));
    QTest::keyClick(tree(), Qt::Key_F2);
    auto* rename = waitForVisible<NameDialog>("renameFolderDialog");
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(rename->field()->text(), QStringLiteral("Users"));
    rename->field()->setText(QStringLiteral("People"));
    confirm(rename);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model()->folderIndex(q(users.id)).data().toString() == QStringLiteral("People"); }, 3000));

    // Set again, because the rename loads the folders anew and the current row should not be left
    // to chance.
    tree()->setCurrentIndex(model()->folderIndex(q(users.id)));
    QTest::keyClick(tree(), Qt::Key_Delete);
    auto* remove = waitForVisible<ConfirmDialog>("deleteFolderDialog");
    ASSERT_NE(remove, nullptr);
    // Counts "List users" in the folder and "Delete user" in Admin below it, so 2. The folder
    // Admin itself is not counted as something it holds.
    EXPECT_EQ(remove->findChild<QLabel*>(QStringLiteral("messageLabel"))->text(),
              QStringLiteral("Delete \"People\" and the 2 requests it holds?"));
    confirm(remove);
    // No folder is left in storage, so Admin went with its parent.
    EXPECT_TRUE(AppContext::instance().folderRepository().getByCollectionId(collection.id).empty());
    EXPECT_EQ(requestNames(collection), QStringList{QStringLiteral("Health")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model()->folderIndex(q(users.id)).isValid(); }, 3000));
    const std::vector<TabData> left = tabs->tabsFor(workspaceId);
    ASSERT_EQ(left.size(), 1u);
    // The closed tab belonged to a request two levels down; the tab of "Health", outside the
    // folder, must survive.
    EXPECT_EQ(left[0].requestId, std::optional<QString>(q(outside.id)));
}

// While a drag hovers, the view opens rows by itself, and it can close them again; the sidebar's state follows
// both ways, or a folder is drawn open with its rows hidden and reopens wrongly after a restart.
TEST_F(SidebarTest, RowsTheViewOpensOrClosesByItselfStayInStepWithTheSidebar) {
    const Collection collection = addCollection("Shop");
    const Folder users = addFolder(collection, "Users");
    const HttpRequest first = addRequestIn(collection, users, "First");
    show();
    waitForCollections(1);
    expand(collection, 1);

    // Calls the view directly and goes round the sidebar's own click handling, as the view does
    // when it opens a row during a drag.
    tree()->expand(model()->folderIndex(q(users.id)));
    EXPECT_TRUE(sidebar->isExpanded(q(users.id)));
    ASSERT_TRUE(waitForRow([&] { return model()->requestIndex(q(first.id)); }));
    // A valid rectangle means that the view has laid the row out. The row existing in the model is
    // not enough, because a closed parent would still hide it.
    EXPECT_TRUE(tree()->visualRect(model()->requestIndex(q(first.id))).isValid());

    tree()->collapse(model()->folderIndex(q(users.id)));
    EXPECT_FALSE(sidebar->isExpanded(q(users.id)));
    // Three places hold the state: the view, the sidebar's record and the role the delegate can
    // read. They must agree after closing as well.
    EXPECT_FALSE(model()->folderIndex(q(users.id)).data(SidebarModel::ExpandedRole).toBool());
}

TEST_F(SidebarTest, DroppedRequestIsStoredInItsNewFolderAndItsRowFollows) {
    const Collection collection = addCollection("Shop");
    const Folder users = addFolder(collection, "Users");
    const HttpRequest first = addRequestIn(collection, users, "First");
    const HttpRequest health = addRequest(collection, "Health");
    show();
    waitForCollections(1);
    expand(collection, 2);
    // Opens the folder by id without a click, so that First has a row before the drop.
    sidebar->setExpanded(q(users.id), true);
    ASSERT_TRUE(waitForRow([&] { return model()->requestIndex(q(first.id)); }));

    // Health dropped above First: into Users, first of its requests.
    std::unique_ptr<QMimeData> data(model()->mimeData({model()->requestIndex(q(health.id))}));
    // Row 0 below Users is the place above First.
    ASSERT_TRUE(model()->dropMimeData(data.get(), Qt::MoveAction, 0, 0, model()->folderIndex(q(users.id))));
    const auto stored = AppContext::instance().requestRepository().getByCollectionId(collection.id);
    ASSERT_EQ(stored.size(), 2u);
    for (const HttpRequest& request : stored) {
        EXPECT_EQ(request.folderId, std::optional<std::string>(users.id)) << request.name;
        // Health takes position 0 and First is moved to 1, so the two do not tie and the new order
        // holds after a reload.
        EXPECT_EQ(request.sortOrder, request.id == health.id ? 0 : 1) << request.name;
    }
    // The drop changes storage first; the row gets its new parent when the lists are loaded again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model()->requestIndex(q(health.id)).parent() == model()->folderIndex(q(users.id)); }, 3000));
    EXPECT_EQ(model()->requestIndex(q(health.id)).row(), 0);
}

TEST_F(SidebarTest, FilterFindsRowsOfClosedCollectionsAndEscapeRestoresTheExpandState) {
    const Collection shop = addCollection("Shop");
    const Folder users = addFolder(shop, "Users");
    const HttpRequest nested = addRequestIn(shop, users, "List users");
    const Collection other = addCollection("Other");
    addRequest(other, "Health");
    show();
    waitForCollections(2);
    // Other is opened and Shop stays closed, so Escape has two different states to restore.
    expand(other, 1);

    sidebar->focusFilter();
    QTest::keyClicks(sidebar->filterField(), QStringLiteral("list"));
    // Shop was never opened, so the filter has to see to it that the contents of closed
    // collections are loaded too.
    ASSERT_TRUE(waitForRow([&] { return model()->requestIndex(q(nested.id)); }));
    // Other holds just "Health" and drops out, which leaves Shop as the one top row.
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_TRUE(tree()->isExpanded(model()->folderIndex(q(users.id))));

    // The keys are added to the text already there, so the filter is now "listzzz" and nothing
    // matches.
    QTest::keyClicks(sidebar->filterField(), QStringLiteral("zzz"));
    EXPECT_NE(visible<QLabel>("sidebarNoMatchesLabel"), nullptr);

    QTest::keyClick(sidebar->filterField(), Qt::Key_Escape);
    EXPECT_TRUE(sidebar->filterField()->text().isEmpty());
    EXPECT_EQ(visible<QLabel>("sidebarNoMatchesLabel"), nullptr);
    EXPECT_EQ(model()->rowCount(), 2);
    // Shop was shown open because of the filter alone. That must not be kept as the user's choice,
    // or searching would leave collections open.
    EXPECT_FALSE(sidebar->isExpanded(q(shop.id)));
    EXPECT_TRUE(sidebar->isExpanded(q(other.id)));
    EXPECT_TRUE(tree()->isExpanded(collectionIndex(other)));
    EXPECT_FALSE(tree()->isExpanded(collectionIndex(shop)));
}

TEST_F(SidebarTest, QuickOpenRanksByPathAndUrlAndEnterOpensTheChoice) {
    const Collection collection = addCollection("Shop");
    const Folder users = addFolder(collection, "Users");
    const Folder admin = addFolder(collection, "Admin", users.id);
    const HttpRequest wanted = addRequestIn(collection, admin, "Delete user");
    const HttpRequest other = addRequest(collection, "Health");
    // "Health" gets a version so that it has a URL to search; "Delete user" has none and is found
    // by its path.
    AppContext::instance().requestRepository().saveVersion(
        RequestVersion::create(other.id, HttpMethod::get, "https://api/health", std::nullopt, BodyType::none));
    show();
    waitForCollections(1);
    QSignalSpy chosen(sidebar.get(), &Sidebar::requestSelected);

    sidebar->openQuickOpen();
    QuickOpenPopup* popup = sidebar->quickOpenPopup();
    ASSERT_NE(popup, nullptr);
    // With nothing typed both requests are listed, so a count of 2 means that the workspace has
    // been loaded and typing can start.
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->results()->count() == 2; }, 3000));
    // "usadm" is no piece of the path as written: "us" comes from Users and "adm" from Admin, so a
    // word may skip characters and run across folder names. "del" then matches "Delete user".
    QTest::keyClicks(popup->field(), QStringLiteral("usadm del"));
    ASSERT_EQ(popup->results()->count(), 1);
    EXPECT_TRUE(popup->results()->item(0)->text().contains(QStringLiteral("Shop / Users / Admin / Delete user")));
    QTest::keyClick(popup->field(), Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), q(wanted.id));

    // The URL is searched too.
    sidebar->openQuickOpen();
    // The popup is fetched again after reopening, since the earlier pointer may belong to the one
    // that was closed.
    popup = sidebar->quickOpenPopup();
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->results()->count() == 2; }, 3000));
    // The slash and "api" occur in the URL of "Health" and not in its name or path, so a match
    // must come from the URL.
    QTest::keyClicks(popup->field(), QStringLiteral("api/hea"));
    ASSERT_EQ(popup->results()->count(), 1);
    QTest::keyClick(popup->field(), Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(1).at(0).toString(), q(other.id));
}

// Each keystroke ranks only what the shorter text matched; deleting back and a workspace that changes
// while the popup is open must still list exactly what a fresh search would.
TEST_F(SidebarTest, QuickOpenNarrowsAsYouTypeWidensOnBackspaceAndSeesNewRequests) {
    const Collection collection = addCollection("Shop");
    addRequest(collection, "Alpha list");
    addRequest(collection, "Alpha load");
    addRequest(collection, "Beta");
    show();
    waitForCollections(1);
    sidebar->openQuickOpen();
    QuickOpenPopup* popup = sidebar->quickOpenPopup();
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->results()->count() == 3; }, 3000));

    const auto listed = [popup] {
        QStringList rows;
        for (int i = 0; i < popup->results()->count(); ++i) {
            rows << popup->results()->item(i)->text();
        }
        // Sorted, so the comparison tells which requests are listed and does not depend on how
        // they are ranked.
        rows.sort();
        return rows;
    };
    QTest::keyClicks(popup->field(), QStringLiteral("al"));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("GET  Shop / Alpha list"), QStringLiteral("GET  Shop / Alpha load")}));
    // The text is now "ali". "Alpha list" has an "i" after the "al", while "Alpha load" has none
    // and drops out.
    QTest::keyClicks(popup->field(), QStringLiteral("i"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("GET  Shop / Alpha list")});
    QTest::keyClick(popup->field(), Qt::Key_Backspace);
    // Back at "al", "Alpha load" must return, so the popup may not search just the shorter list
    // that "ali" left.
    EXPECT_EQ(popup->results()->count(), 2);
    QTest::keyClick(popup->field(), Qt::Key_Backspace);
    QTest::keyClick(popup->field(), Qt::Key_Backspace);
    // Two more deletions empty the field, and the full list is back, "Beta" included.
    EXPECT_EQ(popup->results()->count(), 3);

    QTest::keyClicks(popup->field(), QStringLiteral("al"));
    addRequest(collection, "Alpine");
    // The request was stored behind the popup's back, so the outline has to be told to load again,
    // as the application would after a change.
    scope.invalidate(workspaceOutlineProvider(q(workspace.id)));
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->results()->count() == 3; }, 3000));
    // The text is now "alp", which matches "Alpha list", "Alpha load" and "Alpine". The count
    // drops to 2 if typing on narrows a list from before the reload.
    QTest::keyClicks(popup->field(), QStringLiteral("p"));
    EXPECT_EQ(popup->results()->count(), 3);
    popup->close();
}

TEST_F(SidebarTest, PathBarNamesThePlaceFollowsRenamesAndRevealsInTheSidebar) {
    const Collection collection = addCollection("Shop");
    const Folder users = addFolder(collection, "Users");
    const Folder admin = addFolder(collection, "Admin", users.id);
    const HttpRequest request = addRequestIn(collection, admin, "Delete user");
    show();
    waitForCollections(1);
    RequestPathBar bar(scope, q(workspace.id), q(request.id));
    // The parts are the places above the request, from the collection down; the request's own name
    // is not among them.
    EXPECT_EQ(bar.parts(), (QStringList{QStringLiteral("Shop"), QStringLiteral("Users"), QStringLiteral("Admin")}));

    AppContext::instance().folderRepository().rename(users.id, "People");
    // The rename went straight to the repository, so the collection's folder list is invalidated
    // to make the bar read the new name.
    scope.invalidate(folderListProvider(q(collection.id)));
    // value(1) gives an empty string when the list is too short, so polling is fine even if the
    // parts are briefly missing during the reload.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.parts().value(1) == QStringLiteral("People"); }, 3000));

    // Clicking "People" opens the collection and scrolls to the folder, which stays closed.
    bar.revealPart(1);
    ASSERT_TRUE(waitForRow([&] { return model()->folderIndex(q(users.id)); }));
    EXPECT_TRUE(sidebar->isExpanded(q(collection.id)));
    EXPECT_FALSE(sidebar->isExpanded(q(users.id)));
    // The revealed folder becomes the current row, so the keyboard goes on from there.
    EXPECT_EQ(tree()->currentIndex(), model()->folderIndex(q(users.id)));
}

// "Run" in a folder's or a collection's menu asks for that folder's or collection's runner; a request has none.
TEST_F(SidebarTest, RunFromTheFolderOrCollectionMenuAsksForItsRunner) {
    const Collection collection = addCollection("Shop");
    const Folder users = addFolder(collection, "Users");
    show();
    waitForCollections(1);
    expand(collection, 1);
    QSignalSpy asked(sidebar.get(), &Sidebar::runRequested);

    chooseInRowMenu(model()->folderIndex(q(users.id)), "folderMenu", QStringLiteral("run"));
    ASSERT_EQ(asked.count(), 1);
    // The arguments are whether it is a collection, the id and the name, so one signal serves
    // folders and collections.
    EXPECT_EQ(asked.at(0), (QVariantList{false, q(users.id), QStringLiteral("Users")}));
    chooseInRowMenu(collectionIndex(collection), "collectionMenu", QStringLiteral("run"));
    ASSERT_EQ(asked.count(), 2);
    EXPECT_EQ(asked.at(1), (QVariantList{true, q(collection.id), QStringLiteral("Shop")}));
    // Checks the list of entries itself, since opening a request's menu would not prove that an
    // entry is missing.
    for (const sidebar_menu::Entry& entry : sidebar_menu::entriesFor(SidebarModel::RowKind::Request)) {
        EXPECT_NE(entry.action, sidebar_menu::Action::Run);
    }
}

// A folder's or a collection's settings open from its menu or a double click on its row; deleting the folder (or the
// collection) closes its settings tab and those of the folders inside it.
TEST_F(SidebarTest, SettingsOpenFromTheMenuOrADoubleClickAndCloseWithTheirFolder) {
    const Collection collection = addCollection("Shop");
    const Folder users = addFolder(collection, "Users");
    const Folder admin = addFolder(collection, "Admin", users.id);
    const Folder other = addFolder(collection, "Other");
    show();
    waitForCollections(1);
    // Two direct rows, the folders Users and Other; Admin lies inside Users.
    expand(collection, 2);
    QSignalSpy asked(sidebar.get(), &Sidebar::scopeSettingsRequested);

    chooseInRowMenu(model()->folderIndex(q(users.id)), "folderMenu", QStringLiteral("settings"));
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0), (QVariantList{false, q(users.id), QStringLiteral("Users")}));
    chooseInRowMenu(collectionIndex(collection), "collectionMenu", QStringLiteral("settings"));
    ASSERT_EQ(asked.count(), 2);
    EXPECT_EQ(asked.at(1), (QVariantList{true, q(collection.id), QStringLiteral("Shop")}));

    const QRect row = tree()->visualRect(model()->folderIndex(q(other.id)));
    // Aims at the same spot of the row as clickRow, away from the edge, but sends a double click.
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 40, row.center().y()));
    // One more request and not two, although a double click also contains single clicks.
    ASSERT_EQ(asked.count(), 3);
    EXPECT_EQ(asked.at(2), (QVariantList{false, q(other.id), QStringLiteral("Other")}));

    auto tabs = scope.watch(workspaceTabsProvider);
    const QString workspaceId = q(workspace.id);
    // The sidebar just asks through its signal, and nothing in this test answers it, so the tabs
    // are opened by hand.
    tabs->openFolderSettingsTab(workspaceId, q(users.id), QStringLiteral("Users"));
    tabs->openFolderSettingsTab(workspaceId, q(admin.id), QStringLiteral("Admin"));
    tabs->openFolderSettingsTab(workspaceId, q(other.id), QStringLiteral("Other"));
    tabs->openCollectionSettingsTab(workspaceId, q(collection.id), QStringLiteral("Shop"));
    const auto openIds = [&] {
        QStringList ids;
        for (const TabData& tab : tabs->tabsFor(workspaceId)) {
            // Settings tabs have no request to go by, so they are told apart by tab id: a prefix
            // for the kind, followed by the id of the folder or collection.
            ids << tab.id;
        }
        return ids;
    };
    chooseInRowMenu(model()->folderIndex(q(users.id)), "folderMenu", QStringLiteral("delete"));
    auto* remove = waitForVisible<ConfirmDialog>("deleteFolderDialog");
    ASSERT_NE(remove, nullptr);
    confirm(remove);
    // Deleting Users closes its own tab and that of Admin inside it. The tabs of its neighbour
    // Other and of the collection remain, in the order they were opened.
    EXPECT_EQ(openIds(), (QStringList{QStringLiteral("folder_") + q(other.id), QStringLiteral("collection_") + q(collection.id)}));

    chooseInRowMenu(collectionIndex(collection), "collectionMenu", QStringLiteral("delete"));
    auto* removeCollection = waitForVisible<ConfirmDialog>("deleteCollectionDialog");
    ASSERT_NE(removeCollection, nullptr);
    confirm(removeCollection);
    // The collection's own tab and that of the folder Other, which lay in it, are both gone.
    EXPECT_TRUE(openIds().isEmpty());
}

} // namespace
} // namespace vantiro
