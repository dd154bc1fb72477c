// The request editor's scripts: the Scripts and Tests tabs, and loading and storing the request's own scripts with
// the editor's one save.
#include "features/request_editor/request_editor_screen.h"

#include "core/di/app_context.h"
#include "core/i18n/app_localizations.h"
#include "domain/repositories/script_repository.h"
#include "features/request_editor/scripts_tab.h"
#include "features/request_editor/tests_tab.h"

#include <QDebug>
#include <QTabWidget>

namespace vantiro {

void RequestEditorScreen::buildScriptTabs() {
    const AppLocalizations& texts = AppLocalizations::current();
    m_scriptsTab = new ScriptsTab(m_sections);
    m_testsTab = new TestsTab(m_sections);
    m_sections->addTab(m_scriptsTab, texts.scriptsTab());
    m_sections->addTab(m_testsTab, texts.testsTab());
    const auto edit = [this](QString& field) {
        return [this, &field](const QString& code) {
            if (code != field) {
                field = code;
                m_scriptsDirty = true;
                scheduleSave();
            }
        };
    };
    connect(m_scriptsTab, &ScriptsTab::preRequestEdited, this, edit(m_preRequestScript));
    connect(m_scriptsTab, &ScriptsTab::postResponseEdited, this, edit(m_postResponseScript));
    connect(m_testsTab, &TestsTab::testsEdited, this, edit(m_testsScript));
}

// Runs inside load(): a failure fails the load, so nothing is saved over scripts that could not be read.
void RequestEditorScreen::loadScripts() {
    m_preRequestScript.clear();
    m_postResponseScript.clear();
    m_testsScript.clear();
    // An import may store several scripts of one type; the editor shows them as one, in their order.
    for (const Script& script :
         AppContext::instance().scriptRepository().getByOwner(ScriptOwner{ScriptOwner::Kind::request, m_requestId.toStdString()})) {
        QString& field = script.type == ScriptType::preRequest     ? m_preRequestScript
                         : script.type == ScriptType::postResponse ? m_postResponseScript
                                                                   : m_testsScript;
        if (!field.isEmpty()) {
            field += u'\n';
        }
        field += QString::fromStdString(script.code);
    }
    m_scriptsTab->setScripts(m_preRequestScript, m_postResponseScript);
    m_testsTab->setTests(m_testsScript);
    m_scriptsDirty = false;
}

void RequestEditorScreen::saveScripts() {
    if (!m_scriptsDirty) {
        return;
    }
    ScriptRepository& scripts = AppContext::instance().scriptRepository();
    const ScriptOwner owner{ScriptOwner::Kind::request, m_requestId.toStdString()};
    scripts.setScript(owner, ScriptType::preRequest, m_preRequestScript.toStdString());
    scripts.setScript(owner, ScriptType::postResponse, m_postResponseScript.toStdString());
    scripts.setScript(owner, ScriptType::test, m_testsScript.toStdString());
    m_scriptsDirty = false;
}

} // namespace vantiro
