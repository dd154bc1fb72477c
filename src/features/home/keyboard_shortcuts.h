#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace vantiro {

struct ToolTexts;

/// The window's keyboard shortcuts for tabs, requests and settings (Ctrl stands for Command on macOS). The request
/// editor and the response viewer own the shortcuts that act on them (send, URL, cancel, find); all of them are
/// listed by entries() for the settings screen.
class KeyboardShortcuts final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyboardShortcuts)

public:
    struct Actions {
        std::function<void()> newRequest;
        std::function<void()> closeTab;
        std::function<void(int step)> switchTab;
        std::function<void()> openSettings;
    };

    struct Entry {
        QString keys;
        QString description;
    };

    KeyboardShortcuts(QWidget* window, Actions actions);

    /// Every shortcut of the application with what it does, in the interface language, keys in the platform's
    /// own notation.
    [[nodiscard]] static QList<Entry> entries(const ToolTexts& texts);

private:
    Actions m_actions;
};

} // namespace vantiro
