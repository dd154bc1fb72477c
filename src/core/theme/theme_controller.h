#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QApplication;
class QWidget;

namespace vantiro {

class AppTheme;

/// Applies the light or dark theme to the application and follows the system's appearance while running.
///
/// Qt 6.4 has no colour-scheme query (QStyleHints::colorScheme arrives in 6.5), so the system's appearance is
/// read from the platform palette: the system is dark when its window colour is darker than its text. Platform
/// themes report an appearance switch with QEvent::ThemeChange (macOS, Windows, KDE); on platform themes that
/// never change their palette (plain X11/Wayland without a desktop theme plug-in) the theme chosen at start stays.
///
/// A switch while running is not a jump: every visible window shows a picture of itself in the old theme over the
/// new one and fades it out over kCrossFadeMs, so the change reads as one smooth transition.
class ThemeController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemeController)

public:
    /// How long the change from one theme to the other takes on screen.
    static constexpr int kCrossFadeMs = 200;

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
    // Lays a picture of every visible window, as it looks now, over that window; returns the overlays.
    [[nodiscard]] static QList<QWidget*> coverWindowsWithTheirPicture();
    static void fadeOut(const QList<QWidget*>& overlays);

    QApplication& m_application;
    AppearanceProbe m_probe;
    bool m_dark = false;
    bool m_refreshPending = false;
};

} // namespace vantiro
