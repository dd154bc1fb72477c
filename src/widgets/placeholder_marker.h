#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QVector>

#include <optional>

class QCompleter;
class QLineEdit;
class QMenu;
class QModelIndex;
class QStandardItemModel;

namespace vantiro {

class AppTheme;
class PlaceholderContext;

/// Gives a single-line field its placeholders' behaviour: each {{name}} drawn as a token, in one colour when it
/// resolves and in a warning colour when nothing defines it; hovering one shows its value and where it comes from;
/// clicking one that does not resolve offers to add it to the active environment; typing "{{" offers the names that
/// resolve, and Enter or Tab inserts "name}}".
///
/// The marks are text formats handed to the field the way an input method hands its own, so the field keeps its
/// text, cursor, selection and undo history untouched; they are not applied while an input method composes, nor to
/// a field that hides its text.
class PlaceholderMarker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderMarker)

public:
    struct Mark {
        int start = 0;
        int length = 0;
        QString name;
        bool resolved = false;
    };

    /// Marks `field` with what `context` knows, for as long as both live; the marker is a child of the field.
    static PlaceholderMarker* attach(QLineEdit* field, PlaceholderContext* context);
    /// The marker attached to `field`, or null.
    [[nodiscard]] static PlaceholderMarker* of(const QLineEdit* field);

    /// The placeholders as marked now, left to right.
    [[nodiscard]] const QVector<Mark>& marks() const { return m_marks; }
    /// How a placeholder is drawn in the theme.
    [[nodiscard]] static QTextCharFormat format(const AppTheme& theme, bool resolved);
    /// The placeholder around a cursor position of the field (between its braces), if any.
    [[nodiscard]] std::optional<Mark> markAt(int position) const;
    /// What hovering the field at that cursor position shows; empty away from placeholders.
    [[nodiscard]] QString hoverTextAt(int position) const;
    /// Opens, at `globalPosition`, the menu of a placeholder that does not resolve; returns it (it deletes itself
    /// once closed).
    QMenu* openMenu(const QString& name, const QPoint& globalPosition);
    [[nodiscard]] QCompleter* completer() const { return m_completer; }

    /// Marks the text again (the field's text, the context or the theme changed).
    void remark();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PlaceholderMarker(QLineEdit* field, PlaceholderContext* context);
    void updateCompletion();
    void insertCompletion(const QModelIndex& index);
    void fillCompletionModel();

    QPointer<QLineEdit> m_field;
    // The field as a plain object, for telling its events apart: comparing through m_field casts, and the field
    // still sends events (losing focus) while it is being destroyed, when it is no longer a QLineEdit.
    const QObject* m_fieldObject = nullptr;
    QPointer<PlaceholderContext> m_context;
    QVector<Mark> m_marks;
    QCompleter* m_completer = nullptr;
    QStandardItemModel* m_completionModel = nullptr;
    // Where the name being completed starts, or -1 when nothing is being completed.
    int m_completionStart = -1;
    bool m_composing = false;
    bool m_sending = false;
};

} // namespace vantiro
