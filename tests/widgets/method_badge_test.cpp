/*
 * Checks the three sides of MethodBadge: the label and colours of a badge object, the size
 * computed for a label, and the pixels painted into an image. The last two go through static
 * functions that take the method text directly, without a badge object.
 */
#include "widgets/method_badge.h"

#include "support/param_name.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace vantiro {
namespace {

struct BadgeCase {
    const char* method;
    const char* label;
    const char* color;
};

class MethodBadgeTest : public testing::TestWithParam<BadgeCase> {};

// The hue may differ by 3 degrees, because darkening a colour and rounding its channels can shift
// it slightly.
TEST_P(MethodBadgeTest, ShowsUpperCaseMethodInItsHueOverAFaintFill) {
    const BadgeCase& c = GetParam();
    MethodBadge badge(QString::fromUtf8(c.method));
    EXPECT_EQ(badge.label(), QString::fromUtf8(c.label));
    // The text keeps the method's hue, darkened as far as it must be to read on the fill.
    EXPECT_NEAR(badge.textColor().hslHue(), QColor(QString::fromUtf8(c.color)).hslHue(), 3);
    EXPECT_LE(badge.textColor().lightness(), QColor(QString::fromUtf8(c.color)).lightness());
    // rgb() leaves out the transparency, so this compares the pure colour and the next line checks
    // the 15 % opacity.
    EXPECT_EQ(badge.fillColor().rgb(), QColor(QString::fromUtf8(c.color)).rgb());
    EXPECT_NEAR(badge.fillColor().alphaF(), 0.15, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Methods, MethodBadgeTest,
                         testing::Values(BadgeCase{"GET", "GET", "#22C55E"}, BadgeCase{"patch", "PATCH", "#EAB308"},
                                         BadgeCase{"Delete", "DELETE", "#EF4444"},
                                         BadgeCase{"options", "OPTIONS", "#14B8A6"},
                                         BadgeCase{"fetch", "FETCH", "#6B7280"}, BadgeCase{"", "", "#6B7280"}),
                         [](const testing::TestParamInfo<BadgeCase>& info) {
                             // Method texts are free-form, while gtest accepts only letters,
                             // digits and underscores in a test name.
                             return test_support::paramName(info.param.method);
                         });

TEST(MethodBadgeSize, IsAsHighAsAskedAndWidensWithTheLabel) {
    const QFont font;
    const QSize get = MethodBadge::badgeSize(QStringLiteral("get"), font, 10, 14, 4);
    const QSize options = MethodBadge::badgeSize(QStringLiteral("options"), font, 10, 14, 4);
    EXPECT_EQ(get.height(), 14);
    EXPECT_GT(options.width(), get.width());
    // The label is upper-cased before it is measured.
    EXPECT_EQ(get, MethodBadge::badgeSize(QStringLiteral("GET"), font, 10, 14, 4));
}

TEST(MethodBadgePaint, FillsTheBoxWithTheMethodTint) {
    QImage image(60, 14, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter, and with it the painting, before the image is read.
        QPainter painter(&image);
        MethodBadge::paintBadge(&painter, QRect(0, 0, 60, 14), QStringLiteral("delete"), QFont(), 10);
    }
    // A pixel inside the box but away from the text carries the red tint over white.
    const QColor corner = image.pixelColor(2, 7);
    // #EF4444 at 15 % over white gives a red of about 253 and a green of about 227. On an
    // untouched white image both are 255 and both checks fail.
    EXPECT_GT(corner.red(), corner.green());
    EXPECT_LT(corner.green(), 255);
}

} // namespace
} // namespace vantiro
