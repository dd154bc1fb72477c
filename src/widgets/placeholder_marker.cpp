/*
 * Turns the {{name}} spans of a line edit into coloured tokens and adds hovers, a click menu and
 * name completion, all from outside the field through its signals and an event filter. A text or
 * context change runs remark(), which rebuilds m_marks; the hover and click branches of
 * eventFilter() read that list instead of parsing again. Completion runs beside it:
 * updateCompletion() finds where the name before the cursor starts and keeps it in
 * m_completionStart, and insertCompletion() replaces from there to the cursor.
 */
#include "widgets/placeholder_marker.h"

#include "core/i18n/variable_texts.h"
#include "core/theme/app_theme.h"
#include "core/utils/variable_resolver.h"
#include "widgets/placeholder_context.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QToolTip>

#include <algorithm>

namespace vantiro {
namespace {

// The bare name, used both for matching the prefix and for inserting; the item's display text is
// completion.shown, which is not the name alone.
constexpr int kNameRole = Qt::UserRole + 1;

} // namespace

PlaceholderMarker* PlaceholderMarker::attach(QLineEdit* field, PlaceholderContext* context) {
    // A field keeps its first marker: a second call returns it and ignores the context passed, so
    // filters and completers do not pile up.
    if (PlaceholderMarker* existing = of(field)) {
        return existing;
    }
    // Owned by the field (the constructor makes it the parent).
    return new PlaceholderMarker(field, context);
}

PlaceholderMarker* PlaceholderMarker::of(const QLineEdit* field) {
    // Relies on the marker being a direct child of the field, as the constructor makes it;
    // reparenting it would let attach() create a second one.
    return field->findChild<PlaceholderMarker*>(QString(), Qt::FindDirectChildrenOnly);
}

PlaceholderMarker::PlaceholderMarker(QLineEdit* field, PlaceholderContext* context)
    : QObject(field), m_field(field), m_fieldObject(field), m_context(context) {
    m_completionModel = new QStandardItemModel(this);
    m_completer = new QCompleter(m_completionModel, this);
    // Uses setWidget(), not QLineEdit::setCompleter(), which would match and replace the field's
    // whole text instead of the one name after the braces.
    m_completer->setWidget(field);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchStartsWith);
    m_completer->setCompletionRole(kNameRole);
    m_completer->popup()->setObjectName(QStringLiteral("placeholderCompletionPopup"));
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            &PlaceholderMarker::insertCompletion);
    // The completer takes Enter; Tab, which it would pass on to move the focus, inserts the name too.
    m_completer->popup()->installEventFilter(this);

    // setText() emits textChanged but not textEdited, so a text set by code is marked without
    // opening the completion popup.
    connect(field, &QLineEdit::textChanged, this, &PlaceholderMarker::remark);
    connect(field, &QLineEdit::textEdited, this, &PlaceholderMarker::updateCompletion);
    connect(context, &PlaceholderContext::changed, this, &PlaceholderMarker::remark);
    field->installEventFilter(this);
    remark();
}

QTextCharFormat PlaceholderMarker::format(const AppTheme& theme, bool resolved) {
    const QColor color =
        resolved ? PlaceholderContext::resolvedColor(theme) : PlaceholderContext::unresolvedColor(theme);
    QTextCharFormat format;
    format.setForeground(color);
    format.setBackground(AppTheme::withOpacity(color, 0.14));
    if (!resolved) {
        format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        format.setUnderlineColor(color);
    }
    return format;
}

void PlaceholderMarker::remark() {
    // m_sending keeps a signal or style event raised while the field handles the format event from
    // starting this again.
    if (!m_field || !m_context || m_composing || m_sending) {
        return;
    }
    const QString text = m_field->text();
    QVector<Mark> marks;
    // Any echo mode but Normal leaves the marks empty, so hovering and clicking reveal nothing of
    // a hidden text either.
    const bool shown = m_field->echoMode() == QLineEdit::Normal;
    if (shown && text.contains(QLatin1String("{{"))) {
        for (const VariableResolver::Span& span : VariableResolver::placeholders(
                 reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()))) {
            // Spans count UTF-16 units, as QString does. In "a{{id}}" open is 1 and end is 7, so
            // the length is 6 and the name is the 2 characters from position 3.
            const int start = static_cast<int>(span.open);
            const int length = static_cast<int>(span.end - span.open);
            const QString name = text.mid(start + 2, length - 4);
            marks.push_back(Mark{start, length, name, m_context->find(name).has_value()});
        }
    }
    // When the last placeholder has just gone, m_marks is not empty yet, so the code goes on and
    // an event without formats clears the old ones.
    if (marks.isEmpty() && m_marks.isEmpty()) {
        return;
    }
    m_marks = std::move(marks);
    // A read-only line edit ignores input method events, so none is sent; m_marks is already set,
    // and hovers and clicks work there.
    if (!shown || m_field->isReadOnly()) {
        return;
    }
    const AppTheme& theme = AppTheme::current();
    const int cursor = m_field->cursorPosition();
    QList<QInputMethodEvent::Attribute> attributes;
    for (const Mark& mark : m_marks) {
        // Format positions count from the cursor and may be negative: a mark at 4 with the cursor
        // at 10 is sent as -6.
        attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, mark.start - cursor, mark.length,
                                                       format(theme, mark.resolved)));
    }
    // Neither a commit nor a preedit: the field only takes the formats (its text and undo history stay as they are).
    QInputMethodEvent event(QString(), attributes);
    // sendEvent() delivers at once and passes through eventFilter(), where this flag keeps the
    // event from changing m_composing.
    m_sending = true;
    QCoreApplication::sendEvent(m_field, &event);
    m_sending = false;
}

std::optional<PlaceholderMarker::Mark> PlaceholderMarker::markAt(int position) const {
    for (const Mark& mark : m_marks) {
        // Both ends are exclusive: for a mark at 1 with length 6, positions 2 to 6 are inside,
        // while 1 and 7 touch only its outer edges.
        if (position > mark.start && position < mark.start + mark.length) {
            return mark;
        }
    }
    return std::nullopt;
}

QString PlaceholderMarker::hoverTextAt(int position) const {
    const std::optional<Mark> mark = markAt(position);
    return mark && m_context ? m_context->hoverText(mark->name) : QString();
}

QMenu* PlaceholderMarker::openMenu(const QString& name, const QPoint& globalPosition) {
    return m_context ? m_context->openAddMenu(name, m_field, globalPosition) : nullptr;
}

bool PlaceholderMarker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_completer->popup()) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab &&
            m_completer->popup()->isVisible()) {
            // The index is read before the popup hides. insertCompletion() ignores an invalid one,
            // so Tab with no current row only closes the popup.
            const QModelIndex current = m_completer->popup()->currentIndex();
            m_completer->popup()->hide();
            insertCompletion(current);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    if (watched != m_fieldObject) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::InputMethod:
        // This runs before the field handles the event, so a commit with an empty preedit clears
        // m_composing in time for remark() to act on the resulting textChanged.
        if (!m_sending) {
            // Marks wait while an input method composes: a format event would end its composition.
            m_composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        }
        break;
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        // With no text to show the event goes on, and the field's own tooltip can appear.
        if (const QString text = hoverTextAt(m_field->cursorPositionAt(help->pos())); !text.isEmpty()) {
            QToolTip::showText(help->globalPos(), text, m_field);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A release that leaves text selected ends a drag or double click, not a click on a token.
        // The event is not consumed, so the field still gets its release.
        if (mouse->button() == Qt::LeftButton && !m_field->hasSelectedText()) {
            const std::optional<Mark> mark = markAt(m_field->cursorPositionAt(mouse->position().toPoint()));
            if (mark && !mark->resolved) {
                openMenu(mark->name, mouse->globalPosition().toPoint());
            }
        }
        break;
    }
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
        // The formats sent earlier hold fixed colours, so they must be built again from the
        // current theme.
        remark();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void PlaceholderMarker::fillCompletionModel() {
    m_completionModel->clear();
    if (!m_context) {
        return;
    }
    for (const PlaceholderContext::Completion& completion : m_context->completions()) {
        auto* item = new QStandardItem(completion.shown);
        item->setData(completion.name, kNameRole);
        item->setToolTip(completion.origin);
        m_completionModel->appendRow(item);
    }
}

// Walks back from the cursor to the name's start and completes only if "{{" stands right before
// it. In "x{{ba" with the cursor at 5, start becomes 3 and the prefix is "ba". One '$' in front
// counts as part of the name.
void PlaceholderMarker::updateCompletion() {
    const QString text = m_field->text();
    const int cursor = m_field->cursorPosition();
    int start = cursor;
    // The limit of 128 must be tested before the cast to char, which drops the high bits: U+0161
    // would become 0x61 and pass for 'a'.
    while (start > 0 && text[start - 1].unicode() < 128 &&
           VariableResolver::isNameCharacter(static_cast<char>(text[start - 1].unicode()))) {
        --start;
    }
    if (start > 0 && text[start - 1] == u'$') {
        --start;
    }
    if (start < 2 || text[start - 1] != u'{' || text[start - 2] != u'{') {
        // With -1, insertCompletion() does nothing, and the next completion refills the model even
        // if it starts at the same place.
        m_completionStart = -1;
        m_completer->popup()->hide();
        return;
    }
    if (m_completionStart != start) {
        // A new completion: the names as they are now.
        fillCompletionModel();
    }
    m_completionStart = start;
    m_completer->setCompletionPrefix(text.mid(start, cursor - start));
    // m_completionStart stays set here, so deleting back to a prefix that matches shows the popup
    // again without refilling the model.
    if (m_completer->completionCount() == 0) {
        m_completer->popup()->hide();
        return;
    }
    // The popup takes its width from this rectangle, and the cursor's own is far too narrow: a
    // field 400 wide gives 280, one 800 wide gives 400.
    QRect rect = m_field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    rect.setWidth(std::max(m_field->width() / 2, 280));
    m_completer->complete(rect);
    // Makes the first match current, so Enter or Tab takes it without an arrow key. The index must
    // come from the completer's filtered model, not from m_completionModel.
    m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
}

void PlaceholderMarker::insertCompletion(const QModelIndex& index) {
    if (!m_field || m_completionStart < 0 || !index.isValid()) {
        return;
    }
    const QString name = index.data(kNameRole).toString();
    const QString text = m_field->text();
    const int cursor = m_field->cursorPosition();
    // Braces already after the cursor are reused and the cursor steps over them: with start 2 and
    // the name "host" it ends at 2 + 4 + 2 = 8.
    const bool closed = text.mid(cursor, 2) == QLatin1String("}}");
    const int start = m_completionStart;
    m_completionStart = -1;
    // One edit, so one undo step takes it back.
    m_field->setSelection(start, cursor - start);
    m_field->insert(closed ? name : name + QStringLiteral("}}"));
    if (closed) {
        m_field->setCursorPosition(start + static_cast<int>(name.size()) + 2);
    }
}

} // namespace vantiro
