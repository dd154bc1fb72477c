/*
 * Sends real key presses to the main screen and reads the effect from the shared tab state or from
 * the dialog that opens. The fixture leaves three tabs named A, B and C with the first one active,
 * so each expected index can be followed by hand. A separate test without a screen checks the list
 * of shortcuts in both languages.
 */
#include "home_fixture.h"

#include "core/i18n/tool_texts.h"
#include "domain/entities/collection.h"
#include "domain/entities/http_request.h"
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/request_repository.h"
#include "features/home/keyboard_shortcuts.h"
#include "providers/workspace_tabs.h"

#include <QDialog>

namespace vantiro {
namespace {

// Three open request tabs in one collection; the keys arrive at whatever has the focus, as a user's would.
class KeyboardShortcutsTest : public HomeFixture {
protected:
    void SetUp() override {
        const std::vector<Workspace> stored = seed({"W"});
        workspaceId = QString::fromStdString(stored.front().id);
        const Collection collection = Collection::create(stored.front().id, "C");
        AppContext::instance().collectionRepository().save(collection);
        // The workspace and the collection are stored before the screen starts, so it finds them
        // when it is built.
        start(stored.front().id);
        tabs = scope->watch(workspaceTabsProvider);
        for (const char* name : {"A", "B", "C"}) {
            const HttpRequest request = HttpRequest::create(collection.id, name);
            AppContext::instance().requestRepository().save(request);
            tabs->openRequestTab(workspaceId, QString::fromStdString(request.id), QString::fromUtf8(name));
        }
        // Opening tabs may move the active one, so the index is set back to 0 as the common
        // starting point.
        tabs->setActiveTab(workspaceId, 0);
        QCoreApplication::processEvents();
    }

    void press(int key, Qt::KeyboardModifiers modifiers) const {
        // Before anything has taken the focus there is no focus widget, and the key goes to the
        // screen itself.
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : screen.get();
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        QCoreApplication::processEvents();
    }

    int active() const { return tabs->activeTabIndexFor(workspaceId); }

    QString workspaceId;
    Subscription<WorkspaceTabs> tabs;
};

TEST_F(KeyboardShortcutsTest, TabKeysMoveThroughTheTabsBothWaysAndWrapAround) {
    // Starting from 0 with three tabs, the keys lead to 1, 2, 0, 2 and 1. The third step wraps at
    // the end and the fourth at the beginning.
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(active(), 1);
    press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(active(), 2);
    press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(active(), 0);
    press(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(active(), 2);
    // Qt reports Tab pressed together with Shift as Key_Backtab, so the backward shortcut has to
    // be sent in this form.
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(active(), 1);
}

TEST_F(KeyboardShortcutsTest, CtrlW_ClosesTheActiveTab) {
    // The middle tab is chosen so that A and C remaining proves that the active tab was closed,
    // not simply the first or the last.
    tabs->setActiveTab(workspaceId, 1);
    press(Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(tabs->tabsFor(workspaceId).size(), 2U);
    EXPECT_EQ(tabs->tabsFor(workspaceId).at(0).title, QStringLiteral("A"));
    EXPECT_EQ(tabs->tabsFor(workspaceId).at(1).title, QStringLiteral("C"));
}

TEST_F(KeyboardShortcutsTest, CtrlComma_OpensTheSettingsAndCtrlN_AsksForANewRequest) {
    press(Qt::Key_Comma, Qt::ControlModifier);
    const std::optional<TabData> settings = tabs->activeTabFor(workspaceId);
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->type, TabType::Settings);

    press(Qt::Key_N, Qt::ControlModifier);
    // The dialog appears on its own time, so it is waited for instead of looked up at once.
    EXPECT_NE(waitFor<QDialog>("newRequestDialog"), nullptr);
}

TEST(KeyboardShortcutsList, NamesEveryShortcutInBothLanguages) {
    for (const char* language : {"en", "es"}) {
        const QList<KeyboardShortcuts::Entry> entries =
            KeyboardShortcuts::entries(ToolTexts::forLanguage(QString::fromUtf8(language)));
        EXPECT_EQ(entries.size(), 10);
        for (const KeyboardShortcuts::Entry& entry : entries) {
            EXPECT_FALSE(entry.keys.isEmpty());
            EXPECT_FALSE(entry.description.isEmpty());
        }
    }
    // English texts shown for Spanish would pass the checks for non-empty entries, so one
    // description is compared with its exact translation.
    EXPECT_EQ(KeyboardShortcuts::entries(ToolTexts::forLanguage(QStringLiteral("es"))).at(0).description,
              QStringLiteral("Enviar la petición"));
}

} // namespace
} // namespace vantiro
