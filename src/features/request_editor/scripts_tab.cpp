/*
 * Puts two script editors side by side in a splitter and passes text in and out of them. What the
 * user types travels out through each editor's edited signal, connected straight to the tab's own
 * signal for that script. Stored text comes in through setScripts and the editors' setText, which
 * reports no edit, so loading scripts does not come back as a change.
 */
#include "features/request_editor/scripts_tab.h"

#include "core/i18n/app_localizations.h"
#include "features/request_editor/script_code_editor.h"

#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace vantiro {

ScriptsTab::ScriptsTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("scriptsTab"));
    const AppLocalizations& texts = AppLocalizations::current();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    // Neither pane can be dragged down to nothing, so both scripts stay in view.
    splitter->setChildrenCollapsible(false);
    m_preRequest = new ScriptCodeEditor(texts.preRequestScriptHint(), splitter);
    m_preRequest->setObjectName(QStringLiteral("preRequestScriptEditor"));
    m_postResponse = new ScriptCodeEditor(texts.postResponseScriptHint(), splitter);
    m_postResponse->setObjectName(QStringLiteral("postResponseScriptEditor"));
    splitter->addWidget(titledCodeEditor(texts.preRequestScript(), m_preRequest, splitter));
    splitter->addWidget(titledCodeEditor(texts.postResponseScript(), m_postResponse, splitter));
    layout->addWidget(splitter);
    connect(m_preRequest, &ScriptCodeEditor::edited, this, &ScriptsTab::preRequestEdited);
    connect(m_postResponse, &ScriptCodeEditor::edited, this, &ScriptsTab::postResponseEdited);
}

QString ScriptsTab::preRequest() const {
    return m_preRequest->text();
}

QString ScriptsTab::postResponse() const {
    return m_postResponse->text();
}

void ScriptsTab::setScripts(const QString& preRequest, const QString& postResponse) {
    m_preRequest->setText(preRequest);
    m_postResponse->setText(postResponse);
}

} // namespace vantiro
