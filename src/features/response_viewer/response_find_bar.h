#pragma once

#include "core/utils/text_search.h"
#include "features/response_viewer/scintilla_document.h"

#include <QWidget>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QToolButton;

namespace vantiro {

class ResponseCodeView;

/// The find bar over a response body (Ctrl+F): the count of matches, Enter / Shift+Enter to the next and previous
/// one, case and whole-word toggles, every match on screen highlighted, Escape to close. The search runs on a
/// worker thread over the shown document in slices, handing matches over as it goes, so a body of hundreds of
/// megabytes never stalls the window: the count fills in while it runs.
class ResponseFindBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponseFindBar)

public:
    /// The document the view shows, kept alive while a search reads it.
    using DocumentSource = std::function<std::shared_ptr<ScintillaDocument>()>;

    ResponseFindBar(ResponseCodeView* view, DocumentSource source, QWidget* parent = nullptr);
    ~ResponseFindBar() override;

    /// Shows the bar with `text` (when not empty) and the keyboard in its field.
    void open(const QString& text = {});
    void close();
    /// The view shows another document: the search starts again on it.
    void documentChanged();

    void findNext();
    void findPrevious();

    [[nodiscard]] QLineEdit* field() const { return m_field; }
    [[nodiscard]] bool isSearching() const { return m_searching; }
    [[nodiscard]] std::size_t matchCount() const { return m_matches.size(); }
    /// -1 before the first move.
    [[nodiscard]] int currentIndex() const { return m_current; }
    [[nodiscard]] const std::vector<std::size_t>& matches() const { return m_matches; }

signals:
    /// The search of the current text over the current document has ended.
    void searchFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startSearch();
    void cancelSearch();
    void onMatches(unsigned generation, std::vector<std::size_t> found, bool done);
    void showCount();
    void select(int index);
    void highlightVisible();
    void clearHighlights();

    ResponseCodeView* m_view;
    DocumentSource m_source;
    QLineEdit* m_field = nullptr;
    QLabel* m_countLabel = nullptr;
    QToolButton* m_caseButton = nullptr;
    QToolButton* m_wordButton = nullptr;

    std::vector<std::size_t> m_matches;
    std::size_t m_needleBytes = 0;
    int m_current = -1;
    bool m_searching = false;
    unsigned m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    // The range whose matches carry the highlight now (positions), so scrolling clears only that.
    std::size_t m_highlightStart = 0;
    std::size_t m_highlightEnd = 0;
};

} // namespace vantiro
