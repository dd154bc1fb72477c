#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace vantiro {

// How well a typed query matches a text, for quick open: every character of the query must occur in
// the text in order, case-insensitively. Runs of consecutive characters and characters that start a
// word score higher, so initials ("ulu" for "Users / List users") find what they stand for. At most
// one pass over the text per character of the query.
class FuzzyMatch final {
public:
    // A text folded once, for matching against many queries (quick open ranks every request of a
    // workspace on each keystroke). Folding is per UTF-16 unit, so `folded` lines up with `text`.
    class Prepared final {
    public:
        explicit Prepared(QString text = {});

        [[nodiscard]] const QString& text() const { return m_text; }
        [[nodiscard]] const QString& folded() const { return m_folded; }

    private:
        QString m_text;
        QString m_folded;
    };

    // None when some character of `query` is missing; otherwise a score, higher for better matches.
    // An empty query matches everything with 0.
    [[nodiscard]] static std::optional<int> score(QStringView query, QStringView text);
    [[nodiscard]] static std::optional<int> score(const Prepared& query, const Prepared& text);
};

} // namespace vantiro
