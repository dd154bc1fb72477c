#include "widgets/fuzzy_match.h"

namespace vantiro {

namespace {

constexpr int kMatch = 1;
constexpr int kConsecutive = 5;
constexpr int kWordStart = 8;
// A query that occurs whole scores as if every character ran on from the one before.
constexpr int kWholeBonus = 10;

bool startsWord(QStringView text, qsizetype at) {
    if (at == 0) {
        return true;
    }
    const QChar before = text[at - 1];
    const QChar here = text[at];
    return !before.isLetterOrNumber() || (before.isLower() && here.isUpper());
}

// Whether every character of the query occurs in order: most texts fail this, and it is one cheap pass.
bool occursInOrder(QStringView query, QStringView text) {
    qsizetype next = 0;
    for (const QChar wanted : query) {
        next = text.indexOf(wanted, next);
        if (next < 0) {
            return false;
        }
        ++next;
    }
    return true;
}

// Scores one way of placing the query's characters: each at its nearest later occurrence, or, with
// `preferWordStarts`, at a later word start when the nearest one is inside a word. `query` and `folded`
// are case-folded; word starts are judged on the original `text`.
std::optional<int> placeAndScore(QStringView query, QStringView text, QStringView folded, bool preferWordStarts) {
    int total = 0;
    qsizetype next = 0;
    qsizetype previous = -2;
    for (const QChar wanted : query) {
        // The nearest later occurrence, but a word start within reach wins over an earlier mid-word one.
        qsizetype found = -1;
        for (qsizetype i = next; i < folded.size(); ++i) {
            if (folded[i] != wanted) {
                continue;
            }
            if (found < 0) {
                found = i;
                if (!preferWordStarts || i == previous + 1 || startsWord(text, i)) {
                    break;
                }
            } else if (startsWord(text, i)) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            return std::nullopt;
        }
        total += kMatch;
        if (found == previous + 1) {
            total += kConsecutive;
        }
        if (startsWord(text, found)) {
            total += kWordStart;
        }
        previous = found;
        next = found + 1;
    }
    if (folded.contains(query)) {
        total += kWholeBonus;
    }
    return total;
}

} // namespace

FuzzyMatch::Prepared::Prepared(QString text) : m_text(std::move(text)), m_folded(m_text.size(), Qt::Uninitialized) {
    QChar* out = m_folded.data();
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        out[i] = m_text[i].toCaseFolded();
    }
}

std::optional<int> FuzzyMatch::score(QStringView query, QStringView text) {
    return score(Prepared(query.toString()), Prepared(text.toString()));
}

std::optional<int> FuzzyMatch::score(const Prepared& query, const Prepared& text) {
    if (query.text().isEmpty()) {
        return 0;
    }
    if (!occursInOrder(query.folded(), text.folded())) {
        return std::nullopt;
    }
    // Jumping to word starts can leave too little text for the rest of the query; the nearest
    // occurrences then decide, and they always succeed once the characters occur in order.
    const std::optional<int> byWords = placeAndScore(query.folded(), text.text(), text.folded(), true);
    return byWords ? byWords : placeAndScore(query.folded(), text.text(), text.folded(), false);
}

} // namespace vantiro
