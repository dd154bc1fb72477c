#pragma once

#include <QString>
#include <QWidget>

class QsciScintilla;

namespace vantiro {

// A JavaScript editor for one script: highlighting, line numbers, and a signal for every edit the user makes (not
// for text set from outside).
class ScriptCodeEditor final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptCodeEditor)

public:
    explicit ScriptCodeEditor(const QString& placeholder, QWidget* parent = nullptr);

    [[nodiscard]] QString text() const;
    // Replaces the text without reporting an edit.
    void setText(const QString& text);
    [[nodiscard]] QsciScintilla* scintilla() const { return m_editor; }

signals:
    void edited(const QString& text);

private:
    void updateMargin();

    QsciScintilla* m_editor = nullptr;
    bool m_settingText = false;
};

} // namespace vantiro
