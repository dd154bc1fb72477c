/*
 * Tests the tab strip alone, shown as a window of a given width: activating a chip must move none,
 * the active chip must be in view, and scroll buttons, wheel and tab list must reach the chips
 * that do not fit. The tests call show() before setTabs(), so the chips are laid out at a known
 * width. Positions are then read in the strip's coordinates and compared with chipArea(), the part
 * of the strip where chips can be seen.
 */
#include "core/theme/app_theme.h"
#include "features/home/selector_menu.h"
#include "features/home/tab_chip.h"
#include "features/home/tab_strip.h"

#include <QApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vantiro {
namespace {

// Titles count from 1 while indexes count from 0, so the tab at index 4 is "Item 5". A non-empty
// firstTitle replaces the title of the first tab and leaves the others alone.
QVector<TabStrip::Tab> makeTabs(int count, const QString& firstTitle = QString()) {
    QVector<TabStrip::Tab> tabs;
    for (int i = 0; i < count; ++i) {
        tabs.push_back({QStringLiteral("code"), i == 0 && !firstTitle.isEmpty()
                                                    ? firstTitle
                                                    : QStringLiteral("Get Information About Item %1").arg(i + 1)});
    }
    return tabs;
}

class TabStripTest : public testing::Test {
protected:
    void show(int width) {
        strip.resize(width, TabChip::kHeight);
        strip.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    }

    // Where a chip is, in the strip's coordinates.
    QRect chipRect(int index) const {
        // mapTo() takes in the present scroll position, so a rectangle is good only until the
        // strip scrolls and has to be asked for again afterwards.
        const TabChip* chip = strip.chips().at(index);
        return QRect(chip->mapTo(&strip, QPoint(0, 0)), chip->size());
    }
    bool fullyInView(int index) const { return strip.chipArea().contains(chipRect(index)); }

    template <typename T> T* child(const char* name) const { return strip.findChild<T*>(QString::fromUtf8(name)); }

    TabStrip strip;
};

// A chip keeps its width when it becomes active (its title turns semi-bold), so no chip moves.
struct TitleCase {
    const char* name;
    const char* title;
};

class ActivationWidthTest : public TabStripTest, public testing::WithParamInterface<TitleCase> {};

TEST_P(ActivationWidthTest, ActivatingAChipMovesNoChip) {
    show(1200);
    const QVector<TabStrip::Tab> tabs = makeTabs(3, QString::fromUtf8(GetParam().title));
    // Chip 1 is active first, so that chip 0 is measured with its normal title and then again as
    // the active one. The third chip is compared as well because it would be pushed along by a
    // wider chip before it.
    strip.setTabs(tabs, 1);
    const QRect inactive = chipRect(0);
    const QRect thirdBefore = chipRect(2);
    strip.setTabs(tabs, 0);
    EXPECT_TRUE(strip.chips().at(0)->isActive());
    EXPECT_EQ(chipRect(0), inactive);
    EXPECT_EQ(chipRect(2), thirdBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, ActivationWidthTest,
    testing::Values(TitleCase{"OneLetter", "A"}, TitleCase{"Words", "Get Information About a File"},
                    TitleCase{"NonAscii", "Ünïcödé Größe – ñandú"},
                    TitleCase{"Elided", "A title so long that the chip has to cut it with an ellipsis at the end"}),
    [](const testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

TEST_F(TabStripTest, FewTabs_NoOverflowControlsAndTheStripPaintsItsBackgroundAndBottomRule) {
    show(900);
    strip.setTabs(makeTabs(2), 0);
    EXPECT_FALSE(strip.isOverflowing());
    EXPECT_FALSE(child<QToolButton>("scrollTabsLeftButton")->isVisible());
    EXPECT_FALSE(child<QToolButton>("tabListButton")->isVisible());

    // The pointer may have been left over a chip, whose hover tint would hide what lies behind it.
    for (TabChip* chip : strip.chips()) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(chip, &leave);
    }
    const QImage image = strip.grab().toImage();
    const ColorScheme& colors = AppTheme::current().colors();
    const int x = strip.width() - 20; // past the last chip
    EXPECT_EQ(QColor(image.pixel(x, 10)), colors.tabStrip);
    // The bottom rule is the last pixel row of the image, hence height() - 1.
    EXPECT_EQ(QColor(image.pixel(x, image.height() - 1)), colors.outlineVariant);
    // Under an inactive chip the strip shows through; the active chip has its own background.
    EXPECT_EQ(QColor(image.pixel(chipRect(1).left() + 3, 3)), colors.tabStrip);
    EXPECT_EQ(QColor(image.pixel(chipRect(0).left() + 3, 3)), colors.activeTab);
}

TEST_F(TabStripTest, ThirtyTabs_TheActiveChipIsAlwaysFullyInView) {
    show(700);
    strip.setTabs(makeTabs(30), 29);
    ASSERT_TRUE(strip.isOverflowing());
    EXPECT_TRUE(fullyInView(29));
    EXPECT_GT(strip.scrollOffset(), 0);

    // The jumps go to the start, the middle, the end and near the start again, so the strip has to
    // scroll in both directions. The last one leaves index 3 active for the narrowing below.
    for (const int active : {0, 14, 29, 3}) {
        strip.setTabs(makeTabs(30), active);
        EXPECT_TRUE(fullyInView(active)) << "active " << active;
    }
    // Narrowing the window keeps it in view too.
    strip.resize(400, TabChip::kHeight);
    EXPECT_TRUE(fullyInView(3));
}

TEST_F(TabStripTest, ScrollButtons_RevealHiddenChipsWholeAndStopAtTheEnds) {
    show(700);
    strip.setTabs(makeTabs(30), 29);
    auto* left = child<QToolButton>("scrollTabsLeftButton");
    auto* right = child<QToolButton>("scrollTabsRightButton");
    ASSERT_TRUE(left->isVisible());
    EXPECT_FALSE(right->isEnabled()) << "already at the end";

    // The chip cut at the left edge comes fully into view with one click.
    int firstVisible = 0;
    // Skips the chips that lie wholly to the left of the visible area.
    while (chipRect(firstVisible).right() < strip.chipArea().left()) {
        ++firstVisible;
    }
    // If the first chip in view begins before the area, it is the cut one. If it begins exactly at
    // the edge, the one before it is the next to be revealed. With an area starting at 40, a chip
    // from 20 to 180 is cut, whereas a chip starting at 40 makes its predecessor the expected one.
    const int cut = chipRect(firstVisible).left() < strip.chipArea().left() ? firstVisible : firstVisible - 1;
    QTest::mouseClick(left, Qt::LeftButton);
    EXPECT_TRUE(fullyInView(cut));

    // The loop is bounded so that a button that never becomes disabled fails the checks below and
    // does not hang the test. Forty clicks are enough for 30 tabs if a click reveals at least one
    // chip.
    for (int i = 0; i < 40 && left->isEnabled(); ++i) {
        QTest::mouseClick(left, Qt::LeftButton);
    }
    EXPECT_EQ(strip.scrollOffset(), 0);
    EXPECT_TRUE(fullyInView(0));
    EXPECT_TRUE(right->isEnabled());
    QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_GT(strip.scrollOffset(), 0);
}

TEST_F(TabStripTest, TabList_OffersEveryTabInABoundedListAndChoosingOneActivatesIt) {
    show(600);
    strip.setTabs(makeTabs(30), 29);
    QSignalSpy activated(&strip, &TabStrip::tabActivated);
    QTest::mouseClick(child<QToolButton>("tabListButton"), Qt::LeftButton);
    SelectorMenu* menu = nullptr;
    // The lambda looks the menu up again on each try and stores it in `menu`, so the pointer is
    // set when the wait succeeds.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (menu = child<SelectorMenu>("tabListMenu")) != nullptr && menu->isVisible(); }));
    QListWidget* list = menu->list();
    ASSERT_EQ(list->count(), 30);
    EXPECT_EQ(list->item(4)->text(), QStringLiteral("Get Information About Item 5"));
    EXPECT_TRUE(list->item(29)->data(SelectorMenu::kMarkedRole).toBool()) << "the active tab is marked";
    EXPECT_LE(menu->height(), 420) << "a long list scrolls instead of covering the screen";
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualItemRect(list->item(29))))
        << "it opens on the active tab";
    // The menu identifies its entries by the tab index written as text. Choosing "4" must come out
    // of the signal as the number 4.
    menu->choose(QStringLiteral("4"));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 4);
}

TEST_F(TabStripTest, WheelScrollsSidewaysWithinBounds) {
    show(700);
    strip.setTabs(makeTabs(30), 0);
    ASSERT_EQ(strip.scrollOffset(), 0);
    const QPoint at = chipRect(1).center();
    // An angle delta of -120 is one notch towards the user. The delta is vertical, so the strip
    // has to turn it into sideways movement.
    QWheelEvent down(at, strip.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&strip, &down);
    EXPECT_GT(strip.scrollOffset(), 0);
    for (int i = 0; i < 200; ++i) {
        QWheelEvent more(at, strip.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(&strip, &more);
    }
    // 200 further notches go far past the end. If the offset were not limited, the last chip would
    // be pushed out on the left and would no longer be in view.
    EXPECT_TRUE(fullyInView(29)) << "scrolled to the end, and no further";
}

} // namespace
} // namespace vantiro
