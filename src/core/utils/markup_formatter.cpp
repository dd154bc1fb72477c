#include "core/utils/markup_formatter.h"

#include "core/utils/utf8_text.h"

#include <algorithm>
#include <array>

namespace vantiro {

namespace {

constexpr std::array<std::string_view, 14> kVoidElements{
    "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"};

// Closing tags clamp the depth to this, so a stray run of closers can never go negative and a
// page with thousands of unclosed tags snaps back to a readable indentation at its first closer.
constexpr size_t kMaxClampedDepth = 999;

bool isVoidElement(std::string_view name) {
    return std::find(kVoidElements.begin(), kVoidElements.end(), name) != kVoidElements.end();
}

} // namespace

std::string MarkupFormatter::extractTagName(std::string_view tag) {
    std::string stripped;
    stripped.reserve(tag.size());
    for (const char c : tag) {
        if (c != '<' && c != '>' && c != '/') {
            stripped.push_back(c);
        }
    }
    std::string name(Utf8Text::trim(stripped));
    const size_t space = name.find(' ');
    if (space != std::string::npos && space > 0) {
        name.resize(space);
    }
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

std::optional<std::string> MarkupFormatter::format(std::string_view body, size_t maxOutput) {
    const std::string_view text = Utf8Text::trim(body);
    if (text.empty()) {
        return std::nullopt;
    }
    std::string out;
    size_t depth = 0;
    bool tooLarge = false;
    const auto writeLine = [&](std::string_view piece) {
        if (out.size() + 1 + 2 * depth + piece.size() > maxOutput) {
            tooLarge = true;
            return;
        }
        out.push_back('\n');
        out.append(2 * depth, ' ');
        out.append(piece);
    };

    size_t pos = 0;
    const size_t n = text.size();
    while (pos < n && !tooLarge) {
        if (text[pos] == '<') {
            const size_t close = text.find('>', pos + 1);
            const size_t end = close == std::string_view::npos ? n : close + 1;
            const std::string_view tag = text.substr(pos, end - pos);
            pos = end;
            if (tag.starts_with("</")) {
                depth = depth == 0 ? 0 : std::min(depth - 1, kMaxClampedDepth);
                writeLine(tag);
            } else if (tag.ends_with("/>") || tag.starts_with("<!") || isVoidElement(extractTagName(tag))) {
                // Self-closing tags, void elements, declarations and comments open no level.
                writeLine(tag);
            } else {
                // Everything else opens a level, processing instructions such as <?xml ...?> included.
                writeLine(tag);
                ++depth;
            }
        } else {
            const size_t next = text.find('<', pos);
            const size_t end = next == std::string_view::npos ? n : next;
            const std::string_view piece = Utf8Text::trim(text.substr(pos, end - pos));
            pos = end;
            if (!piece.empty()) {
                writeLine(piece);
            }
        }
    }
    if (tooLarge) {
        return std::nullopt;
    }
    const std::string_view trimmed = Utf8Text::trim(out);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    if (trimmed.size() != out.size()) {
        return std::string(trimmed);
    }
    return out;
}

} // namespace vantiro
