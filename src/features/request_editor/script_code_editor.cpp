#include "features/request_editor/script_code_editor.h"

#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>
#include <QVBoxLayout>

namespace vantiro {
namespace {

constexpr int kFontPixelSize = 13;

} // namespace

ScriptCodeEditor::ScriptCodeEditor(const QString& placeholder, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_editor = new QsciScintilla(this);
    m_editor->setObjectName(QStringLiteral("scriptScintilla"));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kFontPixelSize);
    auto* lexer = new QsciLexerJavaScript(m_editor);
    lexer->setDefaultFont(font);
    lexer->setFont(font);
    m_editor->setLexer(lexer);
    m_editor->setUtf8(true);
    m_editor->setMarginType(0, QsciScintilla::NumberMargin);
    m_editor->setMarginLineNumbers(0, true);
    m_editor->setMarginsFont(font);
    m_editor->setAutoIndent(true);
    m_editor->setIndentationsUseTabs(false);
    m_editor->setIndentationWidth(2);
    m_editor->setTabWidth(2);
    m_editor->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    m_editor->setToolTip(placeholder);
    layout->addWidget(m_editor);
    updateMargin();
    connect(m_editor, &QsciScintilla::textChanged, this, [this] {
        updateMargin();
        if (!m_settingText) {
            emit edited(text());
        }
    });
}

QString ScriptCodeEditor::text() const {
    return m_editor->text();
}

void ScriptCodeEditor::setText(const QString& text) {
    if (text == m_editor->text()) {
        return;
    }
    m_settingText = true;
    m_editor->setText(text);
    m_settingText = false;
}

void ScriptCodeEditor::updateMargin() {
    // Wide enough for the line count plus one digit, so the margin does not jump at every tenfold.
    m_editor->setMarginWidth(0, QString(QString::number(m_editor->lines()).size() + 2, u'9'));
}

} // namespace vantiro
