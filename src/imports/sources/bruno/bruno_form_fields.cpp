/*
 * Breaks Bruno form entries into FormField rows. A block is cut into lines, each line into key,
 * value and enabled flag, and fromEntry then decides between one text row and one file row per
 * path; a caller that already has key and value can start there. Trimming and cutting work on
 * views into the caller's text, and the rows returned own their copies.
 */
#include "imports/sources/bruno/bruno_form_fields.h"

namespace vantiro {

namespace {

std::string_view trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The argument of "@name(...)" at the start of `text` (up to the last ')' before the next " @"), and
// the rest after it; nullopt when `text` does not start so.
std::optional<std::pair<std::string_view, std::string_view>> annotation(std::string_view text, std::string_view name) {
    const std::string opening = "@" + std::string(name) + "(";
    if (text.substr(0, opening.size()) != opening) {
        return std::nullopt;
    }
    const size_t next = text.find(" @", opening.size());
    const std::string_view head = text.substr(0, next);
    // The last ')' is taken so that a file name may hold brackets: "@file(a (1).png)" gives "a
    // (1).png".
    const size_t close = head.rfind(')');
    if (close == std::string_view::npos || close < opening.size()) {
        return std::nullopt;
    }
    return std::pair{head.substr(opening.size(), close - opening.size()),
                     next == std::string_view::npos ? std::string_view() : trim(text.substr(next))};
}

} // namespace

std::vector<FormField> BrunoFormFields::fromEntry(const std::string& key, std::string_view value, bool enabled) {
    value = trim(value);
    std::optional<std::string> contentType;
    const auto file = annotation(value, "file");
    std::string_view rest = file ? file->second : std::string_view();
    if (!file) {
        // A text row may carry a content type after its value.
        if (const size_t at = value.rfind(" @contentType("); at != std::string_view::npos && value.back() == ')') {
            // The marker is 14 characters long, and 15 also drops the closing bracket. For "x
            // @contentType(a/b)" the size is 19 and at is 1, so 3 characters from position 15 give
            // "a/b".
            contentType = std::string(value.substr(at + 14, value.size() - at - 15));
            value = trim(value.substr(0, at));
        }
        return {FormField{key, std::string(value), enabled, FormField::Type::text, contentType}};
    }
    if (const auto type = annotation(rest, "contentType")) {
        contentType = std::string(trim(type->first));
    }
    std::vector<FormField> rows;
    std::string_view paths = file->first;
    while (true) {
        const size_t bar = paths.find('|');
        const std::string_view path = trim(paths.substr(0, bar));
        // Empty pieces are dropped once a row exists, so "a.png||b.png" gives two rows, while
        // "@file()" still gives one row with an empty path and the entry is not lost.
        if (!path.empty() || rows.empty()) {
            rows.push_back({key, std::string(path), enabled, FormField::Type::file, contentType});
        }
        if (bar == std::string_view::npos) {
            break;
        }
        paths.remove_prefix(bar + 1);
    }
    return rows;
}

std::vector<FormField> BrunoFormFields::fromBlock(std::string_view block) {
    std::vector<FormField> rows;
    while (!block.empty()) {
        const size_t end = block.find('\n');
        std::string_view line = trim(block.substr(0, end));
        block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
        if (line.empty()) {
            continue;
        }
        const bool enabled = line.front() != '~';
        if (!enabled) {
            line.remove_prefix(1);
        }
        const size_t colon = line.find(':');
        // A line without a colon or without a key is skipped silently; the first colon splits, so
        // values may hold more of them.
        if (colon == std::string_view::npos || colon == 0) {
            continue;
        }
        for (FormField& row : fromEntry(std::string(trim(line.substr(0, colon))), line.substr(colon + 1), enabled)) {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

} // namespace vantiro
