#pragma once

#include <QPair>
#include <QString>
#include <QVector>
#include <QWidget>

class QLabel;
class QsciLexer;
class QsciScintilla;

#include "widgets/placeholder_context.h"

#include <QColor>
#include <QPointer>

namespace vantiro {


// The request editor's code editor (scripts and text bodies): highlighting for its language, line numbers, a hint
// while empty, {{name}} placeholders marked in the text kinds, and a signal for every edit the user makes (not for
// text set from outside).
class ScriptCodeEditor final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptCodeEditor)

public:
    enum class Language { javascript, json, xml, plainText };

    explicit ScriptCodeEditor(const QString& placeholder, QWidget* parent = nullptr,
                              Language language = Language::javascript);

    [[nodiscard]] QString text() const;
    // Replaces the text without reporting an edit.
    void setText(const QString& text);
    // Replaces the text as an edit the user can undo, and reports it.
    void replaceText(const QString& text);
    [[nodiscard]] QsciScintilla* scintilla() const { return m_editor; }
    [[nodiscard]] QString placeholderText() const;
    // The {{name}} spans marked in the text, as (start, length) in bytes of its UTF-8 form.
    [[nodiscard]] QVector<QPair<int, int>> markedPlaceholders() const;
    // The {{name}} spans of a UTF-8 text, read as the resolver reads them.
    [[nodiscard]] static QVector<QPair<int, int>> placeholderSpans(const QByteArray& bytes);
    // Marks placeholders that resolve apart from those nothing defines, and explains each on hover; without a
    // context every placeholder is marked as one that resolves.
    void setPlaceholderContext(PlaceholderContext* context);
    // The marked spans nothing defines, as (start, length) in bytes of the UTF-8 text.
    [[nodiscard]] QVector<QPair<int, int>> unresolvedPlaceholders() const;
    // The indicator colours of placeholders that resolve and of those that do not.
    [[nodiscard]] QColor resolvedIndicatorColor() const;
    [[nodiscard]] QColor unresolvedIndicatorColor() const;
    // What hovering the UTF-8 byte position shows; empty away from placeholders.
    [[nodiscard]] QString hoverTextAt(int position) const;
    // Puts the chosen completion's name (and the closing braces it lacks) in place of what was typed of it.
    void insertCompletion(const QString& chosen);

signals:
    void edited(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateMargin();
    void applyTheme();
    void markPlaceholders();
    void markLines(long from, long to);
    void markRange(long start, long end);
    [[nodiscard]] QVector<QPair<int, int>> indicatorSpans(int indicator) const;
    [[nodiscard]] QString placeholderNameAt(int position) const;
    void offerCompletion();

    QsciScintilla* m_editor = nullptr;
    QsciLexer* m_lexer = nullptr;
    QLabel* m_hint = nullptr;
    Language m_language = Language::javascript;
    bool m_settingText = false;
    bool m_appliedDark = false;
    bool m_themed = false;
    QPointer<PlaceholderContext> m_context;
    // The completions the open list shows, and where the name being completed starts (-1: none).
    QVector<PlaceholderContext::Completion> m_completions;
    int m_completionStart = -1;
};

// A pane with a caption over `editor`, which it adopts.
QWidget* titledCodeEditor(const QString& title, ScriptCodeEditor* editor, QWidget* parent);

} // namespace vantiro
