/*
 * Searches the shown document on a worker thread and marks the matches in the code view with two
 * indicators. startSearch takes the text pointer and the options on the UI thread, and the worker
 * goes through the text slice by slice, posting batches of match positions to onMatches. The
 * positions collect in m_matches, which select() and highlightVisible() read; they are byte
 * offsets, as Scintilla counts them. Just the matches near the visible lines are filled, and
 * scrolling moves that range along. m_generation separates the batches of the current search from
 * those of an earlier one.
 */
#include "features/response_viewer/response_find_bar.h"

#include "core/i18n/tool_texts.h"
#include "core/theme/app_theme.h"
#include "features/response_viewer/response_code_view.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <string_view>

namespace vantiro {

namespace {

// Separate indicators let select() move the current match's box without touching the fills of the
// others.
constexpr int kAllMatchesIndicator = 8;
constexpr int kCurrentMatchIndicator = 9;
// Big enough that a slice costs little to start, small enough that a cancelled search stops at once.
constexpr std::size_t kSliceBytes = std::size_t{4} << 20;
// Checked between slices, so it is the shortest gap between two partial batches; it keeps a text
// full of matches from flooding the UI thread with events.
constexpr qint64 kHandOverEveryMs = 40;

QToolButton* makeToolButton(const QString& text, const QString& tip, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus in the search field, so Enter goes on stepping through the
    // matches.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

ResponseFindBar::ResponseFindBar(ResponseCodeView* view, DocumentSource source, QWidget* parent)
    : QWidget(parent), m_view(view), m_source(std::move(source)) {
    const ToolTexts& texts = ToolTexts::current();
    setObjectName(QStringLiteral("responseFindBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("findLineEdit"));
    m_field->setPlaceholderText(texts.findHint);
    m_field->setClearButtonEnabled(true);
    // Enter, Shift+Enter and Escape are taken in eventFilter before the field handles them.
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("findCountLabel"));
    row->addWidget(m_countLabel);
    m_caseButton = makeToolButton(QStringLiteral("Aa"), texts.matchCase, QStringLiteral("matchCaseButton"), this);
    m_caseButton->setCheckable(true);
    m_wordButton = makeToolButton(QStringLiteral("ab|"), texts.wholeWord, QStringLiteral("wholeWordButton"), this);
    m_wordButton->setCheckable(true);
    auto* previous = makeToolButton(QStringLiteral("\u2191"), texts.findPrevious, QStringLiteral("findPreviousButton"), this);
    auto* next = makeToolButton(QStringLiteral("\u2193"), texts.findNext, QStringLiteral("findNextButton"), this);
    auto* closeButton = makeToolButton(QStringLiteral("\u2715"), texts.closeFind, QStringLiteral("closeFindButton"), this);
    for (QToolButton* button : {m_caseButton, m_wordButton, previous, next, closeButton}) {
        row->addWidget(button);
    }
    connect(m_field, &QLineEdit::textChanged, this, &ResponseFindBar::startSearch);
    connect(m_caseButton, &QToolButton::toggled, this, &ResponseFindBar::startSearch);
    connect(m_wordButton, &QToolButton::toggled, this, &ResponseFindBar::startSearch);
    connect(previous, &QToolButton::clicked, this, &ResponseFindBar::findPrevious);
    connect(next, &QToolButton::clicked, this, &ResponseFindBar::findNext);
    connect(closeButton, &QToolButton::clicked, this, &ResponseFindBar::close);
    // The view reports scrolling this way, among other updates; highlightVisible returns early
    // when the range is the one already painted.
    connect(m_view, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { highlightVisible(); });

    const ColorScheme& colors = AppTheme::current().colors();
    // Indicator styles belong to the view and the filled ranges to the document, so setting the
    // styles once here serves whichever document is shown later.
    m_view->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kAllMatchesIndicator, QsciScintillaBase::INDIC_ROUNDBOX);
    m_view->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kAllMatchesIndicator, QColor(0xF5, 0xB9, 0x00));
    m_view->SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, kAllMatchesIndicator, 90);
    m_view->SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, kAllMatchesIndicator, true);
    m_view->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kCurrentMatchIndicator, QsciScintillaBase::INDIC_FULLBOX);
    m_view->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kCurrentMatchIndicator, colors.primary);
    m_view->SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, kCurrentMatchIndicator, 120);
    m_view->SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, kCurrentMatchIndicator, true);
    hide();
}

ResponseFindBar::~ResponseFindBar() {
    cancelSearch();
}

void ResponseFindBar::open(const QString& text) {
    show();
    // The field holds a single line, so a text with a line break is not taken over and the earlier
    // search text stays.
    if (!text.isEmpty() && !text.contains(QLatin1Char('\n'))) {
        m_field->setText(text);
    }
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void ResponseFindBar::close() {
    cancelSearch();
    clearHighlights();
    // With the list empty, findNext and findPrevious do nothing.
    m_matches.clear();
    m_current = -1;
    hide();
    m_view->setFocus(Qt::OtherFocusReason);
}

void ResponseFindBar::documentChanged() {
    // The remembered range was measured in the previous document. Forgetting it keeps
    // clearHighlights from applying those positions to the new one.
    m_highlightStart = m_highlightEnd = 0;
    if (isVisible()) {
        startSearch();
    }
}

void ResponseFindBar::cancelSearch() {
    if (m_cancelled) {
        // The worker reads the flag between slices and is not waited for; it has its own reference
        // to the flag, so resetting ours is harmless to it.
        m_cancelled->store(true);
        m_cancelled.reset();
    }
    m_searching = false;
}

void ResponseFindBar::startSearch() {
    cancelSearch();
    // Must come before m_needleBytes changes below, because the range to clear is widened by the
    // length of the needle that was painted.
    clearHighlights();
    // Raised before the early return too, so batches of the previous search are dropped even when
    // the new one has nothing to look for.
    ++m_generation;
    m_matches.clear();
    m_current = -1;
    const std::string needle = m_field->text().toStdString();
    std::shared_ptr<ScintillaDocument> document = m_source ? m_source() : nullptr;
    // The text is read through the view but kept alive through `document`, so the two must be the
    // same document. searchFinished is emitted here as well, so a listener hears of an end even
    // when no worker starts.
    if (needle.empty() || !document || document->pointer() != m_view->shownDocument()) {
        showCount();
        emit searchFinished();
        return;
    }
    // The document is read-only and its gap sits at the end, so this pointer stays valid for as long as the
    // document lives, which the worker ensures by holding it.
    const auto* text = reinterpret_cast<const char*>(m_view->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    const auto length = static_cast<std::size_t>(m_view->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    // Counted in UTF-8 bytes, not characters, to match Scintilla positions: "é" counts as 2.
    m_needleBytes = needle.size();
    m_searching = true;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_cancelled = cancelled;
    const unsigned generation = m_generation;
    QPointer<ResponseFindBar> self(this);
    // Built here because the buttons may be read on the UI thread only; the worker gets a copy.
    const TextSearch search(needle, TextSearch::Options{m_caseButton->isChecked(), m_wordButton->isChecked()});
    showCount();
    (void)QtConcurrent::run([self, document = std::move(document), text, length, search, cancelled,
                             generation]() mutable {
        // The document's own reference count is not thread-safe, and a view may hold it on the UI thread, so the
        // last reference this search holds is always dropped there.
        const auto giveBack = [&document] {
            if (QCoreApplication* application = QCoreApplication::instance()) {
                QMetaObject::invokeMethod(
                    application, [kept = std::move(document)]() mutable { kept.reset(); }, Qt::QueuedConnection);
            }
        };
        // A view over the document's own memory, not a copy, so giveBack() must not run before the
        // last slice has been searched.
        const std::string_view all(text, length);
        std::vector<std::size_t> batch;
        QElapsedTimer sinceHandOver;
        sinceHandOver.start();
        std::size_t pos = 0;
        const auto handOver = [&](bool done) {
            QCoreApplication* application = QCoreApplication::instance();
            if (application == nullptr) {
                return;
            }
            // Goes through the application, since the bar may be destroyed while the worker runs;
            // `self` is tested once the call is back on the UI thread.
            QMetaObject::invokeMethod(
                application,
                [self, generation, found = std::move(batch), done]() mutable {
                    if (self) {
                        self->onMatches(generation, std::move(found), done);
                    }
                },
                Qt::QueuedConnection);
            batch = {};
            sinceHandOver.restart();
        };
        while (pos < length) {
            if (cancelled->load()) {
                giveBack();
                return;
            }
            // Adds the matches found to `batch` and returns where the next slice begins.
            pos = search.searchSlice(all, pos, pos + kSliceBytes, batch);
            // After the last slice the batch is left for the final hand-over below, which also
            // carries `done`.
            if (sinceHandOver.elapsed() >= kHandOverEveryMs && pos < length) {
                handOver(false);
            }
        }
        // Sent even with an empty batch, as the UI learns from it that the search is over; an
        // empty document skips the loop and arrives here directly.
        handOver(true);
        giveBack();
    });
}

void ResponseFindBar::onMatches(unsigned generation, std::vector<std::size_t> found, bool done) {
    if (generation != m_generation) {
        return;
    }
    // Has to be worked out before the insert, which would make m_matches non-empty.
    const bool first = m_matches.empty() && !found.empty();
    // Batches arrive in the order they were posted, so the list follows the document from start to
    // end; the binary search in highlightVisible depends on that order.
    m_matches.insert(m_matches.end(), found.begin(), found.end());
    if (done) {
        m_searching = false;
        m_cancelled.reset();
    }
    // The first matches move the selection to match 0. Later batches leave it alone, so the view
    // does not jump away from where the user has stepped to.
    if (first) {
        select(0);
    } else {
        highlightVisible();
    }
    showCount();
    if (done) {
        emit searchFinished();
    }
}

void ResponseFindBar::showCount() {
    const ToolTexts& texts = ToolTexts::current();
    const QLocale locale;
    if (m_field->text().isEmpty()) {
        m_countLabel->clear();
        return;
    }
    if (m_matches.empty()) {
        // An ellipsis while the search may still find something, and the "no matches" text once it
        // has ended.
        m_countLabel->setText(m_searching ? QStringLiteral("\u2026") : texts.noMatches);
        return;
    }
    // A plus marks a total that may still grow. With m_current 2 and 1500 matches so far, an
    // English locale shows position 3 and total "1,500+".
    const QString total = locale.toString(static_cast<qulonglong>(m_matches.size())) +
                          (m_searching ? QStringLiteral("+") : QString());
    m_countLabel->setText(texts.matchPosition.arg(locale.toString(m_current + 1), total));
}

void ResponseFindBar::findNext() {
    if (!m_matches.empty()) {
        // Wraps past the end: with 3 matches and m_current 2, 3 >= 3 gives 0. From -1, nothing
        // selected, it also gives 0. During a search it wraps within the matches found so far.
        select(m_current + 1 >= static_cast<int>(m_matches.size()) ? 0 : m_current + 1);
    }
}

void ResponseFindBar::findPrevious() {
    if (!m_matches.empty()) {
        // Covers both the first match and -1, going to the last match found.
        select(m_current <= 0 ? static_cast<int>(m_matches.size()) - 1 : m_current - 1);
    }
}

// `index` must lie within m_matches; both callers that step and onMatches make sure the list is
// not empty.
void ResponseFindBar::select(int index) {
    m_current = index;
    const auto start = static_cast<long>(m_matches[static_cast<std::size_t>(index)]);
    const auto end = start + static_cast<long>(m_needleBytes);
    const auto length = m_view->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // The clear and fill calls act on the indicator chosen last, so this has to precede them.
    m_view->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kCurrentMatchIndicator);
    // Clears the whole document, since the position of the previously selected match is not kept.
    m_view->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL, length);
    // The fill takes a length where SCI_SETSEL below takes an end position: a match at 120 with a
    // 5-byte needle gives 120 and 5 here, 120 and 125 there.
    m_view->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), end - start);
    m_view->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start), end);
    m_view->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
    // Comes after the scrolling, because the range to paint is worked out from the lines now on
    // screen.
    highlightVisible();
    showCount();
}

void ResponseFindBar::highlightVisible() {
    if (!isVisible() || m_view->shownDocument() == nullptr) {
        return;
    }
    const long firstDisplayLine = m_view->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    // Display lines and document lines differ once lines are wrapped or folded, and the positions
    // below need document lines.
    const long firstLine = m_view->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, firstDisplayLine);
    const long lines = m_view->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    const auto start = static_cast<std::size_t>(
        m_view->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine)));
    const auto end = static_cast<std::size_t>(m_view->SendScintilla(
        QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(firstLine + lines + 1)));
    // An unchanged range is skipped, which keeps frequent view updates cheap. During a search the
    // list is still growing, so the same range is filled again.
    if (start == m_highlightStart && end == m_highlightEnd && !m_searching) {
        return;
    }
    // Uses the range remembered from the last painting, so it must run before the new one is
    // stored.
    clearHighlights();
    m_view->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kAllMatchesIndicator);
    // Begins one needle length early to catch a match that starts above the range and runs into
    // it: start 1000 with 5 bytes looks from 995. The test keeps the unsigned subtraction from
    // wrapping, so start 3 looks from 0.
    auto it = std::lower_bound(m_matches.begin(), m_matches.end(), start > m_needleBytes ? start - m_needleBytes : 0);
    for (; it != m_matches.end() && *it < end; ++it) {
        m_view->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(*it),
                              static_cast<long>(m_needleBytes));
    }
    m_highlightStart = start;
    m_highlightEnd = end;
}

void ResponseFindBar::clearHighlights() {
    if (m_highlightEnd > m_highlightStart && m_view->shownDocument() != nullptr) {
        const auto length = static_cast<std::size_t>(m_view->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
        // Fills may stick out of the remembered range by up to a needle length, so both ends are
        // widened: 1000 to 3000 with 5 bytes clears 995 to 3005. The end is held to the document's
        // length.
        const std::size_t end = std::min(length, m_highlightEnd + m_needleBytes);
        // Held to `end`, so that the length passed below cannot become negative.
        const std::size_t start = std::min(m_highlightStart > m_needleBytes ? m_highlightStart - m_needleBytes : 0, end);
        m_view->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kAllMatchesIndicator);
        m_view->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(start),
                              static_cast<long>(end - start));
    }
    // An empty range also tells highlightVisible that nothing is painted.
    m_highlightStart = m_highlightEnd = 0;
}

bool ResponseFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if ((key->modifiers() & Qt::ShiftModifier) != 0) {
                findPrevious();
            } else {
                findNext();
            }
            // Returning true consumes the key, so neither the field nor a parent widget acts on it
            // as well.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vantiro
