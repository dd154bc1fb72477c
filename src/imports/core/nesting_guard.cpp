#include "imports/core/nesting_guard.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantiro {

namespace {

[[noreturn]] void tooDeep(const char* format, int maxDepth) {
    throw std::runtime_error(std::string(format) + " is nested deeper than " + std::to_string(maxDepth) + " levels");
}

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

void NestingGuard::checkJson(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth) {
                tooDeep("JSON", maxDepth);
            }
            break;
        case ']':
        case '}':
            if (depth > 0) {
                --depth;
            }
            break;
        default:
            break;
        }
    }
}

namespace {

bool isBlankOrEnd(std::string_view line, std::size_t pos) {
    return pos >= line.size() || isSpace(line[pos]);
}

bool isFlowIndicator(char c) {
    return c == ',' || c == '[' || c == ']' || c == '{' || c == '}';
}

// A tag ("!t", "!!str", "!h!t", "!<verbatim>") runs over the characters the YAML reader accepts in one;
// quotes and brackets after it start the next token. Returns the position after the tag.
std::size_t skipTag(std::string_view line, std::size_t pos, std::size_t end) {
    ++pos;
    if (pos < end && line[pos] == '<') {
        while (pos < end && line[pos] != '>') {
            ++pos;
        }
        return pos < end ? pos + 1 : pos;
    }
    static constexpr std::string_view kTagPunctuation = "-#;/?:@&=+$,_.~*'()%!";
    while (pos < end && (std::isalnum(static_cast<unsigned char>(line[pos])) != 0 ||
                         kTagPunctuation.find(line[pos]) != std::string_view::npos)) {
        ++pos;
    }
    return pos;
}

// An anchor ("&a") or alias ("*a") name runs to the next blank or flow indicator, quotes included.
std::size_t skipAnchor(std::string_view line, std::size_t pos, std::size_t end) {
    ++pos;
    while (pos < end && !isSpace(line[pos]) && !isFlowIndicator(line[pos])) {
        ++pos;
    }
    return pos;
}

} // namespace

void NestingGuard::checkYaml(std::string_view text, int maxDepth) {
    std::vector<std::size_t> indents;
    // Open flow collections, innermost last: '[' or '{', and 'p' for the single-pair mapping that a
    // "key: value" inside a flow sequence makes, one level deeper than the sequence. A collection opened
    // inside a sequence may itself turn out to be the key of such a pair (the YAML reader decides that
    // only later, and then reports the mapping first), so it counts that level in advance, as 'q'.
    std::vector<char> flow;
    int flowDepth = 0;    // flow.size()
    int carriedDepth = 0; // block depth at which an open flow collection or quote began
    char quote = 0;       // open quote carried over line ends, 0 when none
    // A | or > scalar: the column of the node that holds it, and the indentation its first line set.
    std::size_t blockScalarParent = std::string_view::npos;
    std::size_t blockScalarIndent = 0;
    // Inside flow collections: whether the next character starts a token (only there does a quote open
    // a quoted scalar; inside a plain scalar it is an ordinary character), and whether the last token
    // was a quoted scalar or a closed collection (then a ":" right after it separates a value).
    bool tokenStart = true;
    bool jsonLike = false;

    std::size_t lineStart = 0;
    while (lineStart <= text.size()) {
        // The YAML reader breaks lines at "\n", "\r\n" and a lone "\r" alike.
        std::size_t lineEnd = text.find_first_of("\n\r", lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = text.size();
        }
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;

        std::size_t indent = 0;
        while (indent < line.size() && line[indent] == ' ') {
            ++indent;
        }
        std::size_t contentEnd = line.size();
        while (contentEnd > indent && isSpace(line[contentEnd - 1])) {
            --contentEnd;
        }
        const bool blank = contentEnd == indent;
        if (blockScalarParent != std::string_view::npos) {
            // Literal text of a | or > scalar means nothing. Its first line sets its indentation; a line
            // indented less ends it, even when still indented more than the node holding it.
            if (blank) {
                continue;
            }
            if (blockScalarIndent == 0 && indent > blockScalarParent) {
                blockScalarIndent = indent;
            }
            if (blockScalarIndent != 0 && indent >= blockScalarIndent) {
                continue;
            }
            blockScalarParent = std::string_view::npos;
        }
        if (blank || (quote == 0 && flowDepth == 0 && line[indent] == '#')) {
            continue;
        }

        int depth = 0;
        std::size_t pos = indent;
        if (quote == 0 && flowDepth == 0) {
            while (!indents.empty() && indents.back() > indent) {
                indents.pop_back();
            }
            if (indents.empty() || indents.back() < indent) {
                indents.push_back(indent);
            }
            depth = static_cast<int>(indents.size());
            // A document marker ("--- [[...") leaves the rest of its line at the start of a value.
            if (indent == 0 && (line.substr(0, 3) == "---" || line.substr(0, 3) == "...") && isBlankOrEnd(line, 3)) {
                pos = 3;
            }
        } else {
            depth = carriedDepth; // continuation of a flow collection or quoted scalar
        }

        bool valueStart = quote == 0 && flowDepth == 0;
        bool afterQuote = false;         // a block-context ":" right after a quoted key may separate its value
        std::size_t nodeColumn = indent; // where the innermost node of this line starts
        int lineFlowMax = flowDepth;
        for (; pos < contentEnd; ++pos) {
            const char c = line[pos];
            if (quote != 0) {
                if (quote == '"' && c == '\\') {
                    ++pos;
                } else if (c == quote) {
                    if (quote == '\'' && pos + 1 < contentEnd && line[pos + 1] == '\'') {
                        ++pos;
                    } else {
                        quote = 0;
                        tokenStart = false;
                        jsonLike = true;
                        afterQuote = flowDepth == 0;
                    }
                }
                continue;
            }
            if (c == '#' && (pos == 0 || isSpace(line[pos - 1]))) {
                break;
            }
            if (flowDepth > 0) {
                if (isSpace(c)) {
                    continue;
                }
                const auto openPair = [&] {
                    if (flow.back() == '[') {
                        flow.push_back('p');
                    }
                };
                if (c == ':') {
                    // The YAML reader takes some ":" that YAML keeps inside a plain scalar (":x" right
                    // after a bracket) as a value indicator: count the pair's level for every ":" so the
                    // estimate never falls short. One pending pair per sequence at the most.
                    openPair();
                }
                if (c == '[' || c == '{') {
                    if (flow.back() != '{') {
                        flow.push_back('q');
                    }
                    flow.push_back(c);
                    tokenStart = true;
                    jsonLike = false;
                } else if (c == ']' || c == '}') {
                    while (flow.size() > 1 && flow.back() == 'p') {
                        flow.pop_back();
                    }
                    flow.pop_back();
                    if (!flow.empty() && flow.back() == 'q') {
                        flow.pop_back();
                    }
                    tokenStart = false;
                    jsonLike = true;
                } else if (c == ',') {
                    if (flow.back() == 'p') {
                        flow.pop_back();
                    }
                    tokenStart = true;
                    jsonLike = false;
                } else if (c == ':' && (jsonLike || isBlankOrEnd(line, pos + 1) ||
                                        (pos + 1 < contentEnd && isFlowIndicator(line[pos + 1])))) {
                    openPair();
                    tokenStart = true;
                    jsonLike = false;
                } else if (c == '?' && tokenStart && isBlankOrEnd(line, pos + 1)) {
                    openPair(); // an explicit key
                } else if (!tokenStart) {
                    jsonLike = false; // inside a plain scalar, or a stray character after a token
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '!') {
                    pos = skipTag(line, pos, contentEnd) - 1; // a property: the token starts after it
                } else if (c == '&') {
                    pos = skipAnchor(line, pos, contentEnd) - 1;
                } else if (c == '*') {
                    pos = skipAnchor(line, pos, contentEnd) - 1;
                    tokenStart = false;
                } else if ((c == '-' || c == '?') && isBlankOrEnd(line, pos + 1)) {
                    // an indicator; the token starts after it
                } else {
                    tokenStart = false; // a plain scalar begins
                    jsonLike = false;
                }
                flowDepth = static_cast<int>(flow.size());
                lineFlowMax = std::max(lineFlowMax, flowDepth);
                if (depth + lineFlowMax > maxDepth) {
                    tooDeep("YAML", maxDepth);
                }
                continue;
            }
            if (valueStart) {
                if (isSpace(c)) {
                    continue;
                }
                const bool indicator = (c == '-' || c == '?' || c == ':') && isBlankOrEnd(line, pos + 1);
                if (indicator) {
                    nodeColumn = pos;
                    ++depth; // "- - - x" nests one sequence per dash
                    continue;
                }
                if (c == '!') {
                    pos = skipTag(line, pos, contentEnd) - 1; // "key: !t [[..." still starts a value after it
                    continue;
                }
                if (c == '&') {
                    pos = skipAnchor(line, pos, contentEnd) - 1;
                    continue;
                }
                valueStart = false;
                if (c == '|' || c == '>') {
                    blockScalarParent = nodeColumn;
                    blockScalarIndent = 0;
                    break;
                }
                nodeColumn = pos;
                if (c == '[' || c == '{') {
                    flow.assign(1, c);
                    flowDepth = 1;
                    carriedDepth = depth;
                    tokenStart = true;
                    jsonLike = false;
                    lineFlowMax = std::max(lineFlowMax, flowDepth);
                } else if (c == '"' || c == '\'') {
                    quote = c;
                    carriedDepth = depth;
                }
                continue;
            }
            if (c == ':' && (afterQuote || isBlankOrEnd(line, pos + 1))) {
                ++depth; // "key: value" opens a mapping level for its value
                valueStart = true;
            }
            afterQuote = false;
        }
        if (depth + lineFlowMax > maxDepth) {
            tooDeep("YAML", maxDepth);
        }
        if (lineEnd == text.size()) {
            break;
        }
    }
}

} // namespace vantiro
