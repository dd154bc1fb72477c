#include "features/request_editor/curl_paste_controller.h"

#include "core/i18n/tool_texts.h"
#include "core/theme/app_theme.h"
#include "core/utils/curl_command_parser.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace vantiro {

CurlPasteController::CurlPasteController(QLineEdit* urlField, QLabel* note, Current current, Apply apply,
                                         QObject* parent)
    : QObject(parent), m_urlField(urlField), m_note(note), m_current(std::move(current)), m_apply(std::move(apply)),
      m_currentText(urlField->text()) {
    m_note->setObjectName(QStringLiteral("curlNoteLabel"));
    m_note->setWordWrap(true);
    m_note->setTextFormat(Qt::RichText);
    m_note->hide();
    connect(m_note, &QLabel::linkActivated, this, [this] { undo(); });
    connect(urlField, &QLineEdit::textChanged, this, &CurlPasteController::onTextChanged);
    connect(urlField, &QLineEdit::textEdited, this, &CurlPasteController::onTextEdited);
    urlField->installEventFilter(this);
}

void CurlPasteController::onTextChanged(const QString& text) {
    m_previousText = m_currentText;
    m_currentText = text;
}

void CurlPasteController::onTextEdited(const QString& text) {
    if (m_filling) {
        return;
    }
    // The line edit reports the edit before the change of its text, so until that arrives the current text is
    // still the one before the edit.
    const QString previous = m_currentText == text ? m_previousText : m_currentText;
    // Typing adds one character at a time; a command arriving whole was pasted or dropped.
    const bool arrivedWhole = text.size() - previous.size() > 1;
    if (!arrivedWhole || !CurlCommandParser::looksLikeCurl(text.toStdString())) {
        m_beforePaste.reset();
        clearNote();
        return;
    }
    RequestFields before = m_current();
    before.url = previous;
    // A line edit may flatten the line breaks of a pasted command; the clipboard still has them as copied.
    const auto flatten = [](QString value) {
        value.replace(QLatin1String("\r\n"), QLatin1String(" "));
        value.replace(QLatin1Char('\n'), QLatin1Char(' '));
        value.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return value;
    };
    const QString clipboard = QGuiApplication::clipboard()->text();
    const QString command =
        !clipboard.isEmpty() && flatten(clipboard).trimmed() == flatten(text).trimmed() ? clipboard : text;
    // Filled once the line edit has finished reporting this edit, so its own report of the pasted text cannot
    // land on top of the filled fields.
    QMetaObject::invokeMethod(
        this, [this, command, before] { fill(command, before); }, Qt::QueuedConnection);
}

bool CurlPasteController::fill(const QString& text, const RequestFields& before) {
    const ToolTexts& texts = ToolTexts::current();
    CurlRequest::Filled filled;
    try {
        filled = CurlRequest::fill(text, before.method);
    } catch (const std::exception& e) {
        m_filling = true;
        if (m_urlField && m_urlField->text() != before.url) {
            m_urlField->setText(before.url);
        }
        m_filling = false;
        showNote(texts.curlError.arg(QString::fromUtf8(e.what())), true, false);
        return false;
    }
    m_filling = true;
    m_apply(filled.fields);
    m_filling = false;
    m_beforePaste = before;
    QStringList lines{texts.filledFromCurl};
    lines << filled.notes;
    showNote(lines.join(QLatin1Char(' ')), false, true);
    return true;
}

bool CurlPasteController::undo() {
    if (!m_beforePaste) {
        return false;
    }
    const RequestFields before = std::move(*m_beforePaste);
    m_beforePaste.reset();
    m_filling = true;
    m_apply(before);
    m_filling = false;
    clearNote();
    return true;
}

bool CurlPasteController::eventFilter(QObject* watched, QEvent* event) {
    // The event's type first: the field sends events while it is being destroyed, when comparing through the
    // QPointer would cast an object that is no longer a QLineEdit.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && m_beforePaste &&
        watched == m_urlField) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo)) {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
            } else {
                undo();
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CurlPasteController::showNote(const QString& text, bool isError, bool offerUndo) {
    if (!m_note) {
        return;
    }
    const ColorScheme& colors = AppTheme::current().colors();
    QString html = text.toHtmlEscaped();
    if (offerUndo) {
        html += QStringLiteral(" <a href=\"undo\" style=\"color:%1\">%2</a>")
                    .arg(colors.primary.name(), ToolTexts::current().undo.toHtmlEscaped());
    }
    m_note->setText(html);
    m_note->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 12px; }")
                              .arg((isError ? colors.error : colors.onSurfaceVariant).name()));
    m_note->show();
}

void CurlPasteController::clearNote() {
    if (m_note) {
        m_note->clear();
        m_note->hide();
    }
}

} // namespace vantiro
