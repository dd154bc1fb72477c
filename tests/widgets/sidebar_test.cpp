#include "widgets/sidebar.h"

#include "app/in_memory_preferences.h"
#include "core/di/app_context.h"
#include "data/database/database_manager.h"
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/request_repository.h"
#include "domain/repositories/workspace_repository.h"
#include "providers/provider_scope.h"
#include "providers/version_list.h"
#include "providers/workspace_tabs.h"
#include "widgets/confirm_dialog.h"
#include "widgets/curl_command_dialog.h"
#include "widgets/name_dialog.h"
#include "widgets/sidebar_delegate.h"
#include "widgets/sidebar_model.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>

namespace vantiro {
namespace {

class SidebarTest : public testing::Test {
protected:
    void SetUp() override {
        AppContext::resetForTesting();
        AppContext::initialize(std::filesystem::path(dir.path().toStdString()) / "support");
        workspace = Workspace::create("Work");
        AppContext::instance().workspaceRepository().save(workspace);
        scope.provide<Preferences>(preferences);
    }

    void TearDown() override {
        sidebar.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppContext::resetForTesting();
    }

    Collection addCollection(const std::string& name) {
        Collection collection = Collection::create(workspace.id, name);
        AppContext::instance().collectionRepository().save(collection);
        return collection;
    }

    HttpRequest addRequest(const Collection& collection, const std::string& name, int sortOrder = 0) {
        HttpRequest request = HttpRequest::create(collection.id, name);
        request.sortOrder = sortOrder;
        AppContext::instance().requestRepository().save(request);
        return request;
    }

    void show() {
        sidebar = std::make_unique<Sidebar>(scope);
        sidebar->resize(300, 600);
        sidebar->setWorkspaceId(QString::fromStdString(workspace.id));
        sidebar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sidebar.get()));
    }

    SidebarModel* model() const { return sidebar->model(); }
    QTreeView* tree() const { return sidebar->treeView(); }

    void waitForCollections(int count) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return model()->rowCount() == count && tree()->isVisible(); }, 3000));
    }

    QModelIndex collectionIndex(const Collection& collection) const {
        return model()->collectionIndex(QString::fromStdString(collection.id));
    }

    void clickRow(const QModelIndex& index) {
        const QRect row = tree()->visualRect(index);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 40, row.center().y()));
    }

    void expand(const Collection& collection, int expectedRows) {
        clickRow(collectionIndex(collection));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return model()->rowCount(collectionIndex(collection)) == expectedRows; }, 3000));
    }

    template <typename T> T* visible(const char* name) const {
        for (T* candidate : sidebar->findChildren<T*>(QString::fromUtf8(name))) {
            if (candidate->isVisible()) {
                return candidate;
            }
        }
        return nullptr;
    }

    template <typename T> T* waitForVisible(const char* name) const {
        T* found = nullptr;
        const bool appeared = QTest::qWaitFor([&] { return (found = visible<T>(name)) != nullptr; }, 3000);
        return appeared ? found : nullptr;
    }

    // Opens the row's hover menu through its button and picks the entry with `value`.
    void chooseInRowMenu(const QModelIndex& index, const char* menuName, const QString& value) {
        const QRect row = tree()->visualRect(index);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, SidebarDelegate::menuButtonRect(row).center());
        auto* menu = waitForVisible<QMenu>(menuName);
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->data().toString() == value) {
                action->trigger();
                menu->close();
                return;
            }
        }
        ADD_FAILURE() << "no entry " << value.toStdString();
    }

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
    QSignalSpy asked(sidebar.get(), &Sidebar::createCollectionRequested);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);
}

TEST_F(SidebarTest, FailedLoad_ShowsError) {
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
    QSignalSpy selected(sidebar.get(), &Sidebar::collectionSelected);

    expand(collection, 2);
    EXPECT_TRUE(tree()->isExpanded(collectionIndex(collection)));
    EXPECT_EQ(requestNames(collection), (QStringList{QStringLiteral("List"), QStringLiteral("Create")}));

    clickRow(collectionIndex(collection));
    EXPECT_FALSE(sidebar->isExpanded(QString::fromStdString(collection.id)));
    EXPECT_FALSE(tree()->isExpanded(collectionIndex(collection)));
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.at(1).at(0).toString(), QString::fromStdString(collection.id));
}

TEST_F(SidebarTest, EmptyCollection_ShowsTheNoRequestsLine) {
    const Collection collection = addCollection("Empty");
    show();
    waitForCollections(1);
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
    tree()->setFocus();
    QSignalSpy chosen(sidebar.get(), &Sidebar::requestSelected);

    QTest::keyClick(tree(), Qt::Key_Right);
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
    QTest::qWait(20);
    EXPECT_EQ(model()->methodFor(id), QStringLiteral("GET"));

    RequestRepository& requests = AppContext::instance().requestRepository();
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
    AppContext::instance().databaseManager().transaction([&] {
        for (int i = 0; i < 400; ++i) {
            addRequest(collection, "Request " + std::to_string(i), i);
        }
    });
    show();
    waitForCollections(1);
    expand(collection, 400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->watchedVersionCount() > 0; }, 3000));
    EXPECT_LT(sidebar->watchedVersionCount(), 80);
    EXPECT_LT(scope.liveHolderCount(), 90);

    // Scrolled to the end, the rows there are watched and the ones at the top are let go.
    tree()->scrollToBottom();
    const QString last = model()->index(399, 0, collectionIndex(collection)).data(SidebarModel::IdRole).toString();
    const QString first = model()->index(0, 0, collectionIndex(collection)).data(SidebarModel::IdRole).toString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scope.find(versionListProvider(last)) != nullptr; }, 3000));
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
    EXPECT_TRUE(QTest::qWaitFor([dialog] { return dialog->field()->hasFocus(); }, 3000));

    QTest::keyClicks(dialog->field(), QStringLiteral("   "));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(chosen.count(), 0);

    dialog->field()->setText(QStringLiteral(" Users "));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    const auto stored = AppContext::instance().requestRepository().getByCollectionId(collection.id);
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QString::fromStdString(stored[0].id));
    EXPECT_EQ(chosen.at(0).at(1).toString(), QStringLiteral("Users"));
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
    auto tabs = scope.watch(workspaceTabsProvider);
    const QString workspaceId = QString::fromStdString(workspace.id);
    for (const HttpRequest& r : {users, orders, kept}) {
        tabs->openRequestTab(workspaceId, QString::fromStdString(r.id), QString::fromStdString(r.name));
    }
    const auto openIds = [&] {
        QStringList ids;
        for (const TabData& tab : tabs->tabsFor(workspaceId)) {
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
    EXPECT_EQ(openIds(), (QStringList{QString::fromStdString(orders.id), QString::fromStdString(kept.id)}));

    chooseInRowMenu(collectionIndex(collection), "collectionMenu", QStringLiteral("delete"));
    auto* remove = waitForVisible<ConfirmDialog>("deleteCollectionDialog");
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    EXPECT_EQ(openIds(), QStringList{QString::fromStdString(kept.id)});
}

TEST_F(SidebarTest, RenameRequest_KeepsEverythingButTheName) {
    const Collection collection = addCollection("Team");
    const HttpRequest request = addRequest(collection, "Old", 7);
    show();
    waitForCollections(1);
    expand(collection, 1);
    chooseInRowMenu(model()->requestIndex(QString::fromStdString(request.id)), "requestMenu", QStringLiteral("rename"));
    auto* dialog = waitForVisible<NameDialog>("renameRequestDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("Old"));
    dialog->field()->setText(QStringLiteral("New"));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requestNames(collection) == QStringList{QStringLiteral("New")}; }, 3000));
    const auto stored = AppContext::instance().requestRepository().getByCollectionId(collection.id);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, request.id);
    EXPECT_EQ(stored[0].sortOrder, 7);
}

TEST_F(SidebarTest, RenameAndDeleteCollection) {
    const Collection collection = addCollection("Old");
    addCollection("Other");
    show();
    waitForCollections(2);
    chooseInRowMenu(collectionIndex(collection), "collectionMenu", QStringLiteral("rename"));
    auto* rename = waitForVisible<NameDialog>("renameCollectionDialog");
    ASSERT_NE(rename, nullptr);
    rename->field()->setText(QStringLiteral("  "));
    QTest::mouseClick(rename->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    EXPECT_TRUE(rename->isVisible());
    rename->field()->setText(QStringLiteral("Renamed"));
    QTest::mouseClick(rename->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return collectionIndex(collection).data().toString() == QStringLiteral("Renamed"); }, 3000));

    chooseInRowMenu(collectionIndex(collection), "collectionMenu", QStringLiteral("delete"));
    auto* remove = waitForVisible<ConfirmDialog>("deleteCollectionDialog");
    ASSERT_NE(remove, nullptr);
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
    ASSERT_EQ(versions.size(), 1U);
    EXPECT_EQ(versions.front().method, HttpMethod::patch);
    EXPECT_EQ(versions.front().body, std::optional<std::string>("{\"n\":1}"));

    expand(collection, 1);
    chooseInRowMenu(model()->requestIndex(QString::fromStdString(stored.front().id)), "requestMenu",
                    QStringLiteral("copy_curl"));
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("curl -X 'PATCH' 'https://api.test/v1/users/7' \\\n  -H 'A: 1' \\\n"
                             "  -H 'Content-Type: application/json' \\\n  --data-raw '{\"n\":1}'"));
}

} // namespace
} // namespace vantiro
