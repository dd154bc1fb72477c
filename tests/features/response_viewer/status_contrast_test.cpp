#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "features/response_viewer/response_status.h"

#include <gtest/gtest.h>

namespace vantiro {
namespace {

struct ThemeCase {
    const char* name;
    const AppTheme& (*theme)();
};

class StatusContrastTest : public testing::TestWithParam<ThemeCase> {};

// The code's badge carries white text, and the status text lies on the bar's tint: both read at 4.5 : 1 for every
// class of code in both themes.
TEST_P(StatusContrastTest, BadgeAndStatusTextReachFourAndAHalfToOne) {
    const QColor surface = GetParam().theme().colors().surface;
    for (const int status : {0, 101, 200, 204, 301, 304, 400, 404, 500, 503}) {
        EXPECT_GE(AppColors::contrastRatio(Qt::white, ResponseStatus::badgeColor(status)), AppColors::kMinimumContrast)
            << status;
        EXPECT_GE(AppColors::contrastRatio(ResponseStatus::textColor(status, surface),
                                           ResponseStatus::barColor(status, surface)),
                  AppColors::kMinimumContrast)
            << status;
        EXPECT_NEAR(ResponseStatus::badgeColor(status).hslHue(), ResponseStatus::color(status).hslHue(), 3) << status;
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, StatusContrastTest,
                         testing::Values(ThemeCase{"Light", &AppTheme::light}, ThemeCase{"Dark", &AppTheme::dark}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantiro
