#pragma once

#include <QObject>

class QWidget;

namespace vantiro {

class Preferences;

/// Records the main window's place, size and maximised state in the preferences as they change, so the next
/// start can restore them. Watches the window's Qt events and turns them into five window events:
///
/// | Qt event                              | window event | writes                                          |
/// |---------------------------------------|--------------|-------------------------------------------------|
/// | Move                                  | move         | window_x, window_y (not while maximised)        |
/// | Resize                                | resize       | window_width, window_height (not while maximised)|
/// | WindowStateChange into maximised      | maximise     | window_maximized = true                         |
/// | WindowStateChange out of maximised    | unmaximise   | window_maximized = false, then x, y, width, height |
/// | Close                                 | close        | window_maximized; if not maximised x, y, width, height |
///
/// Every event writes at once, with no debounce. A minimised window writes no geometry: some window systems
/// park minimised windows far off screen, and restoring that place would lose the window.
class WindowStateListener final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowStateListener)

public:
    /// Installs itself on `window` and becomes its child.
    WindowStateListener(QWidget& window, Preferences& preferences);
    ~WindowStateListener() override = default;

    void onWindowMove();
    void onWindowResize();
    void onWindowMaximize();
    void onWindowUnmaximize();
    void onWindowClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool isMaximized() const;
    [[nodiscard]] bool isMinimized() const;
    void writePosition();
    void writeSize();

    QWidget& m_window;
    Preferences& m_preferences;
};

} // namespace vantiro
