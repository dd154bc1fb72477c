#include "features/request_editor/script_code_editor.h"

#include "core/theme/app_theme.h"
#include "core/utils/variable_resolver.h"
#include "features/response_viewer/response_code_view.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace vantiro {
namespace {

constexpr int kFontPixelSize = 13;
constexpr int kPlaceholderIndicator = 10;

} // namespace

// As the resolver reads them: a name of VariableResolver's characters, or a dynamic value's ($ and a name).
QVector<QPair<int, int>> ScriptCodeEditor::placeholderSpans(const QByteArray& bytes) {
    QVector<QPair<int, int>> spans;
    for (const VariableResolver::Span& span :
         VariableResolver::placeholders(bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
        spans.push_back({static_cast<int>(span.open), static_cast<int>(span.end - span.open)});
    }
    return spans;
}

QWidget* titledCodeEditor(const QString& title, ScriptCodeEditor* editor, QWidget* parent) {
    auto* pane = new QWidget(parent);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(6);
    auto* label = new QLabel(title, pane);
    label->setProperty("role", QStringLiteral("caption"));
    column->addWidget(label);
    editor->setParent(pane);
    column->addWidget(editor, 1);
    return pane;
}

ScriptCodeEditor::ScriptCodeEditor(const QString& placeholder, QWidget* parent, Language language)
    : QWidget(parent), m_language(language) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_editor = new QsciScintilla(this);
    m_editor->setObjectName(QStringLiteral("scriptScintilla"));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kFontPixelSize);
    switch (language) {
    case Language::javascript:
        m_lexer = new QsciLexerJavaScript(m_editor);
        break;
    case Language::json:
        m_lexer = new QsciLexerJSON(m_editor);
        break;
    case Language::xml:
        m_lexer = new QsciLexerXML(m_editor);
        break;
    case Language::plainText:
        break;
    }
    if (m_lexer != nullptr) {
        m_lexer->setDefaultFont(font);
        m_lexer->setFont(font);
        m_editor->setLexer(m_lexer);
    } else {
        m_editor->setFont(font);
    }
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
    if (language != Language::javascript) {
        // Bodies: the hint shows in the empty editor itself, and the text follows the theme like the response.
        m_editor->setFrameShape(QFrame::NoFrame);
        // The horizontal scroll bar only when a line is wider than the editor.
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1UL);
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1UL);
        m_editor->setToolTip(QString());
        m_hint = new QLabel(placeholder, m_editor->viewport());
        m_hint->setObjectName(QStringLiteral("codeEditorHintLabel"));
        m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_hint->setFont(font);
        m_hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_editor->viewport()->installEventFilter(this);
        // Ctrl+L (go to the URL) and Escape (cancel the send) are the request editor's; Scintilla would take them
        // to cut the line and to close a completion list this editor never shows.
        for (const int key : {(Qt::CTRL | Qt::Key_L).toCombined(), int(Qt::Key_Escape)}) {
            if (QsciCommand* command = m_editor->standardCommands()->boundTo(key)) {
                command->setKey(0);
            }
        }
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kPlaceholderIndicator,
                                QsciScintillaBase::INDIC_ROUNDBOX);
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, kPlaceholderIndicator, 70);
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETOUTLINEALPHA, kPlaceholderIndicator, 140);
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, kPlaceholderIndicator, true);
        applyTheme();
    }
    updateMargin();
    connect(m_editor, &QsciScintilla::textChanged, this, [this] {
        updateMargin();
        markPlaceholders();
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

void ScriptCodeEditor::replaceText(const QString& text) {
    if (text == m_editor->text()) {
        return;
    }
    // One undo step: select all and replace, rather than setText, which clears the history.
    m_editor->selectAll(true);
    m_editor->replaceSelectedText(text);
    m_editor->setCursorPosition(0, 0);
}

QString ScriptCodeEditor::placeholderText() const {
    return m_hint != nullptr ? m_hint->text() : m_editor->toolTip();
}

QVector<QPair<int, int>> ScriptCodeEditor::markedPlaceholders() const {
    QVector<QPair<int, int>> spans;
    const auto length = static_cast<int>(m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    int position = 0;
    while (position < length) {
        const auto end = static_cast<int>(m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATOREND,
                                                                  kPlaceholderIndicator, position));
        if (m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, kPlaceholderIndicator, position) != 0) {
            spans.push_back({position, end - position});
        }
        if (end <= position) {
            break;
        }
        position = end;
    }
    return spans;
}

void ScriptCodeEditor::markPlaceholders() {
    if (m_hint == nullptr) {
        return;
    }
    m_hint->setVisible(m_editor->length() == 0);
    const auto length = static_cast<long>(m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kPlaceholderIndicator);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL, length);
    for (const auto& [start, size] : placeholderSpans(m_editor->text().toUtf8())) {
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start),
                                static_cast<long>(size));
    }
}

void ScriptCodeEditor::updateMargin() {
    // Wide enough for the line count plus one digit, so the margin does not jump at every tenfold.
    m_editor->setMarginWidth(0, QString(QString::number(m_editor->lines()).size() + 2, u'9'));
}

bool ScriptCodeEditor::eventFilter(QObject* watched, QEvent* event) {
    if (m_hint != nullptr && watched == m_editor->viewport() && event->type() == QEvent::Resize) {
        // Where the first character of the text would be.
        const auto left = static_cast<int>(m_editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 0L));
        const auto top = static_cast<int>(m_editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, 0L));
        m_hint->move(left, top);
        m_hint->resize(m_editor->viewport()->width() - left, m_editor->viewport()->height() - top);
    }
    return QWidget::eventFilter(watched, event);
}

void ScriptCodeEditor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange && m_hint != nullptr) {
        applyTheme();
    }
}

void ScriptCodeEditor::applyTheme() {
    const AppTheme& theme = AppTheme::current();
    if (m_themed && m_appliedDark == theme.isDark()) {
        return;
    }
    m_themed = true;
    m_appliedDark = theme.isDark();
    const ResponseCodeView::Palette& palette =
        m_appliedDark ? ResponseCodeView::darkPalette() : ResponseCodeView::lightPalette();
    if (m_lexer != nullptr) {
        ResponseCodeView::styleLexer(*m_lexer,
                                     m_language == Language::json ? CodeLanguage::Json : CodeLanguage::Xml, palette);
        // Re-applied so the view takes the new styles.
        m_editor->setLexer(m_lexer);
    } else {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(kFontPixelSize);
        // Scintilla takes the size in points; a font sized in pixels would reach it as no size at all.
        font.setPointSizeF(QFontInfo(font).pointSizeF());
        m_editor->setFont(font);
        m_editor->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, QsciScintillaBase::STYLE_DEFAULT, palette.text);
        m_editor->SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, QsciScintillaBase::STYLE_DEFAULT,
                                palette.background);
        m_editor->SendScintilla(QsciScintillaBase::SCI_STYLECLEARALL);
    }
    m_editor->setPaper(palette.background);
    m_editor->setColor(palette.text);
    m_editor->setMarginsBackgroundColor(palette.background);
    m_editor->setMarginsForegroundColor(palette.gutterText);
    m_editor->setSelectionBackgroundColor(palette.selection);
    m_editor->setCaretForegroundColor(palette.text);
    m_editor->setMatchedBraceBackgroundColor(palette.selection);
    m_editor->setMatchedBraceForegroundColor(palette.text);
    m_editor->setUnmatchedBraceBackgroundColor(palette.background);
    m_editor->setUnmatchedBraceForegroundColor(theme.colors().error);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kPlaceholderIndicator, theme.colors().primary);
    // A style sheet, since the application's own would win over a palette.
    m_hint->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppTheme::css(palette.gutterText)));
    markPlaceholders();
}

} // namespace vantiro
