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

// Scores one way of placing the query's characters: each at its nearest later occurrence, or, with
// `preferWordStarts`, at a later word start when the nearest one is inside a word.
std::optional<int> placeAndScore(QStringView query, QStringView text, bool preferWordStarts) {
    int total = 0;
    qsizetype next = 0;
    qsizetype previous = -2;
    for (const QChar wanted : query) {
        const QChar folded = wanted.toCaseFolded();
        // The nearest later occurrence, but a word start within reach wins over an earlier mid-word one.
        qsizetype found = -1;
        for (qsizetype i = next; i < text.size(); ++i) {
            if (text[i].toCaseFolded() != folded) {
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
    if (text.contains(query, Qt::CaseInsensitive)) {
        total += kWholeBonus;
    }
    return total;
}

} // namespace

std::optional<int> FuzzyMatch::score(QStringView query, QStringView text) {
    if (query.isEmpty()) {
        return 0;
    }
    // Jumping to word starts can leave too little text for the rest of the query; the nearest
    // occurrences then decide, and they find a match whenever there is one.
    const std::optional<int> byWords = placeAndScore(query, text, true);
    return byWords ? byWords : placeAndScore(query, text, false);
}

} // namespace vantiro
