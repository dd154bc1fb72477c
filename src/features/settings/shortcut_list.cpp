/*
 * Fills a two-column grid once, at construction, with one row per entry from KeyboardShortcuts,
 * using the texts current at that moment.
 */
#include "features/settings/shortcut_list.h"

#include "core/i18n/tool_texts.h"
#include "features/home/keyboard_shortcuts.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>

namespace vantiro {

ShortcutList::ShortcutList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shortcutList"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    QFont keysFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    keysFont.setPixelSize(12);
    int row = 0;
    for (const KeyboardShortcuts::Entry& entry : KeyboardShortcuts::entries(ToolTexts::current())) {
        // Each row repeats the same two object names, so a lookup by name finds one label per
        // shortcut rather than a single one.
        auto* keys = new QLabel(entry.keys, this);
        keys->setObjectName(QStringLiteral("shortcutKeysLabel"));
        keys->setFont(keysFont);
        auto* description = new QLabel(entry.description, this);
        description->setObjectName(QStringLiteral("shortcutDescriptionLabel"));
        grid->addWidget(keys, row, 0);
        grid->addWidget(description, row, 1);
        ++row;
    }
    // Spare width goes to the descriptions, so the keys column stays as narrow as its longest
    // entry.
    grid->setColumnStretch(1, 1);
}

} // namespace vantiro
