// The request editor's scripts: the Scripts and Tests tabs, and loading and storing the request's own scripts with
// the editor's one save.
#include "features/request_editor/request_editor_screen.h"

#include "core/di/app_context.h"
#include "core/i18n/app_localizations.h"
#include "domain/repositories/script_repository.h"
#include "features/request_editor/scripts_tab.h"
#include "features/request_editor/tests_tab.h"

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
    connect(m_scriptsTab, &ScriptsTab::preRequestEdited, this, edit(m_scripts.preRequest));
    connect(m_scriptsTab, &ScriptsTab::postResponseEdited, this, edit(m_scripts.postResponse));
    connect(m_testsTab, &TestsTab::testsEdited, this, edit(m_scripts.tests));
}

// Runs inside load(): a failure fails the load, so nothing is saved over scripts that could not be read.
// Runs inside load(): a failure fails the load, so nothing is saved over scripts that could not be read.
void RequestEditorScreen::loadScripts() {
    m_scripts = OwnerScriptTexts::load(AppContext::instance().scriptRepository(),
                                       ScriptOwner{ScriptOwner::Kind::request, m_requestId.toStdString()});
    m_scriptsTab->setScripts(m_scripts.preRequest, m_scripts.postResponse);
    m_testsTab->setTests(m_scripts.tests);
    m_scriptsDirty = false;
}

void RequestEditorScreen::saveScripts() {
    if (!m_scriptsDirty) {
        return;
    }
    ScriptRepository& scripts = AppContext::instance().scriptRepository();
    const ScriptOwner owner{ScriptOwner::Kind::request, m_requestId.toStdString()};
    for (const ScriptType type : kAllScriptTypes) {
        m_scripts.store(scripts, owner, type);
    }
    m_scriptsDirty = false;
}

} // namespace vantiro
