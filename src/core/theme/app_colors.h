#pragma once

#include <QColor>
#include <QString>

namespace vantiro {

/// The colour of each HTTP method, shared by the method badges of the sidebar and the request editor, and the
/// arithmetic that keeps coloured text readable.
class AppColors final {
public:
    AppColors() = delete;

    /// The contrast every coloured text keeps against what it is drawn on (WCAG AA for normal text).
    static constexpr double kMinimumContrast = 4.5;

    /// The method's colour (its hue); the text is compared in upper case and unknown methods are grey.
    [[nodiscard]] static QColor methodColor(const QString& method);
    /// The pale fill of a method's badge.
    [[nodiscard]] static QColor methodFillColor(const QString& method);
    /// The method's text on its badge drawn over `surface`: its colour, darkened or lightened as needed.
    [[nodiscard]] static QColor methodTextColor(const QString& method, const QColor& surface);

    /// The WCAG contrast ratio of two colours, from 1 to 21; translucent colours count as drawn on black.
    [[nodiscard]] static double contrastRatio(const QColor& a, const QColor& b);
    /// `over` painted on the opaque `under`.
    [[nodiscard]] static QColor composite(const QColor& over, const QColor& under);
    /// `color` with its hue and saturation kept, made darker on a light background or lighter on a dark one until
    /// it reaches `ratio` against `background` (as far as black or white allow); unchanged when it already does.
    [[nodiscard]] static QColor readableOn(const QColor& color, const QColor& background,
                                           double ratio = kMinimumContrast);
};

} // namespace vantiro
