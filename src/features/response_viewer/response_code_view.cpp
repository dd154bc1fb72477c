/*
 * Shows large text documents by swapping Scintilla document pointers in and out of one read-only
 * view, so text prepared elsewhere is never loaded again here. Fonts and colours belong to the
 * view, while the highlighting language, its keywords and the read-only flag belong to each
 * document and are set after a swap. A blank document owned by the view stands in when nothing is
 * shown and while styles are rebuilt. Showing a document restyles the view only if the language
 * changed, then swaps the pointer, attaches a lexer if the document has none, and sizes the
 * gutter.
 */
#include "features/response_viewer/response_code_view.h"

#include "features/response_viewer/response_status.h"

#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexerxml.h>
#include <Qsci/qscilexeryaml.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace vantiro {

namespace {

// Sizes are in logical pixels and must pass through pointsForPixels before they reach a font.
constexpr double kTextPixelSize = 13.0;
constexpr double kGutterPixelSize = 11.0;
constexpr int kLineNumberMargin = 0;
constexpr int kStyleCount = 128;

// The alpha byte is ignored and the colour is opaque, so palette entries can be written as plain
// 0xRRGGBB.
QColor rgb(unsigned value) {
    return QColor::fromRgb(static_cast<QRgb>(value));
}

// Scintilla sizes fonts in points; the rest of the interface is laid out in logical pixels.
double pointsForPixels(double pixels) {
    // With no screen, or one reporting a zero dpi, 96 is assumed: 13 pixels then become 13 * 72 /
    // 96 = 9.75 points.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
    return pixels * 72.0 / (dpi > 0 ? dpi : 96.0);
}

// Scintilla takes a single family name, so pick one that is installed and really fixed-pitch: the platform's
// fixed font is not always one (offscreen, some desktops).
QString monospaceFamily() {
    // Worked out once, on first use, so the font database is not searched for every style. That
    // first call needs a running QGuiApplication.
    static const QString family = [] {
        const QString system = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        for (const QString& candidate :
             {system, QStringLiteral("SF Mono"), QStringLiteral("Menlo"), QStringLiteral("DejaVu Sans Mono"),
              QStringLiteral("Noto Sans Mono"), QStringLiteral("Liberation Mono"), QStringLiteral("Consolas"),
              QStringLiteral("Courier New")}) {
            if (QFontDatabase::hasFamily(candidate) && QFontDatabase::isFixedPitch(candidate)) {
                return candidate;
            }
        }
        // No candidate was both installed and fixed-pitch; the system's answer is used even though
        // its columns may not line up.
        return system;
    }();
    return family;
}

// The style hint and fixed-pitch flag steer Qt's substitution if the family itself cannot be
// matched.
QFont monospaceFont(double pixels, bool bold = false, bool italic = false) {
    QFont font(monospaceFamily());
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSizeF(pointsForPixels(pixels));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Scintilla colours are 0xBBGGRR.
long scintillaColor(const QColor& color) {
    // Red goes in the low byte: 0x282C34 becomes 0x342C28.
    return static_cast<long>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

} // namespace

// Built on the first call and kept until the program ends, so the returned reference can be held
// freely.
const ResponseCodeView::Palette& ResponseCodeView::darkPalette() {
    // Atom One Dark.
    static const Palette palette{
        .background = rgb(0x282C34),
        .text = rgb(0xABB2BF),
        .comment = rgb(0x5C6370),
        .keyword = rgb(0xC678DD),
        .keywordBold = false,
        .string = rgb(0x98C379),
        .number = rgb(0xD19A66),
        .literal = rgb(0x56B6C2),
        .attribute = rgb(0x98C379),
        .attributeName = rgb(0xD19A66),
        .tagName = rgb(0xE06C75),
        .type = rgb(0xD19A66),
        .typeBold = false,
        .builtIn = rgb(0xE6C07B),
        .meta = rgb(0x61AEEE),
        .metaBold = false,
        .gutterText = rgb(0x636D83),
        .selection = rgb(0x3E4451),
    };
    return palette;
}

// Keywords share the text colour 0x333333 here, so the bold flag is all that sets them apart.
const ResponseCodeView::Palette& ResponseCodeView::lightPalette() {
    // GitHub. Member names have no colour of their own in this palette and keep the text colour.
    static const Palette palette{
        .background = rgb(0xF8F8F8),
        .text = rgb(0x333333),
        .comment = rgb(0x999988),
        .keyword = rgb(0x333333),
        .keywordBold = true,
        .string = rgb(0xDD1144),
        .number = rgb(0x008080),
        .literal = rgb(0x008080),
        .attribute = rgb(0x000080),
        .attributeName = rgb(0x333333),
        .tagName = rgb(0x000080),
        .type = rgb(0x445588),
        .typeBold = true,
        .builtIn = rgb(0x0086B3),
        .meta = rgb(0x999999),
        .metaBold = true,
        .gutterText = rgb(0x999999),
        .selection = rgb(0xCCE2FF),
    };
    return palette;
}

ResponseCodeView::ResponseCodeView(QWidget* parent) : QsciScintilla(parent) {
    setObjectName(QStringLiteral("responseCodeView"));
    // The view is the parent and deletes the lexers; lexerFor hands out borrowed pointers, and
    // each restyle reuses the same objects.
    m_jsonLexer = new QsciLexerJSON(this);
    m_xmlLexer = new QsciLexerXML(this);
    m_yamlLexer = new QsciLexerYAML(this);

    setUtf8(true);
    setFrameShape(QFrame::NoFrame);
    setCaretLineVisible(false);
    setWrapMode(QsciScintilla::WrapNone);
    setMarginLineNumbers(kLineNumberMargin, true);
    setMarginWidth(1, 0);
    setMarginWidth(2, 0);
    setFolding(QsciScintilla::NoFoldStyle);
    // Starts the horizontal range at one pixel and lets tracking widen it as longer lines are
    // displayed. Scintilla's fixed default would offer scrolling past short lines.
    SendScintilla(SCI_SETSCROLLWIDTH, 1L);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1L);
    // Style only what is on screen while painting, and the rest of the document in idle time.
    SendScintilla(SCI_SETIDLESTYLING, static_cast<long>(SC_IDLESTYLING_ALL));
    SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    // QsciScintilla shows annotations by default, and then every document handed over is walked line by line to
    // size them: over 100 ms for a few million lines. The viewer has no annotations.
    SendScintilla(SCI_ANNOTATIONSETVISIBLE, static_cast<unsigned long>(ANNOTATION_HIDDEN));

    // This is the document the view was created with. The extra reference keeps it alive while
    // another is shown, because swapping a document out drops the view's own reference to it.
    m_blankDocument = reinterpret_cast<void*>(SendScintilla(SCI_GETDOCPOINTER));
    SendScintilla(SCI_ADDREFDOCUMENT, 0UL, m_blankDocument);
    setReadOnly(true);
    applyViewStyles();
}

// The order matters: the swap ends the view's hold on the shown document and gives it one on the
// blank document again, so releasing our extra reference does not free a document still in use.
ResponseCodeView::~ResponseCodeView() {
    // Hand the shown document back before the view goes, then drop our blank one.
    SendScintilla(SCI_SETDOCPOINTER, 0UL, m_blankDocument);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, m_blankDocument);
}

int ResponseCodeView::gutterWidth() const {
    return static_cast<int>(SendScintilla(SCI_GETMARGINWIDTHN, static_cast<unsigned long>(kLineNumberMargin)));
}

// The view takes its own reference to the document when the pointer is set. The line count comes
// from the caller and only sizes the gutter, so it has to match the document.
void ResponseCodeView::showDocument(const ScintillaDocument& document, CodeLanguage language, qsizetype lineCount) {
    // An empty handle clears the view and leaves the current language and styles as they were.
    if (!document) {
        clearDocument();
        return;
    }
    m_language = language;
    if (!m_stylesApplied || m_styledLanguage != language) {
        // Leave the old document first: re-styling swaps the shown document out and back in, which for a
        // large one is not free.
        if (m_shownDocument != nullptr && m_shownDocument != document.pointer()) {
            SendScintilla(SCI_SETDOCPOINTER, 0UL, m_blankDocument);
            // With no shown document recorded, applyViewStyles skips its swap out and back, and
            // the check below is sure to install the new one.
            m_shownDocument = nullptr;
        }
        applyViewStyles();
    }
    if (m_shownDocument != document.pointer()) {
        SendScintilla(SCI_SETDOCPOINTER, 0UL, document.pointer());
        m_shownDocument = document.pointer();
    }
    // The highlighting language belongs to the document; a document shown before still has it.
    if (SendScintilla(SCI_GETLEXER) == SCLEX_CONTAINER) {
        attachLexerToCurrentDocument();
    }
    // Read-only is a flag of the document, not the view, so the constructor's setting does not
    // cover one swapped in later.
    SendScintilla(SCI_SETREADONLY, 1L);
    setMarginWidth(kLineNumberMargin, ResponseStatus::gutterWidth(lineCount));
}

// Styles and language are kept, so the next document in the same language needs no restyling.
void ResponseCodeView::clearDocument() {
    if (m_shownDocument != nullptr) {
        SendScintilla(SCI_SETDOCPOINTER, 0UL, m_blankDocument);
        m_shownDocument = nullptr;
    }
    setMarginWidth(kLineNumberMargin, ResponseStatus::gutterWidth(1));
}

void ResponseCodeView::setDark(bool dark) {
    // Both conditions are needed: an unchanged mode may be skipped only once styles have been
    // applied.
    if (dark == m_dark && m_stylesApplied) {
        return;
    }
    m_dark = dark;
    applyViewStyles();
}

// Null stands for plain text, and callers take it to mean no highlighting rather than an error.
QsciLexer* ResponseCodeView::lexerFor(CodeLanguage language) const {
    switch (language) {
    case CodeLanguage::Json:
        return m_jsonLexer;
    case CodeLanguage::Xml:
        return m_xmlLexer;
    case CodeLanguage::Yaml:
        return m_yamlLexer;
    case CodeLanguage::PlainText:
        break;
    }
    return nullptr;
}

// Rebuilds every view style for the current language and theme. The lexer is coloured first
// because setLexer copies its fonts and colours into the view.
void ResponseCodeView::applyViewStyles() {
    const Palette& palette = m_dark ? darkPalette() : lightPalette();
    QsciLexer* lexer = lexerFor(m_language);
    if (lexer != nullptr) {
        styleLexer(*lexer, m_language, palette);
    }

    // Styles are the view's, but setLexer also re-styles the current document from its start: let it do that
    // on the blank document, then bring the shown one back.
    void* shown = m_shownDocument;
    if (shown != nullptr) {
        // Swapping to the blank document drops the view's reference, which could be the last one.
        // This temporary reference keeps the shown document alive until it is set again below.
        SendScintilla(SCI_ADDREFDOCUMENT, 0UL, shown);
        SendScintilla(SCI_SETDOCPOINTER, 0UL, m_blankDocument);
    }
    setLexer(lexer);
    // Without a lexer nothing supplies the styles, so the default style is filled in by hand.
    // SCI_STYLECLEARALL copies it to all the others and therefore has to come last.
    if (lexer == nullptr) {
        const QFont font = monospaceFont(kTextPixelSize);
        setFont(font);
        SendScintilla(SCI_STYLESETFORE, static_cast<unsigned long>(STYLE_DEFAULT), scintillaColor(palette.text));
        SendScintilla(SCI_STYLESETBACK, static_cast<unsigned long>(STYLE_DEFAULT), scintillaColor(palette.background));
        SendScintilla(SCI_STYLECLEARALL);
    }
    setPaper(palette.background);
    setColor(palette.text);
    // The margin settings follow the lexer and the style reset, since either can overwrite the
    // line number style.
    setMarginsFont(monospaceFont(kGutterPixelSize));
    setMarginsBackgroundColor(palette.background);
    setMarginsForegroundColor(palette.gutterText);
    SendScintilla(SCI_SETMARGINTYPEN, static_cast<unsigned long>(kLineNumberMargin),
                  static_cast<long>(SC_MARGIN_NUMBER));
    setSelectionBackgroundColor(palette.selection);
    setSelectionForegroundColor(palette.text);
    // Must come after the call above, which turns on a single text colour for selections.
    SendScintilla(SCI_SETSELFORE, 0UL, 0L); // keep the token colours inside the selection
    setCaretForegroundColor(palette.text);
    if (shown != nullptr) {
        SendScintilla(SCI_SETDOCPOINTER, 0UL, shown);
        // The view holds its own reference again once the pointer is set, so the temporary one can
        // go; releasing it earlier could free the document.
        SendScintilla(SCI_RELEASEDOCUMENT, 0UL, shown);
        SendScintilla(SCI_SETREADONLY, 1L);
    }
    // showDocument compares against this to decide whether a restyle is due.
    m_styledLanguage = m_language;
    m_stylesApplied = true;
}

// Sets up highlighting for the current document alone. The view's styles must already be those of
// m_language, as showDocument ensures by restyling first.
void ResponseCodeView::attachLexerToCurrentDocument() {
    QsciLexer* lexer = lexerFor(m_language);
    if (lexer == nullptr) {
        // Choosing the null lexer explicitly also means the document no longer reports
        // SCLEX_CONTAINER, so showing it again does not come back here.
        SendScintilla(SCI_SETLEXER, static_cast<unsigned long>(SCLEX_NULL));
        return;
    }
    // What QsciScintilla::setLexer does for the document, without re-styling all of it.
    if (const char* name = lexer->lexer(); name != nullptr) {
        SendScintilla(SCI_SETLEXERLANGUAGE, 0UL, name);
    } else {
        SendScintilla(SCI_SETLEXER, static_cast<unsigned long>(lexer->lexerId()));
    }
    // QScintilla numbers keyword sets from 1 and Scintilla from 0, so set 1 goes to index 0 and
    // set 9 to index 8. Sets the lexer does not define return null and are skipped.
    for (int set = 1; set <= 9; ++set) {
        if (const char* words = lexer->keywords(set); words != nullptr) {
            SendScintilla(SCI_SETKEYWORDS, static_cast<unsigned long>(set - 1), words);
        }
    }
    // Lexer properties are held per document, so they are sent again for this one. They arrive
    // through the connection setLexer made between lexer and view.
    lexer->refreshProperties();
}

// Resets every style to plain text first, then colours selected ones. The lexers are reused across
// themes, so a style left out below would otherwise keep the previous theme's colours.
void ResponseCodeView::styleLexer(QsciLexer& lexer, CodeLanguage language, const Palette& palette) {
    const QFont regular = monospaceFont(kTextPixelSize);
    lexer.setDefaultFont(regular);
    lexer.setDefaultColor(palette.text);
    lexer.setDefaultPaper(palette.background);
    for (int style = 0; style < kStyleCount; ++style) {
        lexer.setColor(palette.text, style);
        lexer.setPaper(palette.background, style);
        lexer.setFont(regular, style);
        // Carries the background past the end of the line to the view's right edge.
        lexer.setEolFill(true, style);
    }
    // Leaves the paper alone, so tokens keep the background set in the loop.
    const auto set = [&lexer](int style, const QColor& color, bool bold = false, bool italic = false) {
        lexer.setColor(color, style);
        lexer.setFont(monospaceFont(kTextPixelSize, bold, italic), style);
    };
    switch (language) {
    case CodeLanguage::Json:
        set(QsciLexerJSON::Number, palette.number);
        set(QsciLexerJSON::String, palette.string);
        set(QsciLexerJSON::UnclosedString, palette.string);
        set(QsciLexerJSON::Property, palette.attributeName);
        set(QsciLexerJSON::EscapeSequence, palette.string);
        set(QsciLexerJSON::CommentLine, palette.comment, false, true);
        set(QsciLexerJSON::CommentBlock, palette.comment, false, true);
        set(QsciLexerJSON::IRI, palette.string);
        set(QsciLexerJSON::IRICompact, palette.string);
        set(QsciLexerJSON::Keyword, palette.literal);
        set(QsciLexerJSON::KeywordLD, palette.keyword, palette.keywordBold);
        break;
    // The XML lexer derives from the HTML one and shares its style numbers, hence the
    // QsciLexerHTML names.
    case CodeLanguage::Xml:
        set(QsciLexerHTML::Tag, palette.tagName);
        set(QsciLexerHTML::UnknownTag, palette.tagName);
        set(QsciLexerHTML::XMLTagEnd, palette.tagName);
        set(QsciLexerHTML::Attribute, palette.attributeName);
        set(QsciLexerHTML::UnknownAttribute, palette.attributeName);
        set(QsciLexerHTML::HTMLNumber, palette.number);
        set(QsciLexerHTML::HTMLDoubleQuotedString, palette.string);
        set(QsciLexerHTML::HTMLSingleQuotedString, palette.string);
        set(QsciLexerHTML::HTMLValue, palette.string);
        set(QsciLexerHTML::HTMLComment, palette.comment, false, true);
        set(QsciLexerHTML::SGMLComment, palette.comment, false, true);
        set(QsciLexerHTML::XMLStart, palette.meta, palette.metaBold);
        set(QsciLexerHTML::XMLEnd, palette.meta, palette.metaBold);
        set(QsciLexerHTML::SGMLDefault, palette.meta, palette.metaBold);
        set(QsciLexerHTML::SGMLCommand, palette.meta, palette.metaBold);
        set(QsciLexerHTML::SGMLDoubleQuotedString, palette.string);
        set(QsciLexerHTML::SGMLSingleQuotedString, palette.string);
        set(QsciLexerHTML::Entity, palette.builtIn);
        set(QsciLexerHTML::CDATA, palette.text);
        set(QsciLexerHTML::JavaScriptComment, palette.comment, false, true);
        set(QsciLexerHTML::JavaScriptCommentLine, palette.comment, false, true);
        set(QsciLexerHTML::JavaScriptCommentDoc, palette.comment, false, true);
        set(QsciLexerHTML::JavaScriptNumber, palette.number);
        set(QsciLexerHTML::JavaScriptKeyword, palette.keyword, palette.keywordBold);
        set(QsciLexerHTML::JavaScriptDoubleQuotedString, palette.string);
        set(QsciLexerHTML::JavaScriptSingleQuotedString, palette.string);
        set(QsciLexerHTML::JavaScriptRegex, palette.string);
        break;
    // Text marked as a syntax error keeps the ordinary text colour, so malformed YAML does not
    // stand out.
    case CodeLanguage::Yaml:
        set(QsciLexerYAML::Comment, palette.comment, false, true);
        set(QsciLexerYAML::Identifier, palette.attributeName);
        set(QsciLexerYAML::Keyword, palette.literal);
        set(QsciLexerYAML::Number, palette.number);
        set(QsciLexerYAML::Reference, palette.type, palette.typeBold);
        set(QsciLexerYAML::DocumentDelimiter, palette.meta, palette.metaBold);
        set(QsciLexerYAML::TextBlockMarker, palette.meta, palette.metaBold);
        set(QsciLexerYAML::SyntaxErrorMarker, palette.text);
        break;
    // Has no lexer to style: applyViewStyles sets the default style directly instead.
    case CodeLanguage::PlainText:
        break;
    }
}

} // namespace vantiro
