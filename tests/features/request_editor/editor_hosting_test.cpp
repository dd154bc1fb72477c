/*
 * Runs editors inside the real main screen to check how long they live and what happens to unsaved
 * edits. openTab() asks the shared tabs state for a tab, finds the page that the screen built for
 * it and waits for it to load; typeHeader() then leaves an edit pending. The tests switch, close
 * or delete from there and compare the repository with what was typed. The inherited editor member
 * stays empty, as the pages belong to the screen.
 */
#include "editor_fixture.h"

#include "features/home/main_screen.h"
#include "features/home/tab_contents.h"
#include "providers/active_workspace_id.h"

#include <QPointer>

namespace vantiro {
namespace {

// The main screen hosting editors: one per open request tab, alive while its tab is open.
class EditorHostingTest : public EditorFixture {
protected:
    // The base comes first because the screen needs its scope and workspace. The initial workspace
    // id is set before the screen is built, so that it starts in this workspace.
    void SetUp() override {
        EditorFixture::SetUp();
        second = HttpRequest::create(collection.id, "Second");
        repo().save(second);
        ActiveWorkspaceId::setInitialWorkspaceId(workspaceId());
        screen = std::make_unique<MainScreen>(*scope);
        screen->resize(1200, 800);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }

    // The screen refers to the scope, so it goes before the base releases that. The initial id is
    // static and is cleared for the next test.
    void TearDown() override {
        screen.reset();
        ActiveWorkspaceId::setInitialWorkspaceId(std::nullopt);
        EditorFixture::TearDown();
    }

    // Opens the request's tab and returns its editor once loaded.
    RequestEditorScreen* openTab(const HttpRequest& r) {
        tabs->openRequestTab(workspaceId(), QString::fromStdString(r.id), QString::fromStdString(r.name));
        auto* contents = screen->findChild<TabContents*>(QStringLiteral("tabContentStackedWidget"));
        // Pages are keyed by "request_" plus the request's id. The cast gives null if the page is
        // missing or of another type, and callers have to check for that.
        auto* page = qobject_cast<RequestEditorScreen*>(
            contents->pageFor(QStringLiteral("request_") + QString::fromStdString(r.id)));
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            EXPECT_EQ(contents->currentWidget(), page);
            EXPECT_TRUE(QTest::qWaitFor([page] { return !page->isLoading(); }, 3000));
        }
        return page;
    }

    // Fills the first header row with the key and the value "1" and does not wait, so the edit is
    // still pending on return. The headers section is brought to the front before the keys are
    // sent.
    static void typeHeader(RequestEditorScreen* page, const QString& key) {
        auto* table = page->findChild<HeaderTable*>(QStringLiteral("headersHeaderTable"));
        page->findChild<QTabWidget*>(QStringLiteral("requestSectionsTabWidget"))->setCurrentIndex(1);
        QTest::keyClicks(table->keyField(0), key);
        QTest::keyClicks(table->valueField(0), QStringLiteral("1"));
    }

    HttpRequest second;
    std::unique_ptr<MainScreen> screen;
};

TEST_F(EditorHostingTest, SwitchingTabs_KeepsEachEditorWithItsTypedText) {
    // A QPointer turns null once its widget is destroyed, so the later check of first detects an
    // editor that was thrown away.
    const QPointer<RequestEditorScreen> first = openTab(request);
    ASSERT_TRUE(first);
    auto* url = first->findChild<QLineEdit*>(QStringLiteral("urlLineEdit"));
    QTest::keyClicks(url, QStringLiteral("https://a.test/typed"));
    const QPointer<RequestEditorScreen> other = openTab(second);
    ASSERT_TRUE(other);
    EXPECT_NE(first, other);
    // Opening a third tab changes the number of tabs; the editors stay.
    tabs->openSettingsTab(workspaceId(), QStringLiteral("Settings"));
    // The request already has a tab, so this goes back to it, and its old editor must be the
    // visible one.
    tabs->openRequestTab(workspaceId(), requestId(), QStringLiteral("R"));
    // Carries out deletions that were only scheduled; without this an editor about to die would
    // still pass.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(other->isVisible());
    EXPECT_EQ(url->text(), QStringLiteral("https://a.test/typed"));
}

enum class Leave { CloseTab, CloseWindow, SwitchWorkspace };

struct LeaveCase {
    // Becomes the suffix of the test's name, so it has to be unique and free of spaces.
    const char* name;
    Leave how;
};

class EditorLeaveTest : public EditorHostingTest, public testing::WithParamInterface<LeaveCase> {};

TEST_P(EditorLeaveTest, EditYoungerThanTheQuietPeriod_IsStored) {
    const Workspace other = Workspace::create("Other");
    AppContext::instance().workspaceRepository().save(other);
    RequestEditorScreen* page = openTab(request);
    ASSERT_NE(page, nullptr);
    typeHeader(page, QStringLiteral("X-Late"));
    // The edit is pending and nothing is stored yet, so what is found at the end was written by
    // leaving.
    ASSERT_TRUE(page->hasPendingChanges());
    EXPECT_TRUE(storedHeaders().empty());

    switch (GetParam().how) {
    case Leave::CloseTab:
        // Index 0 is the tab of the request, the first one opened.
        tabs->closeTab(workspaceId(), 0);
        break;
    case Leave::CloseWindow:
        screen->close();
        screen.reset();
        break;
    case Leave::SwitchWorkspace:
        scope->find(activeWorkspaceIdProvider)->select(QString::fromStdString(other.id));
        break;
    }
    // Compared without waiting: the edit must be stored by the time the leaving call returns. The
    // page is not touched again, as it may be gone.
    EXPECT_EQ(storedHeaders(), std::vector<Header>{Header::create("X-Late", "1")});
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorLeaveTest,
                         testing::Values(LeaveCase{"CloseTab", Leave::CloseTab},
                                         LeaveCase{"CloseWindow", Leave::CloseWindow},
                                         LeaveCase{"SwitchWorkspace", Leave::SwitchWorkspace}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorHostingTest, ReopeningAClosedTab_LoadsWhatItsLastEditorStored) {
    RequestEditorScreen* page = openTab(request);
    ASSERT_NE(page, nullptr);
    typeHeader(page, QStringLiteral("X-Again"));
    tabs->closeTab(workspaceId(), 0);
    // The first editor's edit was never waited for, so the new one can show it only if closing the
    // tab stored it.
    RequestEditorScreen* again = openTab(request);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, page);
    EXPECT_EQ(again->headerRows(), (HeaderRows{{QStringLiteral("X-Again"), QStringLiteral("1"), true}}));
}

TEST_F(EditorHostingTest, RequestDeletedWithAnEditPending_ItsTabClosesAndNothingOfItIsWritten) {
    RequestEditorScreen* page = openTab(request);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(openTab(second), nullptr);
    // Back to the first request, whose page has to be in front for typing. The second tab is there
    // to remain afterwards.
    tabs->setActiveTab(workspaceId(), 0);
    typeHeader(page, QStringLiteral("X-Gone"));
    ASSERT_TRUE(page->hasPendingChanges());

    // The request goes before its tab does, so closing meets a pending edit whose request no
    // longer exists.
    repo().remove(request.id);
    tabs->closeRequestTabs({requestId()});
    // Lets the editor's destruction run too, so that a write made there would show in the checks
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(tabs->tabsFor(workspaceId()).size(), 1u);
    EXPECT_EQ(tabs->activeTabFor(workspaceId())->requestId, QString::fromStdString(second.id));
    EXPECT_TRUE(storedVersions().empty());
    EXPECT_TRUE(storedHeaders().empty());
}

} // namespace
} // namespace vantiro
