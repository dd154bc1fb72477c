/*
 * Paints single sidebar rows into an image through SidebarDelegate and inspects the pixels, so no
 * view or window is needed. The fixture owns a small SidebarModel and the delegate; hover reaches
 * the delegate through the style option, while the selected request is state of the model.
 */
#include "widgets/sidebar_delegate.h"
#include "widgets/sidebar_model.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

namespace vantiro {
namespace {

constexpr int kWidth = 280;

class SidebarDelegatePaintTest : public testing::Test {
protected:
    // One collection with one loaded request gives a row of each kind. The request is filed under
    // the collection's id "c", so the collection is set first.
    void SetUp() override {
        model.setCollections({{QStringLiteral("c"), QStringLiteral("Users")}});
        model.setRequests(QStringLiteral("c"), SidebarModel::LoadState::Loaded,
                          {{QStringLiteral("r"), QStringLiteral("List users")}});
        delegate.setColors({Qt::black, Qt::darkGray, QColor(0x4A7C2E), QColor(0xCEE9B4), QColor(0, 0, 0, 15),
                            Qt::darkGray, QColor(0x4A7C2E)});
    }

    // Starts from a white image each time, so any other colour comes from the delegate. Hover is
    // simulated by the state flag alone.
    QImage paint(const QModelIndex& index, bool hovered) {
        QImage image(kWidth, SidebarDelegate::kRowHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.state = QStyle::State_Enabled | (hovered ? QStyle::State_MouseOver : QStyle::State_None);
        delegate.paint(&painter, option, index);
        return image;
    }

    // Returns true at the first pixel that differs from the background. QRect's right and bottom
    // are the last pixels inside it, hence the inclusive loops.
    static bool hasInk(const QImage& image, const QRect& area, QRgb background) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.pixel(x, y) != background) {
                    return true;
                }
            }
        }
        return false;
    }

    SidebarModel model;
    SidebarDelegate delegate;
};

TEST_F(SidebarDelegatePaintTest, MenuButtonIsDrawnOnlyWhileTheRowIsHovered) {
    const QModelIndex rows[] = {model.collectionIndex(QStringLiteral("c")), model.requestIndex(QStringLiteral("r"))};
    for (const QModelIndex& row : rows) {
        const QRect button = SidebarDelegate::menuButtonRect(QRect(0, 0, kWidth, SidebarDelegate::kRowHeight));
        const QImage idle = paint(row, false);
        // The background is sampled above the button in the same row, so the check needs no fixed
        // row colour.
        EXPECT_FALSE(hasInk(idle, button, idle.pixel(button.center().x(), 0)));
        const QImage hovered = paint(row, true);
        // The dots are darker than the hover tint around them.
        EXPECT_TRUE(hasInk(hovered, button, hovered.pixel(button.left(), button.top())));
    }
}

TEST_F(SidebarDelegatePaintTest, SelectedRequestHasThePrimaryLeftBorderAndTint) {
    // This index is used again after the selection changes, so selecting a request must not
    // rebuild the model's rows.
    const QModelIndex request = model.requestIndex(QStringLiteral("r"));
    const QImage plain = paint(request, false);
    EXPECT_EQ(plain.pixel(0, 5), qRgb(255, 255, 255));

    model.setSelectedRequestId(QStringLiteral("r"));
    const QImage selected = paint(request, false);
    EXPECT_EQ(QColor(selected.pixel(0, 5)), QColor(0x4A7C2E));
    EXPECT_EQ(QColor(selected.pixel(1, 5)), QColor(0x4A7C2E));
    // Beyond the border: the primary container at 30 % over white.
    const QColor tint(selected.pixel(kWidth - 40, 5));
    EXPECT_NE(tint, QColor(Qt::white));
    // 0xCEE9B4 at 30 % over white gives a red of about 240 and a green of about 248; on plain
    // white they would be equal.
    EXPECT_GT(tint.green(), tint.red());
}

} // namespace
} // namespace vantiro
