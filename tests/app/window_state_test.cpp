/*
 * Checks both halves of remembering a window's place: applying stored values at start-up and
 * writing them as the window changes. The restore tests fill in-memory preferences, call
 * AppStartup::restoreWindowState and compare state, position and size. The listener tests go the
 * other way: they move, resize, maximise and close a shown window and compare the recorded writes,
 * including their order. Both halves use the same five keys.
 */
#include "app/app_startup.h"
#include "app/window_state_listener.h"
#include "core/preferences/in_memory_preferences.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace vantiro {
namespace {

const QString kMaximized = QStringLiteral("window_maximized");
const QString kX = QStringLiteral("window_x");
const QString kY = QStringLiteral("window_y");
const QString kWidth = QStringLiteral("window_width");
const QString kHeight = QStringLiteral("window_height");

struct RestoreCase {
    const char* name;
    // An empty optional here or in the next four means that the key is not stored at all.
    std::optional<bool> maximized;
    std::optional<double> x, y, width, height;
    bool expectMaximized;
    QRect expectedGeometry; // position and size; the default when nothing applies
};

// The geometry the window has before the restore; finding it unchanged shows that nothing was
// applied.
const QRect kDefault(10, 20, 640, 480);

class RestoreWindowStateTest : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreWindowStateTest, AppliesAllOrNothing) {
    const RestoreCase& param = GetParam();
    InMemoryPreferences preferences;
    if (param.maximized) {
        preferences.setBool(kMaximized, *param.maximized);
    }
    // Pairs each key with its optional value, so the loop can leave out the missing ones.
    const std::pair<const QString*, std::optional<double>> values[] = {
        {&kX, param.x}, {&kY, param.y}, {&kWidth, param.width}, {&kHeight, param.height}};
    for (const auto& [key, value] : values) {
        if (value) {
            preferences.setDouble(*key, *value);
        }
    }
    QWidget window;
    window.move(kDefault.topLeft());
    window.resize(kDefault.size());

    // The window has not been shown yet; the restore is expected to set state and geometry on a
    // hidden window.
    AppStartup::restoreWindowState(preferences, window);
    EXPECT_EQ(window.windowState().testFlag(Qt::WindowMaximized), param.expectMaximized);
    EXPECT_EQ(window.pos(), param.expectedGeometry.topLeft());
    EXPECT_EQ(window.size(), param.expectedGeometry.size());
}

// The four geometry values count only together: with x 100, y 50 and width 900 but no height, the
// window stays at (10, 20) with 640 x 480. A y that is not a number has the same effect as a
// missing one. The maximised flag is applied on its own, with or without a geometry.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreWindowStateTest,
    ::testing::Values(RestoreCase{"NothingStored_DefaultKept", {}, {}, {}, {}, {}, false, kDefault},
                      RestoreCase{"AllFour_Applied", false, 100.0, 50.0, 900.0, 700.0, false, QRect(100, 50, 900, 700)},
                      RestoreCase{"Maximized_KeepsStoredNormalGeometry", true, 100.0, 50.0, 900.0, 700.0, true,
                                  QRect(100, 50, 900, 700)},
                      RestoreCase{"MaximizedWithoutGeometry_DefaultKept", true, {}, {}, {}, {}, true, kDefault},
                      RestoreCase{"ThreeOfFour_NothingApplied", {}, 100.0, 50.0, 900.0, {}, false, kDefault},
                      RestoreCase{
                          "NotANumber_CountsAsMissing", {}, 100.0, std::nan(""), 900.0, 700.0, false, kDefault}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RestoreWindowStateShownTest, StartedMaximized_UnmaximizingReturnsToTheStoredSize) {
    InMemoryPreferences preferences;
    preferences.setBool(kMaximized, true);
    preferences.setDouble(kX, 70.0);
    preferences.setDouble(kY, 60.0);
    preferences.setDouble(kWidth, 720.0);
    preferences.setDouble(kHeight, 510.0);
    QWidget window;
    // Starts from another size, so that 720 x 510 after un-maximising can only come from the
    // preferences.
    window.resize(kDefault.size());
    AppStartup::restoreWindowState(preferences, window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.isMaximized());

    window.showNormal();
    // State and size may arrive in separate events, so the wait asks for both at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isMaximized() && window.size() == QSize(720, 510); }))
        << "size after un-maximising: " << window.width() << "x" << window.height();
    EXPECT_EQ(window.pos(), QPoint(70, 60));
}

// Drives a real window on the offscreen platform and checks what the listener writes, in order.
class WindowStateListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.move(40, 30);
        window.resize(800, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Created after the window is exposed, so the move, resize and show above are not among
        // the recorded writes.
        new WindowStateListener(window, preferences);
    }

    QWidget window;
    InMemoryPreferences preferences;
};

TEST_F(WindowStateListenerTest, MoveAndResize_WriteTheirTwoKeys) {
    window.move(120, 90);
    // The wait works because no geometry key has been written before the first move.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preferences.contains(kX); }));
    EXPECT_EQ(preferences.writes(), (QStringList{kX, kY}));
    EXPECT_EQ(preferences.getDouble(kX), window.pos().x());
    EXPECT_EQ(preferences.getDouble(kY), window.pos().y());

    // Clears the record of writes, so the next comparison covers the resize alone.
    preferences.clearWrites();
    window.resize(700, 500);
    // The move wrote the position only, so this key appears with the resize.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preferences.contains(kWidth); }));
    EXPECT_EQ(preferences.writes(), (QStringList{kWidth, kHeight}));
    EXPECT_EQ(preferences.getDouble(kWidth), 700.0);
    EXPECT_EQ(preferences.getDouble(kHeight), 500.0);
}

TEST_F(WindowStateListenerTest, Maximized_WritesTrueAndNoGeometryThenRestoreWritesFalseAndGeometry) {
    window.showMaximized();
    // An optional without a value equals neither true nor false, so the wait can't end before the
    // key is written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preferences.getBool(kMaximized) == true; }));
    // Gives late move and resize events time to arrive; without the pause, a wrong write could
    // come after the check.
    QTest::qWait(50);
    EXPECT_EQ(preferences.writes(), (QStringList{kMaximized})) << "moves and resizes while maximised write nothing";

    preferences.clearWrites();
    window.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return preferences.getBool(kMaximized) == false; }));
    // Later move and resize events may add further writes, so the first five are compared and the
    // rest is left open. The state comes first, then position and size.
    ASSERT_GE(preferences.writes().size(), 5);
    EXPECT_EQ(preferences.writes().mid(0, 5), (QStringList{kMaximized, kX, kY, kWidth, kHeight}));
}

TEST_F(WindowStateListenerTest, CloseWhileMaximized_WritesTrueAndLeavesTheGeometry) {
    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return preferences.getBool(kMaximized) == true; }));
    // Drops the write made on maximising; the one found below was made by the close.
    preferences.clearWrites();
    window.close();
    // Checked without waiting, so the state has to be written before close() returns.
    EXPECT_EQ(preferences.writes(), (QStringList{kMaximized}));
    EXPECT_EQ(preferences.getBool(kMaximized), true);
}

TEST_F(WindowStateListenerTest, CloseWhileNormal_WritesFalseThenTheGeometryInOrder) {
    preferences.clearWrites();
    window.close();
    // Closing writes all five keys, although nothing was moved or resized after SetUp.
    EXPECT_EQ(preferences.writes(), (QStringList{kMaximized, kX, kY, kWidth, kHeight}));
    EXPECT_EQ(preferences.getBool(kMaximized), false);
    EXPECT_EQ(preferences.getDouble(kWidth), 800.0);
}

} // namespace
} // namespace vantiro
