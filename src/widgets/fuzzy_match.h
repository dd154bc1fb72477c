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
    // None when some character of `query` is missing; otherwise a score, higher for better matches.
    // An empty query matches everything with 0.
    [[nodiscard]] static std::optional<int> score(QStringView query, QStringView text);
};

} // namespace vantiro
