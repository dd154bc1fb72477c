/*
 * Binds window-wide key combinations to callbacks and separately lists shortcuts as text for
 * display. The constructor creates the QShortcut objects as children of the window, and each one
 * looks up its callback when pressed. The list in entries is written by hand and not derived from
 * those objects, so a changed key has to be changed in both places.
 */
#include "features/home/keyboard_shortcuts.h"

#include "core/i18n/tool_texts.h"

#include <QShortcut>
#include <QWidget>

namespace vantiro {

namespace {

QString native(const QKeySequence& keys) {
    return keys.toString(QKeySequence::NativeText);
}

} // namespace

KeyboardShortcuts::KeyboardShortcuts(QWidget* window, Actions actions) : QObject(window), m_actions(std::move(actions)) {
    // The slots capture this but are connected with the window as context, so this object has to
    // live as long as the window; being its child, it does unless deleted earlier.
    const auto add = [window](const QKeySequence& keys, const QString& name, auto&& slot) {
        auto* shortcut = new QShortcut(keys, window);
        shortcut->setObjectName(name);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, std::forward<decltype(slot)>(slot));
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_N), QStringLiteral("newRequestShortcut"), [this] {
        // Callbacks may be left out: calling an empty std::function would throw, so the key then
        // does nothing.
        if (m_actions.newRequest) {
            m_actions.newRequest();
        }
    });
    add(QKeySequence(Qt::CTRL | Qt::Key_W), QStringLiteral("closeTabShortcut"), [this] {
        if (m_actions.closeTab) {
            m_actions.closeTab();
        }
    });
    // Qt usually reports Shift+Tab as Backtab, so the backward step is bound to both forms.
    // Shortcuts of one direction share an object name, so a lookup by name matches several.
    for (const auto& [keys, step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        add(keys, step > 0 ? QStringLiteral("nextTabShortcut") : QStringLiteral("previousTabShortcut"),
            [this, step = step] {
                if (m_actions.switchTab) {
                    m_actions.switchTab(step);
                }
            });
    }
    add(QKeySequence(Qt::CTRL | Qt::Key_Comma), QStringLiteral("settingsShortcut"), [this] {
        if (m_actions.openSettings) {
            m_actions.openSettings();
        }
    });
}

// Also lists keys that the constructor does not bind, such as those for sending and cancelling.
// Alternatives are joined into one entry, as in Ctrl+Tab / Ctrl+PgDown, and native text follows
// the platform's way of writing keys.
QList<KeyboardShortcuts::Entry> KeyboardShortcuts::entries(const ToolTexts& texts) {
    const QString orSeparator = QStringLiteral(" / ");
    return {
        {native(QKeySequence(Qt::CTRL | Qt::Key_Return)), texts.shortcutSend},
        {native(QKeySequence(Qt::Key_Escape)), texts.shortcutCancelSend},
        {native(QKeySequence(Qt::CTRL | Qt::Key_L)), texts.shortcutFocusUrl},
        {native(QKeySequence(Qt::CTRL | Qt::Key_Z)), texts.shortcutUndoPaste},
        {native(QKeySequence(Qt::CTRL | Qt::Key_N)), texts.shortcutNewRequest},
        {native(QKeySequence(Qt::CTRL | Qt::Key_W)), texts.shortcutCloseTab},
        {native(QKeySequence(Qt::CTRL | Qt::Key_Tab)) + orSeparator + native(QKeySequence(Qt::CTRL | Qt::Key_PageDown)),
         texts.shortcutNextTab},
        {native(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)) + orSeparator +
             native(QKeySequence(Qt::CTRL | Qt::Key_PageUp)),
         texts.shortcutPreviousTab},
        {native(QKeySequence(QKeySequence::Find)), texts.shortcutFind},
        {native(QKeySequence(Qt::CTRL | Qt::Key_Comma)), texts.shortcutSettings},
    };
}

} // namespace vantiro
