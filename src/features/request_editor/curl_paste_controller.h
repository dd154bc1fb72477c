#pragma once

#include "features/request_editor/curl_request.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace vantiro {

/// Turns a curl command pasted into the URL field (by keyboard, context menu or mouse) into the request it sends:
/// method, URL, headers, body and redirects are filled at once, a note under the URL bar says what was left out,
/// and Ctrl+Z in the URL field (or the note's "Undo") brings back every field as it was before the paste. A
/// command that cannot be read fills nothing: the URL field keeps what it held and the note says why.
class CurlPasteController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CurlPasteController)

public:
    using Current = std::function<RequestFields()>;
    using Apply = std::function<void(const RequestFields&)>;

    CurlPasteController(QLineEdit* urlField, QLabel* note, Current current, Apply apply, QObject* parent = nullptr);

    /// Fills the request from `text`; false (with the reason in the note) when it is not a readable command.
    /// `before` is what the fields held before, for undo.
    bool fill(const QString& text, const RequestFields& before);
    /// Restores the fields of before the last paste; false when there is nothing to undo.
    bool undo();
    [[nodiscard]] bool canUndo() const { return m_beforePaste.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTextChanged(const QString& text);
    void onTextEdited(const QString& text);
    void showNote(const QString& text, bool isError, bool offerUndo);
    void clearNote();

    QPointer<QLineEdit> m_urlField;
    QPointer<QLabel> m_note;
    Current m_current;
    Apply m_apply;
    QString m_previousText;
    QString m_currentText;
    bool m_filling = false;
    std::optional<RequestFields> m_beforePaste;
};

} // namespace vantiro
