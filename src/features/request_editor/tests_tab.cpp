/*
 * Wraps one script editor as a tab: the user's edits leave through testsEdited, while setTests
 * loads text through setText, which reports no edit, so showing a stored script is not mistaken
 * for typing.
 */
#include "features/request_editor/tests_tab.h"

#include "core/i18n/app_localizations.h"
#include "features/request_editor/script_code_editor.h"

#include <QVBoxLayout>

namespace vantiro {

TestsTab::TestsTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("testsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    m_tests = new ScriptCodeEditor(AppLocalizations::current().testsScriptHint(), this);
    m_tests->setObjectName(QStringLiteral("testsScriptEditor"));
    layout->addWidget(m_tests);
    connect(m_tests, &ScriptCodeEditor::edited, this, &TestsTab::testsEdited);
}

QString TestsTab::tests() const {
    return m_tests->text();
}

void TestsTab::setTests(const QString& code) {
    m_tests->setText(code);
}

} // namespace vantiro
