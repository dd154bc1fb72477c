/*
 * Gives each HTTP method a colour and works out text that can be read on it. methodFillColor()
 * thins the colour to a translucent badge fill, methodTextColor() lays that fill over the real
 * surface and asks readableOn() for text that contrasts with the result, and contrastRatio()
 * supplies the measure from relative luminance. Results depend only on the arguments and
 * constants.
 */
#include "core/theme/app_colors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace vantiro {

namespace {

constexpr QRgb kUnknownMethod = 0x6B7280;
constexpr double kBadgeFillOpacity = 0.15;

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

// Undoes the sRGB gamma curve, because luminance is a weighted sum of linear light: a channel of
// 0.5 counts as about 0.214.
double channel(double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color) {
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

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

QColor AppColors::methodFillColor(const QString& method) {
    QColor fill = methodColor(method);
    fill.setAlphaF(kBadgeFillOpacity);
    return fill;
}

QColor AppColors::methodTextColor(const QString& method, const QColor& surface) {
    return readableOn(methodColor(method), composite(methodFillColor(method), surface));
}

double AppColors::contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor AppColors::composite(const QColor& over, const QColor& under) {
    const double alpha = over.alphaF();
    const auto mix = [alpha](double top, double bottom) { return top * alpha + bottom * (1.0 - alpha); };
    return QColor::fromRgbF(float(mix(over.redF(), under.redF())), float(mix(over.greenF(), under.greenF())),
                            float(mix(over.blueF(), under.blueF())));
}

// The background's luminance picks the direction. Near 0.18 white and black contrast with it about
// equally, 1.05 / 0.23 against 0.23 / 0.05, both close to 4.6, so the side with more room is taken
// and the default 4.5 can be reached.
QColor AppColors::readableOn(const QColor& color, const QColor& background, double ratio) {
    const QColor opaque = composite(color, background);
    if (contrastRatio(opaque, background) >= ratio) {
        return opaque;
    }
    // Lightness alone moves, in steps of 1/255, so the hue the user knows the method or status by stays.
    const bool lighten = luminance(background) < 0.18;
    const QColor hsl = opaque.toHsl();
    const float hue = hsl.hslHueF();
    const float saturation = hsl.hslSaturationF();
    float lightness = hsl.lightnessF();
    QColor candidate = opaque;
    // 256 steps of 1/255 span the whole lightness range, so the search can reach black or white
    // from any start.
    for (int step = 0; step < 256; ++step) {
        lightness = std::clamp(lightness + (lighten ? 1.0F : -1.0F) / 255.0F, 0.0F, 1.0F);
        candidate = QColor::fromHslF(hue, saturation, lightness).toRgb();
        if (contrastRatio(candidate, background) >= ratio || lightness <= 0.0F || lightness >= 1.0F) {
            break;
        }
    }
    return candidate;
}

} // namespace vantiro
