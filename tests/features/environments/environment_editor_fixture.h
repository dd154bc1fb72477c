/*
 * Builds a real environment editor over a fresh database and gives tests the means to work it as a
 * user does: through clicks, keystrokes, menus and dialogs. Data goes in through the repository
 * first, then start() opens the screen, and the wait helpers poll until panels, rows or dialogs
 * have caught up. AppContext and the current language are shared by the whole process, so
 * TearDown() puts both back for the next test. Helpers that reach into the panels need a started
 * screen.
 */
#pragma once

#include "core/di/app_context.h"
#include "core/i18n/app_localizations.h"
#include "core/preferences/in_memory_preferences.h"
#include "domain/entities/workspace.h"
#include "domain/repositories/environment_repository.h"
#include "domain/repositories/workspace_repository.h"
#include "features/environments/empty_state.h"
#include "features/environments/environment_card.h"
#include "features/environments/environment_editor_screen.h"
#include "features/environments/environment_list_panel.h"
#include "features/environments/variable_list_model.h"
#include "features/environments/variable_list_view.h"
#include "features/environments/variables_panel.h"
#include "providers/provider_scope.h"
#include "widgets/name_dialog.h"
#include "widgets/persistent_text_field.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace vantiro::test_support {

// An environment editor for one workspace of a fresh database in a temporary directory. Tests store what they
// need through the repository first, then start the screen.
class EnvironmentEditorFixture : public testing::Test {
protected:
    // The order matters: AppContext has to be initialized before its workspace repository can
    // store anything, and start() later needs both the scope and the workspace id. If the
    // directory check fails, googletest skips the test body but still runs TearDown().
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppContext::resetForTesting();
        AppContext::initialize(std::filesystem::path(dir.path().toStdString()) / "support");
        workspace = Workspace::create("Shop");
        AppContext::instance().workspaceRepository().save(workspace);
        workspaceId = QString::fromStdString(workspace.id);
        scope = std::make_unique<ProviderScope>();
        scope->provide<Preferences>(preferences);
    }

    // Takes things down in the reverse order of use. The screen goes while the scope and the
    // database still exist, because destroying it can write edits that are still pending.
    void TearDown() override {
        closeDialogs();
        screen.reset();
        // Objects released with deleteLater() wait for an event loop. Sending these events here
        // destroys them now, while the scope and AppContext are still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scope.reset();
        AppContext::resetForTesting();
        // A test may have switched the language, as the clone dialog test does; left in place it
        // would change the texts that later tests compare.
        AppLocalizations::setCurrentLanguage(QStringLiteral("en"));
    }

    static EnvironmentRepository& repository() { return AppContext::instance().environmentRepository(); }

    // The returned object is a copy taken at creation. With active set, the flag changes in the
    // repository through setActive(), so it is also set by hand on the copy to keep both alike.
    Environment addEnvironment(const std::string& name, bool active = false) {
        Environment environment = Environment::create(workspace.id, name);
        repository().save(environment);
        if (active) {
            repository().setActive(workspace.id, environment.id);
            environment.isActive = true;
        }
        return environment;
    }

    EnvironmentVariable addVariable(const std::string& key) {
        EnvironmentVariable variable = EnvironmentVariable::create(workspace.id, key);
        repository().saveVariable(variable);
        return variable;
    }

    // Sets the stored value of a variable in an environment (the value saveVariable/save created).
    void setValue(const EnvironmentVariable& variable, const Environment& environment, const std::string& text,
                  bool secret = false) {
        repository().upsertVariableValue(EnvironmentVariableValue::create(variable.id, environment.id, text, secret));
    }

    // Reads the repository afresh on each call, so it can be polled while a save is awaited. An
    // empty result means an unknown variable or no record for that environment; a stored empty
    // text still counts as a record. Test has_value() before using the result where the record may
    // be absent.
    std::optional<EnvironmentVariableValue> storedValue(const std::string& variableId,
                                                        const std::string& environmentId) const {
        for (const EnvironmentVariable& variable : repository().getVariablesByWorkspaceId(workspace.id)) {
            if (variable.id != variableId) {
                continue;
            }
            for (const EnvironmentVariableValue& value : variable.values) {
                if (value.environmentId == environmentId) {
                    return value;
                }
            }
        }
        return std::nullopt;
    }

    // Call it after the test data is stored. It returns void because ASSERT_TRUE needs that, and
    // it waits for the window to be exposed so that later clicks meet a laid-out screen.
    void start() {
        screen = std::make_unique<EnvironmentEditorScreen>(*scope, workspaceId);
        screen->resize(1000, 640);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }

    // These four follow the screen pointer, so they are valid from start() until the screen is
    // reset.
    EnvironmentListPanel* leftPanel() const { return screen->environmentListPanel(); }
    VariablesPanel* rightPanel() const { return screen->variablesPanel(); }
    VariableListView* view() const { return rightPanel()->listView(); }
    VariableListModel* model() const { return rightPanel()->model(); }

    // Checks each top-level widget itself before its descendants, since findChildren() leaves out
    // the widget it is called on. The visibility test passes over dialogs and menus that are
    // closed but not yet destroyed.
    template <typename T> T* findVisible(const QString& name) const {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<T*>(top);
                found != nullptr && top->objectName() == name && top->isVisible()) {
                return found;
            }
            for (T* candidate : top->findChildren<T*>(name)) {
                if (candidate->isVisible()) {
                    return candidate;
                }
            }
        }
        return nullptr;
    }

    // Polls findVisible() for up to three seconds while events are processed, and returns null on
    // timeout for the caller to assert on.
    template <typename T> T* waitFor(const QString& name) const {
        T* found = nullptr;
        const bool appeared = QTest::qWaitFor([&] { return (found = findVisible<T>(name)) != nullptr; }, 3000);
        return appeared ? found : nullptr;
    }

    // The visible content of the right panel: the page its stack shows.
    QWidget* rightContent() const { return rightPanel()->findChild<QStackedWidget*>()->currentWidget(); }

    // Several situations share one page name and differ in their text, so a test that cares which
    // one is shown has to compare the text too.
    bool waitForRightContent(const char* objectName) const {
        return QTest::qWaitFor(
            [&] { return rightContent() != nullptr && rightContent()->objectName() == QLatin1String(objectName); },
            3000);
    }

    // A matching count does not prove that the contents are new: switching between environments
    // leaves it unchanged. Wait on rowText() for that.
    bool waitForRows(int count) const {
        return QTest::qWaitFor([&] { return view()->isVisible() && model()->rowCount() == count; }, 3000);
    }

    bool waitForCards(int count) const {
        return QTest::qWaitFor([&] { return leftPanel()->cards().size() == count && leftPanel()->isVisible(); }, 3000);
    }

    // The marker keeps a missing row apart from a row whose value is empty.
    QString rowText(const std::string& variableId) const {
        const VariableListModel::Row* row = model()->rowFor(QString::fromStdString(variableId));
        return row == nullptr ? QStringLiteral("<no row>") : row->text;
    }

    // Clicks the variable's value field and types into the field that opens.
    PersistentTextField* typeInto(const std::string& variableId, const QString& text, bool replace = false) {
        const QString id = QString::fromStdString(variableId);
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->fieldCenter(id));
        // Asked for straight after the click, so the field has to open while the click is being
        // handled.
        PersistentTextField* field = view()->openFieldFor(id);
        if (field == nullptr) {
            // ASSERT macros cannot be used in a function that returns a value, hence the recorded
            // failure and the null result.
            ADD_FAILURE() << "no field opened for " << variableId;
            return nullptr;
        }
        if (replace) {
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
        } else {
            // Puts the cursor at the end without selecting, so the text is appended: "d-token" and
            // "-2" give "d-token-2".
            field->end(false);
        }
        QTest::keyClicks(field, text);
        return field;
    }

    QMenu* openCardMenu(const Environment& environment) {
        EnvironmentCard* card = leftPanel()->cardFor(QString::fromStdString(environment.id));
        if (card == nullptr) {
            ADD_FAILURE() << "no card for " << environment.name;
            return nullptr;
        }
        QTest::mouseClick(card->menuButton(), Qt::LeftButton);
        // The menu is looked up by a name that all cards share, so close one menu before opening
        // the next.
        return waitFor<QMenu>(QStringLiteral("environmentActionsMenu"));
    }

    // A test that stops halfway can leave a dialog or menu open, which findVisible() would then
    // find in the next test. Dialogs are rejected, so they end as cancelled.
    static void closeDialogs() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog != nullptr && dialog->isVisible()) {
                dialog->reject();
            }
            if (auto* menu = qobject_cast<QMenu*>(top); menu != nullptr && menu->isVisible()) {
                menu->close();
            }
        }
    }

    // Members are destroyed in reverse order, so the directory outlives the scope and the screen
    // declared below it.
    QTemporaryDir dir;
    InMemoryPreferences preferences;
    Workspace workspace;
    QString workspaceId;
    std::unique_ptr<ProviderScope> scope;
    std::unique_ptr<EnvironmentEditorScreen> screen;
};

} // namespace vantiro::test_support
