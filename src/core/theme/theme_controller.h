#pragma once

#include <QObject>

#include <functional>

class QApplication;

namespace vantiro {

class AppTheme;

/// Applies the light or dark theme to the application and follows the system's appearance while running.
///
/// Qt 6.4 has no colour-scheme query (QStyleHints::colorScheme arrives in 6.5), so the system's appearance is
/// read from the platform palette: the system is dark when its window colour is darker than its text. Platform
/// themes report an appearance switch with QEvent::ThemeChange (macOS, Windows, KDE); on platform themes that
/// never change their palette (plain X11/Wayland without a desktop theme plug-in) the theme chosen at start stays.
class ThemeController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemeController)

public:
    /// Answers whether the system currently prefers a dark appearance.
    using AppearanceProbe = std::function<bool()>;

    /// Applies the theme matching the system at once. `probe` replaces the platform palette reading (tests).
    explicit ThemeController(QApplication& application, AppearanceProbe probe = {}, QObject* parent = nullptr);
    ~ThemeController() override;

    [[nodiscard]] bool isDark() const { return m_dark; }

    /// Reads the system's appearance again and switches the theme if it changed.
    void refresh();

    /// True when a palette looks dark: its window background is darker than its window text.
    [[nodiscard]] static bool isDarkPalette(const QPalette& palette);

signals:
    void themeChanged(bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool systemPrefersDark();
    void apply(const AppTheme& theme);

    QApplication& m_application;
    AppearanceProbe m_probe;
    bool m_dark = false;
    bool m_refreshPending = false;
};

} // namespace vantiro
