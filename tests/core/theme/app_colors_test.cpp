#include "core/theme/app_colors.h"

#include "support/param_name.h"

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(Methods, MethodColorTest,
                         ::testing::Values(MethodColorCase{"GET", 0x22C55E}, MethodColorCase{"get", 0x22C55E},
                                           MethodColorCase{"POST", 0x3B82F6}, MethodColorCase{"PUT", 0xF97316},
                                           MethodColorCase{"patch", 0xEAB308}, MethodColorCase{"DELETE", 0xEF4444},
                                           MethodColorCase{"HEAD", 0xA855F7}, MethodColorCase{"Options", 0x14B8A6},
                                           MethodColorCase{"CONNECT", 0x6B7280}, MethodColorCase{"TRACE", 0x78716C},
                                           MethodColorCase{"PURGE", 0x6B7280}, MethodColorCase{"", 0x6B7280},
                                           MethodColorCase{" GET", 0x6B7280}),
                         [](const ::testing::TestParamInfo<MethodColorCase>& info) {
                             const bool padded = info.param.method[0] == ' ';
                             return test_support::paramName(info.param.method) + (padded ? "_LeadingSpace" : "");
                         });

} // namespace
} // namespace vantiro
