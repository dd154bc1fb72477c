/*
 * Wraps a QScintilla editor for scripts and request bodies. With JavaScript it is a plain code
 * editor; with the other languages it also shows a hint while empty, follows the theme, marks
 * {{name}} placeholders, explains them on hover and completes them. A non-null m_hint stands for
 * that second mode, and the marking, theming and resize code tests it. An edit reaches markLines
 * and then markRange, which asks the placeholder context whether each name resolves and draws one
 * of two indicators. Hover, click and completion all work on Scintilla positions, which count
 * UTF-8 bytes, not QString characters.
 */
#include "features/request_editor/script_code_editor.h"

#include "core/theme/app_theme.h"
#include "core/utils/variable_resolver.h"
#include "features/response_viewer/response_code_view.h"
#include "widgets/placeholder_context.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

namespace vantiro {
namespace {

constexpr int kFontPixelSize = 13;
// Two indicators because each has a single style and colour: a placeholder carries the first when
// its name resolves and the second when it does not. Both numbers lie above 0 to 7, which
// Scintilla leaves to lexers.
constexpr int kPlaceholderIndicator = 10;
constexpr int kUnresolvedIndicator = 11;
// How long the pointer rests on a placeholder before its explanation shows.
constexpr int kDwellMs = 400;
// The id of the placeholder completion list among Scintilla's user lists.
constexpr int kCompletionList = 1;

// Scintilla keeps colours as 0xBBGGRR.
QColor fromScintilla(long value) {
    // The lowest byte is red, so 0x332211 becomes red 0x11, green 0x22 and blue 0x33.
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

} // namespace

// As the resolver reads them: a name of VariableResolver's characters, or a dynamic value's ($ and a name).
QVector<QPair<int, int>> ScriptCodeEditor::placeholderSpans(const QByteArray& bytes) {
    // Each pair is a start and a length in bytes, braces included: "a {{host}}" gives (2, 8).
    // Offsets into a QString of the same text would differ once a non-ASCII character comes before
    // the placeholder.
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
    // The editor may have been created under another parent; from here the pane owns it and
    // deletes it with itself.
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
    // Plain text leaves m_lexer null, and later code takes that as the sign to set fonts and
    // colours on the editor itself. The other lexers are children of m_editor and go away with it.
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
    // This makes the document UTF-8, which every byte offset in this class relies on, the ones
    // from VariableResolver included.
    m_editor->setUtf8(true);
    m_editor->setMarginType(0, QsciScintilla::NumberMargin);
    m_editor->setMarginLineNumbers(0, true);
    m_editor->setMarginsFont(font);
    m_editor->setAutoIndent(true);
    m_editor->setIndentationsUseTabs(false);
    m_editor->setIndentationWidth(2);
    m_editor->setTabWidth(2);
    m_editor->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    // Scripts show their placeholder text as a tooltip. The branch below clears it again, because
    // there the hint label carries the same text.
    m_editor->setToolTip(placeholder);
    layout->addWidget(m_editor);
    if (language != Language::javascript) {
        // Bodies: the hint shows in the empty editor itself, and the text follows the theme like the response.
        m_editor->setFrameShape(QFrame::NoFrame);
        // The horizontal scroll bar only when a line is wider than the editor.
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1UL);
        // Starting from a width of 1, tracking widens the scroll range to fit the lines as they
        // are displayed. Without the line above, Scintilla's wide default would show a scroll bar
        // for short text too.
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1UL);
        m_editor->setToolTip(QString());
        m_hint = new QLabel(placeholder, m_editor->viewport());
        m_hint->setObjectName(QStringLiteral("codeEditorHintLabel"));
        // The label lies over the viewport, so without this a click on the hint would not reach
        // the editor and place the caret.
        m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_hint->setFont(font);
        m_hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_editor->viewport()->installEventFilter(this);
        // Ctrl+L (go to the URL) and Escape (cancel the send) are the request editor's; Scintilla would take them
        // to cut the line and to close a completion list this editor never shows.
        for (const int key : {(Qt::CTRL | Qt::Key_L).toCombined(), int(Qt::Key_Escape)}) {
            // boundTo gives null when no command has the key, and setKey(0) unbinds the one that
            // does.
            if (QsciCommand* command = m_editor->standardCommands()->boundTo(key)) {
                command->setKey(0);
            }
        }
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kPlaceholderIndicator,
                                QsciScintillaBase::INDIC_ROUNDBOX);
        // Both indicators share a faint fill of 70 out of 255; the unresolved one gets the
        // stronger outline, 200 against 140. SCI_INDICSETUNDER draws them beneath the text, so the
        // characters stay readable.
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, kPlaceholderIndicator, 70);
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETOUTLINEALPHA, kPlaceholderIndicator, 140);
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, kPlaceholderIndicator, true);
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kUnresolvedIndicator,
                                QsciScintillaBase::INDIC_ROUNDBOX);
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, kUnresolvedIndicator, 70);
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETOUTLINEALPHA, kUnresolvedIndicator, 200);
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, kUnresolvedIndicator, true);
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETMOUSEDWELLTIME, kDwellMs);
        connect(m_editor, &QsciScintilla::SCN_DWELLSTART, this, [this](int position, int x, int y) {
            if (const QString text = hoverTextAt(position); !text.isEmpty()) {
                QToolTip::showText(m_editor->viewport()->mapToGlobal(QPoint(x, y)), text, m_editor);
            }
        });
        connect(m_editor, &QsciScintilla::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
        // A click on a placeholder nothing defines offers to add it to the active environment.
        connect(m_editor, &QsciScintilla::indicatorReleased, this, [this](int line, int index, Qt::KeyboardModifiers) {
            const auto position = static_cast<int>(m_editor->positionFromLineIndex(line, index));
            // A release that ends a drag leaves text selected and must not open the menu. The
            // indicator value is nonzero only inside a placeholder marked as unresolved, so a
            // click on a resolved one does nothing.
            if (!m_context || m_editor->hasSelectedText() ||
                m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, kUnresolvedIndicator, position) == 0) {
                return;
            }
            if (const QString name = placeholderNameAt(position); !name.isEmpty()) {
                m_context->openAddMenu(name, m_editor, QCursor::pos());
            }
        });
        // Typing "{{" offers the names that resolve; the list narrows as the name is typed.
        connect(m_editor, &QsciScintilla::SCN_CHARADDED, this, [this](int character) {
            // offerCompletion uses m_context without testing it, so this test has to stay in front
            // of the call.
            if (character == '{' && m_context) {
                offerCompletion();
            }
        });
        connect(m_editor, &QsciScintilla::userListActivated, this, [this](int id, const QString& chosen) {
            if (id == kCompletionList) {
                insertCompletion(chosen);
            }
        });
        // This filter serves the Escape key, the one on the viewport serves resizing; eventFilter
        // tells them apart by the watched object.
        m_editor->installEventFilter(this);
        // Has to come after the hint and the indicators are set up, since applyTheme colours the
        // first without a null test and ends by marking the text.
        applyTheme();
    }
    updateMargin();
    // Each edit marks the lines it touched: indicators move with the text around it, and placeholders never cross a
    // line, so a keystroke in a large body reads one line. (QScintilla reports textChanged from this same
    // notification, which is where the whole text used to be marked.)
    connect(m_editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                // Filling or clearing an indicator raises SCN_MODIFIED as well, with another type
                // bit. Letting only text changes through keeps markLines from setting itself off
                // again.
                if ((type & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)) != 0) {
                    // An insertion covers position to position + length, which may span several
                    // lines. After a deletion nothing is left of the removed text, so the line now
                    // at position is marked again; that also handles two lines that were joined.
                    markLines(position, (type & QsciScintillaBase::SC_MOD_INSERTTEXT) != 0 ? position + length
                                                                                           : position);
                }
            });
    connect(m_editor, &QsciScintilla::textChanged, this, [this] {
        updateMargin();
        // The margin has to follow any change of the line count, but edited is held back while
        // setText runs, so loading a text does not count as the user's edit.
        if (!m_settingText) {
            emit edited(text());
        }
    });
}

QString ScriptCodeEditor::text() const {
    return m_editor->text();
}

// Replaces the content without emitting edited. Equal text returns early, which keeps the caret
// and the undo history that QsciScintilla::setText would reset.
void ScriptCodeEditor::setText(const QString& text) {
    if (text == m_editor->text()) {
        return;
    }
    m_settingText = true;
    m_editor->setText(text);
    m_settingText = false;
}

// Unlike setText, this leaves m_settingText false, so edited is emitted and the new text is
// treated like typed text. The user can undo it.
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

// Joins the runs of both indicators and sorts them by start, so resolved and unresolved
// placeholders come back in text order. Two touching placeholders in the same state form one run
// and so one pair.
QVector<QPair<int, int>> ScriptCodeEditor::markedPlaceholders() const {
    QVector<QPair<int, int>> spans = indicatorSpans(kPlaceholderIndicator);
    spans += indicatorSpans(kUnresolvedIndicator);
    std::sort(spans.begin(), spans.end());
    return spans;
}

QVector<QPair<int, int>> ScriptCodeEditor::unresolvedPlaceholders() const {
    return indicatorSpans(kUnresolvedIndicator);
}

void ScriptCodeEditor::setPlaceholderContext(PlaceholderContext* context) {
    // Without the disconnect, an earlier context would go on triggering marking, and setting the
    // same one twice would mark twice for each change.
    if (m_context) {
        disconnect(m_context, nullptr, this, nullptr);
    }
    m_context = context;
    if (context != nullptr) {
        connect(context, &PlaceholderContext::changed, this, &ScriptCodeEditor::markPlaceholders);
    }
    // Whether a name resolves depends on the context, so the whole text is marked again. With a
    // null context markRange treats every placeholder as resolved.
    markPlaceholders();
}

QColor ScriptCodeEditor::resolvedIndicatorColor() const {
    return fromScintilla(m_editor->SendScintilla(QsciScintillaBase::SCI_INDICGETFORE, kPlaceholderIndicator));
}

QColor ScriptCodeEditor::unresolvedIndicatorColor() const {
    return fromScintilla(m_editor->SendScintilla(QsciScintillaBase::SCI_INDICGETFORE, kUnresolvedIndicator));
}

QString ScriptCodeEditor::hoverTextAt(int position) const {
    const QString name = placeholderNameAt(position);
    return name.isEmpty() || !m_context ? QString() : m_context->hoverText(name);
}

void ScriptCodeEditor::offerCompletion() {
    // SCN_CHARADDED comes after the insertion, so the brace just typed is at caret - 1 and the one
    // to look for at caret - 2. With "{{" at the start of the text the caret is 2 and byte 0 is
    // checked; a caret below 2 leaves no room for a pair.
    const auto caret = static_cast<long>(m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    if (caret < 2 || m_editor->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, static_cast<unsigned long>(caret - 2)) !=
                         '{') {
        return;
    }
    // The list is kept because Scintilla hands back only the shown string; insertCompletion looks
    // up the matching name in it.
    m_completions = m_context->completions();
    QStringList shown;
    for (const PlaceholderContext::Completion& completion : std::as_const(m_completions)) {
        shown << completion.shown;
    }
    if (shown.isEmpty()) {
        return;
    }
    // Remembers where the name begins, just after the braces. Whatever lies between here and the
    // caret when an entry is chosen is the part already typed.
    m_completionStart = static_cast<int>(caret);
    m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETIGNORECASE, 1UL);
    // Scintilla narrows the list by a search that needs it sorted as it compares (ignoring case).
    m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETORDER, static_cast<unsigned long>(QsciScintillaBase::SC_ORDER_PERFORMSORT));
    m_editor->showUserList(kCompletionList, shown);
}

void ScriptCodeEditor::insertCompletion(const QString& chosen) {
    QString name;
    for (const PlaceholderContext::Completion& completion : std::as_const(m_completions)) {
        if (completion.shown == chosen) {
            name = completion.name;
        }
    }
    const auto caret = static_cast<int>(m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    // Nothing is replaced when the chosen entry has no name, when no completion was started, or
    // when the caret has moved back before the start, where the range would cover text that is not
    // part of the name.
    if (name.isEmpty() || m_completionStart < 0 || caret < m_completionStart) {
        return;
    }
    const auto length = static_cast<int>(m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    // Scintilla asserts on a range past the end.
    const QByteArray after = m_editor->bytes(caret, std::min(caret + 2, length)).left(2);
    const bool closed = after == "}}";
    // One undoable edit: the part of the name typed so far becomes the whole name (and the closing braces).
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETSELECTION, static_cast<unsigned long>(caret),
                            static_cast<long>(m_completionStart));
    // Converted to UTF-8 before its size is used, since the new caret position is counted in
    // bytes. In "{{ho}}" with the start at 2 and the caret at 4, choosing "host" inserts 4 bytes
    // and moves the caret to 2 + 4 + 2 = 8, past the existing braces. Without those braces
    // "host}}" is inserted and the caret already ends up behind it.
    const QByteArray text = (closed ? name : name + QStringLiteral("}}")).toUtf8();
    m_editor->SendScintilla(QsciScintillaBase::SCI_REPLACESEL, 0UL, text.constData());
    if (closed) {
        m_editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(m_completionStart + text.size() + 2));
    }
    m_completionStart = -1;
}

QString ScriptCodeEditor::placeholderNameAt(int position) const {
    if (position < 0) {
        return {};
    }
    // Placeholders never cross a line, so the line around the position holds the whole of one.
    const auto line = static_cast<int>(m_editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
    const auto lineStart = static_cast<int>(m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    const auto lineEnd = static_cast<int>(m_editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line));
    const QByteArray bytes = m_editor->bytes(lineStart, lineEnd).left(lineEnd - lineStart);
    for (const VariableResolver::Span& span :
         VariableResolver::placeholders(bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
        const int offset = position - lineStart;
        // The braces count as part of the placeholder, and the end is exclusive. In "a {{host}} b"
        // the span is 2 to 10, so offsets 2 to 9 match; skipping 2 bytes and taking 8 - 4 = 4
        // yields "host".
        if (offset >= static_cast<int>(span.open) && offset < static_cast<int>(span.end)) {
            return QString::fromUtf8(bytes.mid(static_cast<qsizetype>(span.open) + 2,
                                               static_cast<qsizetype>(span.end - span.open) - 4));
        }
    }
    return {};
}

// Walks the text run by run, where a run is a stretch with the same indicator value, marked or
// not. In "x {{a}} y" with the placeholder marked, the runs are 0 to 2, 2 to 7 and 7 to 9, and
// only the middle one is kept, as (2, 5).
QVector<QPair<int, int>> ScriptCodeEditor::indicatorSpans(int indicator) const {
    QVector<QPair<int, int>> spans;
    const auto length = static_cast<int>(m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    int position = 0;
    while (position < length) {
        const auto end = static_cast<int>(
            m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATOREND, indicator, position));
        if (m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, position) != 0) {
            spans.push_back({position, end - position});
        }
        // An end that does not move forward would repeat the same position for ever.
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
    markRange(0, static_cast<long>(m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
}

// Widens a changed byte range to whole lines, because an edit inside a placeholder can make or
// break it from either side. Both ends are clamped to the current length, and the last line's end
// excludes its line break.
void ScriptCodeEditor::markLines(long from, long to) {
    if (m_hint == nullptr) {
        return;
    }
    const auto length = static_cast<long>(m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    const auto firstLine = m_editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                   static_cast<unsigned long>(std::min(from, length)));
    const auto lastLine = m_editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                  static_cast<unsigned long>(std::min(to, length)));
    const auto start = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                               static_cast<unsigned long>(firstLine));
    const auto end = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION,
                                             static_cast<unsigned long>(lastLine));
    markRange(start, end);
}

void ScriptCodeEditor::markRange(long start, long end) {
    // Every marking pass ends up here, so the hint appears or disappears with the same edit that
    // empties or fills the text.
    m_hint->setVisible(m_editor->length() == 0);
    const long size = end - start;
    if (size < 0) {
        return;
    }
    // Both are cleared first: a placeholder may have changed from unresolved to resolved, or no
    // longer be one, and the old mark would stay beside the new.
    for (const int indicator : {kPlaceholderIndicator, kUnresolvedIndicator}) {
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(start), size);
    }
    // Scintilla's own buffer, so a large body is not copied into a QString at every keystroke.
    const auto* bytes = reinterpret_cast<const char*>(m_editor->SendScintilla(
        QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), size));
    if (bytes == nullptr) {
        return;
    }
    const std::string_view text(bytes, static_cast<std::size_t>(size));
    int current = -1;
    // Spans are relative to start, so start is added back for the fill: with start 20, a span from
    // 3 to 11 fills 8 bytes from 23. The name passed to the catalog leaves out two braces on each
    // side. The current indicator is switched only when the state differs from the previous
    // span's.
    for (const VariableResolver::Span& span : VariableResolver::placeholders(text)) {
        const bool resolved =
            !m_context || m_context->catalog().resolves(text.substr(span.open + 2, span.end - span.open - 4));
        const int indicator = resolved ? kPlaceholderIndicator : kUnresolvedIndicator;
        if (indicator != current) {
            m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
            current = indicator;
        }
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE,
                                static_cast<unsigned long>(start + static_cast<long>(span.open)),
                                static_cast<long>(span.end - span.open));
    }
}

// Measures a string of nines: 120 lines have three digits, which with the added 2 makes "99999".
void ScriptCodeEditor::updateMargin() {
    // Wide enough for the line count plus one digit, so the margin does not jump at every tenfold.
    m_editor->setMarginWidth(0, QString(QString::number(m_editor->lines()).size() + 2, u'9'));
}

bool ScriptCodeEditor::eventFilter(QObject* watched, QEvent* event) {
    // Escape is not bound to Scintilla's cancel (the request editor's), so it closes the completion list here.
    if (watched == m_editor && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_editor->isListActive()) {
        // Returning true keeps the key from going any further, so closing the list does not also
        // act as another Escape. With no list open the event passes on untouched.
        m_editor->cancelList();
        return true;
    }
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
    // Style changes also arrive for reasons other than a switch between light and dark, and those
    // need no restyling. m_themed lets the first call through whatever m_appliedDark holds.
    if (m_themed && m_appliedDark == theme.isDark()) {
        return;
    }
    m_themed = true;
    m_appliedDark = theme.isDark();
    const ResponseCodeView::Palette& palette =
        m_appliedDark ? ResponseCodeView::darkPalette() : ResponseCodeView::lightPalette();
    // JavaScript editors never get here, so a lexer that is not JSON's is XML's.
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
        // Copies the default style to all the others, so the font and the two colours have to be
        // set before it.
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
    // Indicator colours belong to the editor, not to a lexer or text style, so they are set for
    // all body languages alike.
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kPlaceholderIndicator,
                            PlaceholderContext::resolvedColor(theme));
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kUnresolvedIndicator,
                            PlaceholderContext::unresolvedColor(theme));
    // A style sheet, since the application's own would win over a palette.
    m_hint->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppTheme::css(palette.gutterText)));
    markPlaceholders();
}

} // namespace vantiro
