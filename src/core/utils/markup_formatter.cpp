#include "core/utils/markup_formatter.h"

#include "core/utils/utf8_text.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vantiro {

namespace {

constexpr std::array<std::string_view, 14> kVoidElements{
    "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"};

// Elements whose content is not markup, or whose white space is part of what they show: kept byte for byte.
constexpr std::array<std::string_view, 4> kRawElements{"script", "style", "pre", "textarea"};

// Closing tags clamp the depth to this, so a stray run of closers can never go negative and a
// page with thousands of unclosed tags snaps back to a readable indentation at its first closer.
constexpr size_t kMaxClampedDepth = 999;

bool isVoidElement(std::string_view name) {
    return std::find(kVoidElements.begin(), kVoidElements.end(), name) != kVoidElements.end();
}

bool isRawElement(std::string_view name) {
    return std::find(kRawElements.begin(), kRawElements.end(), name) != kRawElements.end();
}

// Only ASCII white space separates markup; a no-break space is text.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trimSpaces(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The position of `needle` (lower case) in `text` from `from` on, ignoring ASCII case; npos when absent.
size_t findIgnoringCase(std::string_view text, std::string_view needle, size_t from) {
    if (needle.empty() || text.size() < needle.size()) {
        return std::string_view::npos;
    }
    for (size_t i = from; i + needle.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() && lower(text[i + k]) == needle[k]) {
            ++k;
        }
        if (k == needle.size()) {
            return i;
        }
    }
    return std::string_view::npos;
}

struct Token {
    enum class Kind {
        text,    // between tags, as received
        open,    // opens a level
        close,   // closes one
        single,  // opens none: void and self-closing elements, declarations, comments, CDATA
        verbatim // a raw element from its opening tag to the end of its closing tag
    };
    Kind kind;
    std::string_view text;
};

// The end (one past) of the markup token starting at `pos` (a "<"), and its kind.
Token readTag(std::string_view text, size_t pos) {
    const auto runTo = [&](std::string_view terminator, size_t from) {
        const size_t at = text.find(terminator, from);
        return at == std::string_view::npos ? text.size() : at + terminator.size();
    };
    const std::string_view rest = text.substr(pos);
    if (rest.starts_with("<!--")) {
        return {Token::Kind::single, text.substr(pos, runTo("-->", pos + 4) - pos)};
    }
    if (rest.starts_with("<![CDATA[")) {
        return {Token::Kind::single, text.substr(pos, runTo("]]>", pos + 9) - pos)};
    }
    const size_t end = runTo(">", pos + 1);
    const std::string_view tag = text.substr(pos, end - pos);
    if (tag.starts_with("</")) {
        return {Token::Kind::close, tag};
    }
    const std::string name = MarkupFormatter::extractTagName(tag);
    if (tag.ends_with("/>") || tag.starts_with("<!") || isVoidElement(name)) {
        return {Token::Kind::single, tag};
    }
    if (isRawElement(name) && end < text.size()) {
        // Up to and including the closing tag; an element never closed keeps the rest of the document.
        const size_t closer = findIgnoringCase(text, "</" + name, end);
        const size_t stop = closer == std::string_view::npos ? text.size() : runTo(">", closer);
        return {Token::Kind::verbatim, text.substr(pos, stop - pos)};
    }
    // Everything else opens a level, processing instructions such as <?xml ...?> included.
    return {Token::Kind::open, tag};
}

std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '<') {
            tokens.push_back(readTag(text, pos));
        } else {
            const size_t next = text.find('<', pos);
            const size_t end = next == std::string_view::npos ? text.size() : next;
            tokens.push_back({Token::Kind::text, text.substr(pos, end - pos)});
        }
        pos += tokens.back().text.size();
    }
    return tokens;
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
        c = lower(c);
    }
    return name;
}

// Lines break only where white space already separates two things, or between two tags: a text with no white
// space at an edge stays glued to its neighbour there ("<b>bold</b>!" stays one run), and a text's own characters,
// raw elements, comments and CDATA are written exactly as received. White space at a break becomes the line
// break and the indentation.
std::optional<std::string> MarkupFormatter::format(std::string_view body, size_t maxOutput) {
    const std::string_view text = trimSpaces(body);
    if (text.empty()) {
        return std::nullopt;
    }
    std::string out;
    size_t depth = 0;
    bool tooLarge = false;
    const auto append = [&](std::string_view piece) {
        if (out.size() + piece.size() > maxOutput) {
            tooLarge = true;
            return;
        }
        out.append(piece);
    };
    const auto breakLine = [&](size_t indent) {
        if (out.size() + 1 + 2 * indent > maxOutput) {
            tooLarge = true;
            return;
        }
        out.push_back('\n');
        out.append(2 * indent, ' ');
    };
    const auto closedDepth = [&] { return depth == 0 ? size_t{0} : std::min(depth - 1, kMaxClampedDepth); };

    // Whether a break may follow what was written last: a tag, or a text that ended in white space.
    bool breakable = false;
    bool first = true;
    for (const Token& token : tokenize(text)) {
        if (tooLarge) {
            return std::nullopt;
        }
        if (token.kind == Token::Kind::text) {
            const std::string_view core = trimSpaces(token.text);
            if (core.empty()) {
                breakable = true; // white space between two tags
                continue;
            }
            const bool leading = isSpace(token.text.front());
            if (!first && breakable && leading) {
                breakLine(depth);
            }
            append(core);
            breakable = isSpace(token.text.back());
            first = false;
            continue;
        }
        const size_t lineDepth = token.kind == Token::Kind::close ? closedDepth() : depth;
        if (!first && breakable) {
            breakLine(lineDepth);
        }
        append(token.text);
        if (token.kind == Token::Kind::close) {
            depth = closedDepth();
        } else if (token.kind == Token::Kind::open) {
            ++depth;
        }
        breakable = true;
        first = false;
    }
    if (tooLarge || out.empty()) {
        return std::nullopt;
    }
    return out;
}

} // namespace vantiro
