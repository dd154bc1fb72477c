#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

// Finds a word in UTF-8 text, in slices, so a caller can search a body of hundreds of megabytes a piece at a time
// and report progress or stop in between. Matches never overlap and are found left to right. Ignoring case folds
// ASCII letters only (the text is bytes, and folding all of Unicode would cost a decoding per byte). A whole-word
// match has no letter, digit, '_' or non-ASCII character right before or after it.
class TextSearch final {
public:
    struct Options {
        bool matchCase = false;
        bool wholeWord = false;
    };

    TextSearch(std::string needle, Options options);

    // Searches text[from, to) for matches that start there (a match may end past `to`, within the text) and
    // appends their byte offsets to `matches`; returns where the next slice must start.
    std::size_t searchSlice(std::string_view text, std::size_t from, std::size_t to,
                            std::vector<std::size_t>& matches) const;

    [[nodiscard]] std::size_t needleSize() const { return m_needle.size(); }

private:
    [[nodiscard]] bool matchesAt(std::string_view text, std::size_t at) const;
    [[nodiscard]] bool isWordBoundary(std::string_view text, std::size_t at) const;

    std::string m_needle;
    Options m_options;
};

} // namespace vantiro
