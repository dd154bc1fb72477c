#include "core/theme/app_colors.h"

#include <array>
#include <utility>

namespace vantiro {

namespace {

constexpr QRgb kUnknownMethod = 0x6B7280;

constexpr std::array<std::pair<std::u16string_view, QRgb>, 9> kMethodColors{{
    {u"GET", 0x22C55E},
    {u"POST", 0x3B82F6},
    {u"PUT", 0xF97316},
    {u"PATCH", 0xEAB308},
    {u"DELETE", 0xEF4444},
    {u"HEAD", 0xA855F7},
    {u"OPTIONS", 0x14B8A6},
    {u"CONNECT", 0x6B7280},
    {u"TRACE", 0x78716C},
}};

} // namespace

QColor AppColors::methodColor(const QString& method) {
    const QString upper = method.toUpper();
    for (const auto& [name, rgb] : kMethodColors) {
        if (QStringView(upper) == QStringView(name.data(), qsizetype(name.size()))) {
            return QColor::fromRgb(rgb);
        }
    }
    return QColor::fromRgb(kUnknownMethod);
}

} // namespace vantiro
