#pragma once

#include <QColor>

namespace vantiro {

/// The named colours of one theme. Screens take every colour they draw from here (through
/// `AppTheme::current().colors()`), never from literals, so both themes stay consistent.
struct ColorScheme {
    bool dark = false;

    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;

    /// Page background behind cards and panels.
    QColor background;
    /// Cards, fields, the active tab chip.
    QColor surface;
    /// Main text and icons.
    QColor onSurface;
    /// Muted text and icons (hints, inactive tab icons, secondary lines).
    QColor onSurfaceVariant;
    /// Raised surfaces, from the least to the most tinted (tab strip: low; environment chip: high).
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    /// Borders of fields and outlined buttons.
    QColor outline;
    /// Subtle borders, dividers and grips.
    QColor outlineVariant;
    /// Divider lines and the sidebar's resize grip.
    QColor divider;
    /// The tab strip's background, and the active tab chip raised on it.
    QColor tabStrip;
    QColor activeTab;
    /// The background of the selected row of a list (the request of the active tab in the sidebar).
    QColor selectedRow;
    /// The top bar.
    QColor appBar;
    QColor onAppBar;
    /// Tooltips and transient messages.
    QColor inverseSurface;
    QColor onInverseSurface;

    friend bool operator==(const ColorScheme&, const ColorScheme&) = default;
};

} // namespace vantiro
