/*
 * Gives the request editor tests a fresh application context in a temporary directory, with a
 * saved workspace, collection and request. A test calls open() to build and load the editor,
 * drives its widgets through the lookup and typing helpers, calls waitForSave() where an edit must
 * have been written, and then compares storedVersions() or storedHeaders(), which read the
 * repository and not the editor. The context is shared by the whole process, so SetUp and TearDown
 * both reset it. Derived fixtures extend the two and have to call them.
 */
#pragma once

#include "core/di/app_context.h"
#include "core/i18n/app_localizations.h"
#include "core/preferences/in_memory_preferences.h"
#include "domain/entities/collection.h"
#include "domain/entities/http_request.h"
#include "domain/entities/workspace.h"
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/request_repository.h"
#include "domain/repositories/workspace_repository.h"
#include "features/request_editor/method_selector.h"
#include "features/request_editor/request_editor_screen.h"
#include "features/request_editor/script_code_editor.h"
#include "providers/provider_scope.h"
#include "providers/workspace_tabs.h"
#include "widgets/header_field.h"
#include "widgets/header_table.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace vantiro {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HeaderRow. The enabled flag prints as 1 or 0.
inline void PrintTo(const HeaderRow& row, std::ostream* os) {
    *os << "{\"" << row.key.toStdString() << "\", \"" << row.value.toStdString() << "\", " << row.enabled << "}";
}

// A request editor over a fresh database holding one workspace, one collection and one request without versions.
class EditorFixture : public testing::Test {
protected:
    void SetUp() override {
        // Drops a context that is still set up in this process before initialising one in this
        // test's own directory.
        AppContext::resetForTesting();
        AppContext::initialize(std::filesystem::path(dir.path().toStdString()) / "support");
        scope = std::make_unique<ProviderScope>();
        // Provided before the first watch, so that what the scope builds from here on can find the
        // in-memory preferences.
        scope->provide<Preferences>(preferences);
        tabs = scope->watch(workspaceTabsProvider);
        workspace = Workspace::create("W");
        // Saved from the parent down: the collection carries the workspace's id and the request
        // the collection's id.
        AppContext::instance().workspaceRepository().save(workspace);
        collection = Collection::create(workspace.id, "C");
        AppContext::instance().collectionRepository().save(collection);
        request = HttpRequest::create(collection.id, "R");
        repo().save(request);
    }

    // Releases things in the reverse order of their creation: the editor was built on the scope,
    // and the tabs subscription came from it. The context goes last.
    void TearDown() override {
        editor.reset();
        // Objects handed to deleteLater() are destroyed here, while the scope and the repositories
        // still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tabs.reset();
        scope.reset();
        AppContext::resetForTesting();
        // The language is static state and would carry over into the next test.
        AppLocalizations::setCurrentLanguage(QStringLiteral("en"));
    }

    static RequestRepository& repo() { return AppContext::instance().requestRepository(); }
    QString workspaceId() const { return QString::fromStdString(workspace.id); }
    QString requestId() const { return QString::fromStdString(request.id); }

    // Opens (or reopens) the editor of the request and waits until it has loaded.
    void open() {
        // Destroys the old editor first; the assignment below on its own would build the new one
        // while the old one still lives.
        editor.reset();
        editor = std::make_unique<RequestEditorScreen>(*scope, workspaceId(), requestId());
        editor->resize(900, 600);
        editor->show();
        // A failed ASSERT returns from this helper but not from the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !editor->isLoading(); }, 3000));
    }

    // Waits for the automatic save of the last edit.
    void waitForSave() const {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !editor->hasPendingChanges(); }, 3000));
    }

    // Uses EXPECT because ASSERT needs a function returning void. A missing widget is therefore
    // reported by name and null is returned to the caller.
    template <typename T> T* child(const char* name) const {
        T* found = editor->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit* urlField() const { return child<QLineEdit>("urlLineEdit"); }
    HeaderTable* params() const { return child<HeaderTable>("paramsHeaderTable"); }
    HeaderTable* headers() const { return child<HeaderTable>("headersHeaderTable"); }
    QTabWidget* sections() const { return child<QTabWidget>("requestSectionsTabWidget"); }
    // The JSON body's code editor.
    ScriptCodeEditor* jsonEditor() const { return child<ScriptCodeEditor>("jsonBodyEditor"); }
    QsciScintilla* bodyField() const { return jsonEditor()->scintilla(); }

    // The tests here use index 1 for the headers and 2 for the body. Pending events are processed
    // so that the section is laid out before input is sent to it.
    void showSection(int index) const {
        sections()->setCurrentIndex(index);
        QCoreApplication::processEvents();
    }

    void typeUrl(const QString& text) const {
        urlField()->setFocus();
        // Moves the cursor to the end without selecting, so typing appends to the URL instead of
        // replacing it.
        urlField()->end(false);
        QTest::keyClicks(urlField(), text);
    }

public:
    // Types like a keyboard would; characters beyond ASCII arrive as key events carrying their text.
    static void typeText(QWidget* widget, const QString& text) {
        for (const QChar c : text) {
            // "a" goes through keyClicks, while "é" (U+00E9, not below 0x80) is sent as a press
            // and a release that carry the text.
            if (c.unicode() < 0x80) {
                QTest::keyClicks(widget, QString(c));
            } else {
                QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    }

    // Types a row into the given line of a table, adding lines as needed.
    static void typeRow(HeaderTable* table, int line, const QString& key, const QString& value, bool enabled = true) {
        while (table->lineCount() <= line) {
            QTest::mouseClick(table->addButton(), Qt::LeftButton);
        }
        typeText(table->keyField(line), key);
        typeText(table->valueField(line), value);
        // The click toggles the box, which relies on the line being enabled beforehand.
        if (!enabled) {
            QTest::mouseClick(table->enabledBox(line), Qt::LeftButton);
        }
    }

protected:
    std::vector<RequestVersion> storedVersions() const { return repo().getVersionsByRequestId(request.id); }
    std::vector<Header> storedHeaders() const { return repo().getRequestHeaders(request.id); }

    // Declared first and so destroyed last, after the members that may still use files in it.
    QTemporaryDir dir;
    InMemoryPreferences preferences;
    std::unique_ptr<ProviderScope> scope;
    Subscription<WorkspaceTabs> tabs;
    Workspace workspace;
    Collection collection;
    HttpRequest request;
    std::unique_ptr<RequestEditorScreen> editor;
};

} // namespace vantiro
