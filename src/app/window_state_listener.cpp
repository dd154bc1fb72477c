/*
 * Watches the window's events and writes its geometry to the preferences as it changes. Position
 * and size are written only while the window is neither maximised nor minimised, so the stored
 * values stay those of the normal window; the maximised flag is stored separately. Closing writes
 * the final state once more.
 */
#include "app/window_state_listener.h"

#include "core/preferences/preference_keys.h"
#include "core/preferences/preferences.h"

#include <QEvent>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace vantiro {

// The window owns the listener as its child. The preferences are held by reference and must
// outlive it.
WindowStateListener::WindowStateListener(QWidget& window, Preferences& preferences)
    : QObject(&window), m_window(window), m_preferences(preferences) {
    m_window.installEventFilter(this);
}

bool WindowStateListener::isMaximized() const {
    return m_window.windowState().testFlag(Qt::WindowMaximized);
}

bool WindowStateListener::isMinimized() const {
    return m_window.windowState().testFlag(Qt::WindowMinimized);
}

// pos() and move() both use the frame's top-left corner and size()/resize() the content size, so what is
// written here is exactly what the next start hands back to move() and resize().
void WindowStateListener::writePosition() {
    m_preferences.setDouble(PreferenceKeys::kWindowX, m_window.pos().x());
    m_preferences.setDouble(PreferenceKeys::kWindowY, m_window.pos().y());
}

void WindowStateListener::writeSize() {
    m_preferences.setDouble(PreferenceKeys::kWindowWidth, m_window.size().width());
    m_preferences.setDouble(PreferenceKeys::kWindowHeight, m_window.size().height());
}

void WindowStateListener::onWindowMove() {
    if (!isMaximized() && !isMinimized()) {
        writePosition();
    }
}

void WindowStateListener::onWindowResize() {
    if (!isMaximized() && !isMinimized()) {
        writeSize();
    }
}

void WindowStateListener::onWindowMaximize() {
    m_preferences.setBool(PreferenceKeys::kWindowMaximized, true);
}

void WindowStateListener::onWindowUnmaximize() {
    m_preferences.setBool(PreferenceKeys::kWindowMaximized, false);
    // Move and resize events that came while the window still counted as maximised were skipped,
    // so both values are written here.
    if (!isMinimized()) {
        writePosition();
        writeSize();
    }
}

void WindowStateListener::onWindowClose() {
    const bool maximized = isMaximized();
    m_preferences.setBool(PreferenceKeys::kWindowMaximized, maximized);
    // A window closed while maximised or minimised keeps the normal geometry stored earlier.
    if (!maximized && !isMinimized()) {
        writePosition();
        writeSize();
    }
}

bool WindowStateListener::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_window) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Move:
        onWindowMove();
        break;
    case QEvent::Resize:
        onWindowResize();
        break;
    case QEvent::WindowStateChange: {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool wasMaximized = change->oldState().testFlag(Qt::WindowMaximized);
        // The event carries the old state and the window already has the new one. Only a real
        // transition counts: minimising a window that keeps its maximised flag takes neither
        // branch.
        if (!wasMaximized && isMaximized()) {
            onWindowMaximize();
        } else if (wasMaximized && !isMaximized()) {
            onWindowUnmaximize();
        }
        break;
    }
    case QEvent::Close:
        onWindowClose();
        break;
    default:
        break;
    }
    // The filter only observes; returning true would keep the event, a close included, from
    // reaching the window.
    return false;
}

} // namespace vantiro
