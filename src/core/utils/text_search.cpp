/*
 * Finds the places where a fixed needle occurs in a text, one slice at a time, with optional case
 * folding and whole-word matching. The constructor prepares the needle once; each slice call then
 * jumps to candidates with a fast byte scan, checks them and appends their offsets to the caller's
 * list. The returned position is where the next slice should start.
 */
#include "core/utils/text_search.h"

#include "core/utils/ascii_text.h"

#include <cstring>

namespace vantiro {

namespace {

// Bytes from 0x80 up count as word bytes, so a letter encoded in several UTF-8 bytes is not taken
// for a word edge.
bool isWordByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '_' || byte >= 0x80;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// Without case matching the needle is folded here, and matchesAt relies on that: it folds only the
// text.
TextSearch::TextSearch(std::string needle, Options options)
    : m_needle(options.matchCase ? std::move(needle) : asciiLower(needle)), m_options(options) {}

// The edges of the text count as boundaries.
bool TextSearch::isWordBoundary(std::string_view text, std::size_t at) const {
    const bool before = at > 0 && isWordByte(text[at - 1]);
    const std::size_t end = at + m_needle.size();
    const bool after = end < text.size() && isWordByte(text[end]);
    return !before && !after;
}

bool TextSearch::matchesAt(std::string_view text, std::size_t at) const {
    if (at + m_needle.size() > text.size()) {
        return false;
    }
    for (std::size_t k = 0; k < m_needle.size(); ++k) {
        if (lower(text[at + k]) != m_needle[k]) {
            return false;
        }
    }
    return true;
}

// Only the start of a match must lie in [from, to); its end may pass the slice, so the result can
// be greater than to.
std::size_t TextSearch::searchSlice(std::string_view text, std::size_t from, std::size_t to,
                                    std::vector<std::size_t>& matches) const {
    to = std::min(to, text.size());
    if (m_needle.empty() || from >= to) {
        return to;
    }
    const std::size_t n = m_needle.size();
    std::size_t pos = from;
    if (m_options.matchCase) {
        while (pos < to) {
            // Searches to the end of the text, not of the slice, so a match across the border is
            // found.
            const void* hit = ::memmem(text.data() + pos, text.size() - pos, m_needle.data(), n);
            if (hit == nullptr) {
                return to;
            }
            const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
            if (at >= to) {
                return to;
            }
            if (!m_options.wholeWord || isWordBoundary(text, at)) {
                matches.push_back(at);
                pos = at + n;
            } else {
                // Advances one byte only, as a rejected hit may overlap a good one: "a a" in "ba a
                // a" fails at 1 but matches at 3.
                pos = at + 1;
            }
        }
        return pos;
    }
    // Looks for the first byte in either case with memchr, then compares the rest folded.
    const char first = m_needle.front();
    const char firstUpper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
    while (pos < to) {
        const char* base = text.data() + pos;
        const std::size_t span = to - pos;
        const void* a = std::memchr(base, first, span);
        // The upper-case scan stops where the lower-case hit lies, so any hit it finds is the
        // earlier one and takes precedence.
        const void* b = firstUpper != first ? std::memchr(base, firstUpper, a != nullptr ? static_cast<std::size_t>(static_cast<const char*>(a) - base) : span) : nullptr;
        const void* hit = b != nullptr ? b : a;
        if (hit == nullptr) {
            return to;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        if (matchesAt(text, at) && (!m_options.wholeWord || isWordBoundary(text, at))) {
            matches.push_back(at);
            pos = at + n;
        } else {
            pos = at + 1;
        }
    }
    return pos;
}

} // namespace vantiro
