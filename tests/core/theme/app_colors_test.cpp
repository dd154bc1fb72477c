/*
 * Checks the colours given to HTTP methods and the contrast arithmetic that keeps their badges
 * readable. Fixed figures pin the base colours and the ratio function first; the theme tests then
 * rely on that ratio to judge each badge's text against its background. The hue check stops a
 * colour from reaching the needed contrast by turning into a different one.
 */
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include "support/param_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vantiro {
namespace {

struct MethodColorCase {
    const char* method;
    QRgb expected;
};

class MethodColorTest : public ::testing::TestWithParam<MethodColorCase> {};

TEST_P(MethodColorTest, MapsMethodTextCaseInsensitively) {
    const auto& param = GetParam();
    EXPECT_EQ(AppColors::methodColor(QString::fromUtf8(param.method)), QColor::fromRgb(param.expected)) << param.method;
}

// Methods outside the known set share the grey of CONNECT, and so does an empty one. Letter case
// is ignored but spaces are not trimmed, so " GET" is treated as unknown.
INSTANTIATE_TEST_SUITE_P(Methods, MethodColorTest,
                         ::testing::Values(MethodColorCase{"GET", 0x22C55E}, MethodColorCase{"get", 0x22C55E},
                                           MethodColorCase{"POST", 0x3B82F6}, MethodColorCase{"PUT", 0xF97316},
                                           MethodColorCase{"patch", 0xEAB308}, MethodColorCase{"DELETE", 0xEF4444},
                                           MethodColorCase{"HEAD", 0xA855F7}, MethodColorCase{"Options", 0x14B8A6},
                                           MethodColorCase{"CONNECT", 0x6B7280}, MethodColorCase{"TRACE", 0x78716C},
                                           MethodColorCase{"PURGE", 0x6B7280}, MethodColorCase{"", 0x6B7280},
                                           MethodColorCase{" GET", 0x6B7280}),
                         [](const ::testing::TestParamInfo<MethodColorCase>& info) {
                             // Keeps the padded case's name apart from plain GET. An empty method
                             // is fine here, as index 0 then reads the terminating zero.
                             const bool padded = info.param.method[0] == ' ';
                             return test_support::paramName(info.param.method) + (padded ? "_LeadingSpace" : "");
                         });

TEST(ContrastTest, Ratio_IsTheWcagFigure) {
    // Black on white is the largest ratio: (1 + 0.05) / (0 + 0.05) = 21. A colour against itself
    // gives 1, the smallest.
    EXPECT_DOUBLE_EQ(AppColors::contrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(AppColors::contrastRatio(QColor(0x22C55E), QColor(0x22C55E)), 1.0);
    // The figure measured on the GET badge before its text was darkened.
    EXPECT_NEAR(AppColors::contrastRatio(QColor(0x22C55E), QColor(0xDEF7E7)), 2.0, 0.05);
    EXPECT_NEAR(AppColors::contrastRatio(Qt::white, QColor(0x22C55E)), 2.28, 0.01);
}

// Hue is a circle from 0 to 1, so the shorter way round counts. For 0.99 and 0.01, d is 0.98, the
// other way is 0.02, and the result is 7.2 degrees.
double hueDistance(const QColor& a, const QColor& b) {
    const double d = std::abs(a.toHsl().hslHueF() - b.toHsl().hslHueF());
    return std::min(d, 1.0 - d) * 360.0;
}

struct ThemeCase {
    const char* name;
    // Held as a function pointer, so the theme is fetched when a test runs, not while the
    // parameter list is being built.
    const AppTheme& (*theme)();
};

class MethodContrastTest : public ::testing::TestWithParam<ThemeCase> {};

// Every method's badge text reads at 4.5 : 1 on its badge in both themes and keeps the hue it is known by.
TEST_P(MethodContrastTest, EveryBadgeTextReachesFourAndAHalfToOneInItsOwnHue) {
    const QColor surface = GetParam().theme().colors().surface;
    // "X" stands for methods outside the known set, whose fallback colour must be readable too.
    for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS", "CONNECT", "TRACE", "X"}) {
        const QString name = QString::fromUtf8(method);
        const QColor text = AppColors::methodTextColor(name, surface);
        // Contrast is measured against the fill blended over the theme's surface, since that is
        // the background the text is seen on.
        const QColor badge = AppColors::composite(AppColors::methodFillColor(name), surface);
        EXPECT_GE(AppColors::contrastRatio(text, badge), AppColors::kMinimumContrast) << method;
        EXPECT_LE(hueDistance(text, AppColors::methodColor(name)), 3.0) << method;
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, MethodContrastTest,
                         ::testing::Values(ThemeCase{"Light", &AppTheme::light}, ThemeCase{"Dark", &AppTheme::dark}),
                         [](const auto& info) { return std::string(info.param.name); });

// Colours with enough contrast must come back exactly equal, both dark on light and light on dark.
TEST(ContrastTest, ReadableOn_LeavesAColourThatAlreadyReadsAsItIs) {
    EXPECT_EQ(AppColors::readableOn(QColor(0x1E3A8A), Qt::white), QColor(0x1E3A8A));
    EXPECT_EQ(AppColors::readableOn(QColor(0xFDE68A), QColor(0x1A1C1E)), QColor(0xFDE68A));
}

} // namespace
} // namespace vantiro
