/*
 * Drives the response panel of a started home screen with synthetic mouse and key events, then
 * checks where it docks, how large it becomes, what a drag writes to the preferences and which
 * response its viewer shows. A test that needs a stored place or size sets it before
 * startWithResponse(), which starts the screen, opens one request tab with a response, waits until
 * the panel is laid out and clears the recorded writes. What preferences.writes() holds afterwards
 * therefore comes from the drag under test. A drag runs as press(), moveTo() and release(), with
 * points in body coordinates. The provider subscriptions live in the fixture and end before the
 * base class tears down.
 */
#include "core/preferences/preference_keys.h"
#include "features/cookies/cookies_dialog.h"
#include "features/home/docking_target.h"
#include "features/home/response_panel.h"
#include "features/home/response_panel_dock.h"
#include "features/home/response_panel_handle.h"
#include "features/response_viewer/response_body_view.h"
#include "home_fixture.h"
#include "providers/http_execution.h"
#include "providers/workspace_tabs.h"

#include <httplib.h>

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <chrono>
#include <thread>

namespace vantiro {
namespace {

// The response is shared and const, so a test can keep the pointer and compare it with
// shownResponse() to prove that the very same object is shown, not merely one with equal text.
SharedHttpResponse responseWithBody(int status, const std::string& body) {
    HttpResponse response;
    response.statusCode = status;
    response.body = body;
    response.headers = {{"content-type", "text/plain"}};
    return std::make_shared<const HttpResponse>(std::move(response));
}

class ResponsePanelTest : public HomeFixture {
protected:
    void TearDown() override {
        // The subscriptions come from the fixture's scope. As members they would outlive
        // TearDown(), so they are released by hand before HomeFixture::TearDown() runs.
        tabs.reset();
        execution.reset();
        HomeFixture::TearDown();
    }

    // Starts the screen with the body area `bodySize` (below the top bar) and one request tab holding a response.
    void startWithResponse(QSize bodySize) {
        const std::vector<Workspace> stored = seed({"Main"});
        workspaceId = QString::fromStdString(stored.front().id);
        start(stored.front().id);
        // The body is what is left below the top bar; size the window so that it comes out as asked.
        QTest::qWait(1);
        // Adds the difference between the wanted and the present body size to the window, so the
        // height taken by the top bar is kept. If the body came out as 1000 x 640 and 1100 x 600
        // is wanted, the window grows by 100 and shrinks by 40.
        screen->resize(screen->size() + bodySize - body()->size());
        tabs = scope->watch(workspaceTabsProvider);
        tabs->openRequestTab(workspaceId, QStringLiteral("r1"), QStringLiteral("One"));
        // A request tab is addressed by "request_" followed by the request id given to
        // openRequestTab(), here r1.
        tabs->updateTabResponse(workspaceId, QStringLiteral("request_r1"), responseWithBody(200, "one"));
        // A failed ASSERT leaves just this helper, not the test that called it, so a timeout here
        // is reported first and the test's own checks still run after it.
        ASSERT_TRUE(
            QTest::qWaitFor([this, bodySize] { return body()->size() == bodySize && panel()->isVisible(); }, 3000));
        QTest::qWait(20); // the stored size is taken right after the first frame
        preferences.clearWrites();
    }

    // These accessors look the widgets up through the screen at the time of the call, so they need
    // start() to have run, and they follow a handle or viewer that has been replaced.
    QWidget* body() const { return find<QWidget>("workspacePage"); }
    ResponsePanelDock& dock() const { return *screen->responsePanelDock(); }
    ResponsePanel* panel() const { return dock().panel(); }
    ResponsePanelHandle* handle() const { return panel()->handle(); }
    DockingTarget* target(const char* name) const { return find<DockingTarget>(name); }

    // The point is turned into a global position first and then into the handle's own coordinates.
    // The handle travels with the panel's edge during a drag, so its local position has to be
    // worked out anew for each event. sendEvent() delivers at once, which lets a test check the
    // outcome on the next line.
    void sendMouse(QEvent::Type type, QPoint bodyPoint, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPoint global = body()->mapToGlobal(bodyPoint);
        QMouseEvent event(type, handle()->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle(), &event);
    }
    QPoint handleCentre() const { return handle()->mapTo(body(), handle()->rect().center()); }
    // As in real Qt events, `button` is the one that changed and `buttons` those still held
    // afterwards: left and left for a press, none and left for a move, left and none for a
    // release.
    void press() { sendMouse(QEvent::MouseButtonPress, handleCentre(), Qt::LeftButton, Qt::LeftButton); }
    void moveTo(QPoint bodyPoint) { sendMouse(QEvent::MouseMove, bodyPoint, Qt::NoButton, Qt::LeftButton); }
    void release(QPoint bodyPoint) { sendMouse(QEvent::MouseButtonRelease, bodyPoint, Qt::LeftButton, Qt::NoButton); }

    QString workspaceId;
    Subscription<WorkspaceTabs> tabs;
    Subscription<HttpExecution> execution;
};

// The tab is opened but never given a response, which is the one step startWithResponse() adds. An
// open request tab alone must not bring up the panel.
TEST_F(ResponsePanelTest, NoResponseAnywhere_NoPanelAndNoHandle) {
    const std::vector<Workspace> stored = seed({"Main"});
    start(stored.front().id);
    scope->watch(workspaceTabsProvider)
        ->openRequestTab(QString::fromStdString(stored.front().id), QStringLiteral("r1"), QStringLiteral("One"));
    QTest::qWait(20);
    EXPECT_EQ(findVisible<QWidget>("responsePanel"), nullptr);
    EXPECT_EQ(findVisible<QWidget>("responsePanelHandle"), nullptr);
}

// storedSize and expectedExtent run along the docking axis: the width for a panel on the right,
// the height for one at the bottom.
struct ClampCase {
    const char* name;
    const char* position;
    double storedSize;
    QSize body;
    int expectedExtent;
};

class ResponsePanelClampTest : public ResponsePanelTest, public testing::WithParamInterface<ClampCase> {};

TEST_P(ResponsePanelClampTest, PanelExtentIsTheStoredSizeClampedToTheBody) {
    const ClampCase& param = GetParam();
    preferences.setString(PreferenceKeys::kResponsePanelPosition, QString::fromUtf8(param.position));
    preferences.setDouble(PreferenceKeys::kResponsePanelSize, param.storedSize);
    startWithResponse(param.body);

    const QRect geometry = panel()->geometry();
    if (std::string(param.position) == "right") {
        EXPECT_EQ(geometry.width(), param.expectedExtent);
        // QRect::right() is the last pixel inside the rectangle, hence the + 1. A panel 900 wide
        // in a body of 1800 starts at 900, its right() is 1799, and the sum meets the body's
        // width.
        EXPECT_EQ(geometry.right() + 1, param.body.width());
        EXPECT_EQ(geometry.height(), param.body.height());
    } else {
        EXPECT_EQ(geometry.height(), param.expectedExtent);
        EXPECT_EQ(geometry.bottom() + 1, param.body.height());
        // From the right edge of the sidebar's divider to the right edge of the body.
        EXPECT_EQ(geometry.left(), screen->sidebarWidth() + ResponsePanelDock::kDividerWidth);
        EXPECT_EQ(geometry.right() + 1, param.body.width());
    }
    EXPECT_EQ(handle()->isVisible(), true);
    // The viewer's object name carries the workspace id, so this also shows that the viewer
    // belongs to the started workspace.
    EXPECT_EQ(panel()->findChild<ResponseBodyView*>(QStringLiteral("response_") + workspaceId) != nullptr, true);
}

// On the right the limit is half the body: 1100 is cut to 900 in a width of 1800, while 420 stays
// below the 750 that 1500 allows. At the bottom it is 70 %: 1200 is cut to 560 in a height of 800.
// A stored 100 is too small and gives 300, the height a panel also has here with nothing stored;
// it is not raised to 150, the bound at which a drag stops.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ResponsePanelClampTest,
    testing::Values(ClampCase{"RightWiderThanHalf", "right", 1100, QSize(1800, 700), 900},
                    ClampCase{"RightWithinBounds", "right", 420, QSize(1500, 700), 420},
                    ClampCase{"BottomStoredBelowMinimumUsesDefault", "bottom", 100, QSize(1100, 600), 300},
                    ClampCase{"BottomTallerThanSeventyPercent", "bottom", 1200, QSize(1100, 800), 560},
                    ClampCase{"NoStoredPositionMeansBottom", "", 260, QSize(1100, 600), 260}),
    [](const testing::TestParamInfo<ClampCase>& info) { return std::string(info.param.name); });

// The panel shares the work area: docked right it leaves the editor its minimum width (the URL field keeps its
// 320 px), docked at the bottom the editor ends where the panel starts instead of running on beneath it.
TEST_F(ResponsePanelTest, RightPanel_LeavesTheEditorItsMinimumWidth) {
    preferences.setString(PreferenceKeys::kResponsePanelPosition, QStringLiteral("right"));
    // 540 is just under half of 1100, which is 550, so the half-width limit leaves it alone and
    // the editor's minimum is what makes the panel narrower.
    preferences.setDouble(PreferenceKeys::kResponsePanelSize, 540);
    startWithResponse(QSize(1100, 600));
    QWidget* workArea = find<QWidget>("workArea");
    // The width the panel may not take: sidebar, divider and the work area's minimum together. It
    // is computed from the live widgets because the minimum depends on fonts and style.
    const int kept = screen->sidebarWidth() + ResponsePanelDock::kDividerWidth + workArea->minimumSizeHint().width();
    ASSERT_LT(1100 - kept, 540) << "the case must be one where the editor's minimum limits the panel";
    EXPECT_EQ(panel()->width(), 1100 - kept);
    EXPECT_GE(workArea->width(), workArea->minimumSizeHint().width());
    EXPECT_LE(workArea->geometry().right(), panel()->geometry().left());
    auto* url = find<QLineEdit>("urlLineEdit");
    ASSERT_NE(url, nullptr);
    EXPECT_GE(url->width(), 320);
}

TEST_F(ResponsePanelTest, BottomPanel_TheTabContentEndsWhereItStarts) {
    preferences.setDouble(PreferenceKeys::kResponsePanelSize, 260);
    startWithResponse(QSize(1100, 600));
    QWidget* contents = find<QWidget>("tabContentStackedWidget");
    // The stacked widget's geometry() would be relative to its own parent. Mapping its corner
    // gives body coordinates, in which the panel's top edge can be compared with it.
    const QRect content(contents->mapTo(body(), QPoint(0, 0)), contents->size());
    EXPECT_EQ(content.bottom() + 1, panel()->geometry().top());
    EXPECT_EQ(panel()->height(), 260);
}

TEST_F(ResponsePanelTest, OtherTabs_HideThePanelAndARequestTabBringsItBack) {
    startWithResponse(QSize(1100, 600));
    tabs->openSettingsTab(workspaceId, QStringLiteral("Settings"));
    EXPECT_FALSE(panel()->isVisible());
    // The room for a bottom panel is made with the bottom margin of the work area's layout, so the
    // margin has to return to 0 once the panel is hidden.
    EXPECT_EQ(find<QWidget>("workArea")->layout()->contentsMargins().bottom(), 0) << "the screen gets all the room";

    // The language message stays within the settings screen, so it never lies over a response.
    auto* settings = find<QWidget>("settingsTabContent");
    ASSERT_NE(settings, nullptr);
    auto* spanish = settings->findChild<QRadioButton*>(QStringLiteral("spanishRadioButton"));
    ASSERT_TRUE(QTest::qWaitFor([spanish] { return spanish != nullptr && spanish->isEnabled(); }, 3000));
    // A radio button reacts to clicks on its indicator and text, not on the empty space beside
    // them. Ten pixels from the left edge hits that part even when the layout stretches the
    // widget.
    QTest::mouseClick(spanish, Qt::LeftButton, {}, QPoint(10, spanish->height() / 2));
    auto* message = findVisible<QLabel>("transientMessageLabel");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(settings->isAncestorOf(message));

    tabs->openEnvironmentsTab(workspaceId, QStringLiteral("Environments"));
    EXPECT_FALSE(panel()->isVisible());
    // Index 0 is the request tab that startWithResponse() opened before the settings and
    // environments tabs.
    tabs->setActiveTab(workspaceId, 0);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_FALSE(message->isVisible()) << "it went with its screen";
}

TEST_F(ResponsePanelTest, CookiesButton_OpensTheWorkspacesCookieJar) {
    startWithResponse(QSize(1100, 600));
    auto* button = panel()->findChild<QPushButton*>(QStringLiteral("responseCookiesButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->isVisible(); }, 3000));
    QTest::mouseClick(button, Qt::LeftButton);
    // The dialog is looked up after mouseClick() has returned, so the button has to open it
    // without blocking in a nested event loop.
    auto* dialog = panel()->findChild<CookiesDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();
}

TEST_F(ResponsePanelTest, DragIntoUpperRight_HighlightsRightTargetAndDocksRight) {
    startWithResponse(QSize(1100, 600));
    press();
    EXPECT_TRUE(dock().isDragging());
    // With the panel at the bottom, the target shown is the one for the other place. The bottom
    // target stays hidden, since dropping there would change nothing.
    EXPECT_TRUE(target("rightDockingTarget")->isVisible());
    EXPECT_FALSE(target("bottomDockingTarget")->isVisible());
    EXPECT_TRUE(handle()->isActive());

    const QPoint upperRight(1050, 100);
    // This one move does two things: it makes the bottom panel taller, because the pointer goes
    // up, and it selects the right side. That is why the release below writes a size as well as a
    // position.
    moveTo(upperRight);
    EXPECT_EQ(dock().hoveredPosition(), ResponsePanelPosition::Right);
    EXPECT_TRUE(target("rightDockingTarget")->isHighlighted());
    release(upperRight);

    EXPECT_FALSE(dock().isDragging());
    EXPECT_EQ(preferences.getString(PreferenceKeys::kResponsePanelPosition), QStringLiteral("right"));
    // The size reached is stored before the place changes.
    EXPECT_EQ(preferences.writes(),
              QStringList({PreferenceKeys::kResponsePanelSize, PreferenceKeys::kResponsePanelPosition}));
    EXPECT_EQ(panel()->position(), ResponsePanelPosition::Right);
    EXPECT_EQ(panel()->geometry().right() + 1, 1100);
    EXPECT_EQ(panel()->height(), 600);
    EXPECT_FALSE(target("rightDockingTarget")->isVisible());
}

TEST_F(ResponsePanelTest, DragOfRightPanelBelowSeventyPercent_DocksAtTheBottom) {
    preferences.setString(PreferenceKeys::kResponsePanelPosition, QStringLiteral("right"));
    startWithResponse(QSize(1100, 600));
    press();
    EXPECT_TRUE(target("bottomDockingTarget")->isVisible());
    // The points lie on either side of 70 % of the body's height, which is 420 of 600. At y 200
    // the panel keeps its place on the right; at y 500 the bottom is chosen and its target lights
    // up.
    moveTo(QPoint(700, 200));
    EXPECT_EQ(dock().hoveredPosition(), ResponsePanelPosition::Right);
    EXPECT_FALSE(target("bottomDockingTarget")->isHighlighted());
    moveTo(QPoint(700, 500));
    EXPECT_EQ(dock().hoveredPosition(), ResponsePanelPosition::Bottom);
    EXPECT_TRUE(target("bottomDockingTarget")->isHighlighted());
    release(QPoint(700, 500));
    EXPECT_EQ(preferences.getString(PreferenceKeys::kResponsePanelPosition), QStringLiteral("bottom"));
    EXPECT_EQ(panel()->position(), ResponsePanelPosition::Bottom);
}

TEST_F(ResponsePanelTest, DragWithinTheCurrentPlace_StoresOnlyTheSize) {
    startWithResponse(QSize(1100, 600));
    // Taken before the drag, because handleCentre() follows the handle and would give a shifted
    // point after the first move.
    const QPoint start = handleCentre();
    press();
    moveTo(start - QPoint(0, 50));
    // The panel starts at 300 and its handle is on the upper edge, so 50 pixels up make it 350.
    EXPECT_DOUBLE_EQ(dock().panelSize(), 350.0);
    EXPECT_EQ(panel()->height(), 350);
    release(start - QPoint(0, 50));
    EXPECT_EQ(preferences.writes(), QStringList({PreferenceKeys::kResponsePanelSize}));
    EXPECT_EQ(preferences.getDouble(PreferenceKeys::kResponsePanelSize), 350.0);
    // The place did not change, so no position may be stored. Writing "bottom" here would turn a
    // default into a stored choice.
    EXPECT_FALSE(preferences.contains(PreferenceKeys::kResponsePanelPosition));
    EXPECT_EQ(panel()->height(), 350);
}

TEST_F(ResponsePanelTest, DragBeyondTheBound_IsClampedWhileDragging) {
    startWithResponse(QSize(1100, 600));
    const QPoint start = handleCentre();
    press();
    moveTo(start - QPoint(0, 500));
    // 300 plus 500 would be 800, and is held at 420. The comparison has a tolerance because 0.7
    // has no exact binary form. The opposite move would give 300 minus 500, and is held at the
    // lower bound of 150.
    EXPECT_NEAR(dock().panelSize(), 420.0, 1e-9); // 70 % of 600
    moveTo(start + QPoint(0, 500));
    EXPECT_DOUBLE_EQ(dock().panelSize(), 150.0);
    release(start + QPoint(0, 500));
    EXPECT_EQ(preferences.getDouble(PreferenceKeys::kResponsePanelSize), 150.0);
}

TEST_F(ResponsePanelTest, CancelledDrag_StoresNothingAndReturnsToTheStoredSize) {
    startWithResponse(QSize(1100, 600));
    const QPoint start = handleCentre();
    press();
    moveTo(QPoint(1050, 100));
    // Proves that the drag had really resized the panel; otherwise the return to 300 after Escape
    // would show nothing.
    EXPECT_NE(panel()->height(), 300);
    QTest::keyClick(handle(), Qt::Key_Escape);
    EXPECT_FALSE(dock().isDragging());
    // The pointer was over the right-hand area, so cancelling has to drop the hovered place too,
    // or the later release could still dock the panel there.
    EXPECT_EQ(dock().hoveredPosition(), std::nullopt);
    EXPECT_TRUE(preferences.writes().isEmpty());
    EXPECT_EQ(panel()->height(), 300);
    EXPECT_EQ(panel()->position(), ResponsePanelPosition::Bottom);
    EXPECT_FALSE(target("rightDockingTarget")->isVisible());
    // The release that follows a cancelled drag does nothing either.
    release(start);
    EXPECT_TRUE(preferences.writes().isEmpty());
}

TEST_F(ResponsePanelTest, Tabs_ShowTheirOwnResponsesAndATabThatNeverSentShowsTheLatest) {
    httplib::Server server;
    server.Get("/latest",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("latest", "text/plain"); });
    // Binding to any free port avoids a clash with other programs. listen_after_bind() blocks
    // until stop(), so it needs its own thread, and the loop below waits until that thread is
    // serving.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serverThread([&server] { server.listen_after_bind(); });
    while (!server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    startWithResponse(QSize(1100, 600));
    const SharedHttpResponse second = responseWithBody(404, "two");
    tabs->openRequestTab(workspaceId, QStringLiteral("r2"), QStringLiteral("Two"));
    tabs->updateTabResponse(workspaceId, QStringLiteral("request_r2"), second);
    // The viewer is fetched once and used to the end: within one workspace, changing tabs gives
    // the same viewer another response. The check after the request confirms that it was not
    // replaced.
    ResponseBodyView* viewer = panel()->viewer();
    EXPECT_EQ(viewer->shownResponse(), second);

    tabs->setActiveTab(workspaceId, 0);
    EXPECT_EQ(viewer->shownResponse()->body, std::optional<std::string>("one"));
    tabs->setActiveTab(workspaceId, 1);
    EXPECT_EQ(viewer->shownResponse(), second);

    // A tab that never sent follows the shared state: the latest response of any tab.
    tabs->openRequestTab(workspaceId, QStringLiteral("r3"), QStringLiteral("Three"));
    execution = scope->watch(httpExecutionProvider);
    HttpService::Request request;
    request.method = "GET";
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/latest";
    execution->execute(request);
    // No event loop has run since execute(), so the viewer must enter the loading state
    // synchronously.
    EXPECT_EQ(viewer->state(), ResponseBodyView::State::Loading);
    ASSERT_TRUE(QTest::qWaitFor([viewer] { return viewer->state() == ResponseBodyView::State::Response; }, 10000));
    EXPECT_EQ(panel()->viewer(), viewer);
    EXPECT_EQ(viewer->shownResponse()->body, std::optional<std::string>("latest"));

    // stop() makes listen_after_bind() return, which ends the thread. The join must come before
    // `server` goes out of scope, as the thread uses it by reference.
    server.stop();
    serverThread.join();
}

TEST_F(ResponsePanelTest, WorkspaceChange_MakesAFreshViewer) {
    const std::vector<Workspace> stored = seed({"First", "Second"});
    start(stored.front().id);
    tabs = scope->watch(workspaceTabsProvider);
    // Both workspaces get a tab with the same id, and the workspace's name as the body. The text
    // shown later thus tells which workspace it came from, even though the tab ids cannot.
    for (const Workspace& workspace : stored) {
        const QString id = QString::fromStdString(workspace.id);
        tabs->openRequestTab(id, QStringLiteral("r"), QStringLiteral("R"));
        tabs->updateTabResponse(id, QStringLiteral("request_r"), responseWithBody(200, workspace.name));
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return panel()->isVisible(); }, 3000));
    EXPECT_EQ(panel()->viewer()->objectName(), QStringLiteral("response_") + QString::fromStdString(stored[0].id));
    scope->find(activeWorkspaceIdProvider)->select(QString::fromStdString(stored[1].id));
    // Asks the panel for its viewer again, since the workspace change replaces it and a pointer
    // kept from before would be stale.
    EXPECT_EQ(panel()->viewer()->objectName(), QStringLiteral("response_") + QString::fromStdString(stored[1].id));
    EXPECT_EQ(panel()->viewer()->shownResponse()->body, std::optional<std::string>("Second"));
}

} // namespace
} // namespace vantiro
