#pragma once

#include "features/response_viewer/code_language.h"
#include "features/response_viewer/scintilla_document.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>

class QsciLexer;

namespace vantiro {

/// The response body's read-only code view: monospaced text with a line-number gutter, selection and copy, and
/// highlighting by language in a palette that follows the theme (Atom One Dark when dark, GitHub when light).
///
/// It shows documents built off the UI thread (BodyDocumentBuilder) and switches between them without copying
/// text; each document keeps its own highlighting, so showing it again costs nothing. Highlighting is done
/// lazily for what is visible and for the rest in idle time.
class ResponseCodeView final : public QsciScintilla {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponseCodeView)

public:
    /// The colours of one highlighting palette.
    struct Palette {
        QColor background;
        QColor text;
        QColor comment;
        QColor keyword;
        bool keywordBold = false;
        QColor string;
        QColor number;
        QColor literal;
        QColor attribute;
        /// Attribute and member names (JSON keys, YAML keys, XML attribute names).
        QColor attributeName;
        QColor tagName;
        QColor type;
        bool typeBold = false;
        QColor builtIn;
        QColor meta;
        bool metaBold = false;
        QColor gutterText;
        QColor selection;
    };
    [[nodiscard]] static const Palette& darkPalette();
    [[nodiscard]] static const Palette& lightPalette();

    explicit ResponseCodeView(QWidget* parent = nullptr);
    ~ResponseCodeView() override;

    /// Shows `document` highlighted as `language`; the view takes a reference of its own, the caller keeps its
    /// one. A document shown before keeps its highlighting and is not styled again.
    void showDocument(const ScintillaDocument& document, CodeLanguage language, qsizetype lineCount);
    /// Shows an empty document.
    void clearDocument();
    /// Re-colours with the dark or the light palette.
    void setDark(bool dark);
    /// Colours `lexer` (one of JSON, XML, YAML) with `palette`; the request body editors share it.
    static void styleLexer(QsciLexer& lexer, CodeLanguage language, const Palette& palette);

    [[nodiscard]] CodeLanguage language() const { return m_language; }
    [[nodiscard]] bool isDark() const { return m_dark; }
    [[nodiscard]] int gutterWidth() const;
    /// The document shown, as given to showDocument; nullptr when empty.
    [[nodiscard]] void* shownDocument() const { return m_shownDocument; }

private:
    void applyViewStyles();
    void attachLexerToCurrentDocument();
    [[nodiscard]] QsciLexer* lexerFor(CodeLanguage language) const;

    QsciLexer* m_jsonLexer = nullptr;
    QsciLexer* m_xmlLexer = nullptr;
    QsciLexer* m_yamlLexer = nullptr;
    // A document of our own to stand in while view-wide styles change: QsciScintilla::setLexer re-styles the
    // whole current document, which must never be a large one.
    void* m_blankDocument = nullptr;
    void* m_shownDocument = nullptr;
    CodeLanguage m_language = CodeLanguage::PlainText;
    CodeLanguage m_styledLanguage = CodeLanguage::PlainText;
    bool m_dark = false;
    bool m_stylesApplied = false;
};

} // namespace vantiro
