#pragma once

#include "core/theme/color_scheme.h"

#include <QPalette>
#include <QString>

namespace vantiro {

/// One of the application's two themes: its colour scheme, the palette and the style sheet built from it.
///
/// The style sheet gives buttons a look by their `kind` property, so screens pick a role instead of colours:
/// `button->setProperty("kind", "filled")` (primary background), "danger" (error background), "tonal"
/// (secondary container), "outlined" (the default look) or "text" (no border, no background).
/// A widget with the property `role` set to "appBar" gets the top bar's background and height.
///
/// When the theme switches while running, every widget receives a QEvent::StyleChange once the new theme is
/// current and the style sheet has been re-applied: widgets that colour themselves re-read current() then.
class AppTheme final {
public:
    /// Height of the top bar in logical pixels.
    static constexpr int kToolbarHeight = 40;

    [[nodiscard]] static const AppTheme& light();
    [[nodiscard]] static const AppTheme& dark();

    /// The theme in use: light until the theme controller has applied one.
    [[nodiscard]] static const AppTheme& current();
    static void setCurrent(const AppTheme& theme);

    [[nodiscard]] const ColorScheme& colors() const { return m_colors; }
    [[nodiscard]] bool isDark() const { return m_colors.dark; }
    [[nodiscard]] const QPalette& palette() const { return m_palette; }
    [[nodiscard]] const QString& styleSheet() const { return m_styleSheet; }

    /// `color` with its alpha channel set to `opacity` (0 to 1), for tints such as "primary at 30 %".
    [[nodiscard]] static QColor withOpacity(const QColor& color, double opacity);
    /// A colour as style-sheet text ("#rrggbb", or "rgba(r, g, b, a)" when translucent).
    [[nodiscard]] static QString css(const QColor& color);

    explicit AppTheme(ColorScheme colors);

private:
    ColorScheme m_colors;
    QPalette m_palette;
    QString m_styleSheet;
};

} // namespace vantiro
