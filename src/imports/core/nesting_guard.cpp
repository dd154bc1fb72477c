#include "imports/core/nesting_guard.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantiro {

namespace {

[[noreturn]] void tooDeep(const char* format, int maxDepth) {
    throw std::runtime_error(std::string(format) + " is nested deeper than " + std::to_string(maxDepth) +
                             " levels");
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

void NestingGuard::checkYaml(std::string_view text, int maxDepth) {
    std::vector<std::size_t> indents;
    int flowDepth = 0;
    char quote = 0;                        // open quote carried over line ends, 0 when none
    std::size_t blockScalarParent = std::string_view::npos; // indentation of the line that opened | or >

    std::size_t lineStart = 0;
    while (lineStart <= text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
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
        while (contentEnd > indent && (isSpace(line[contentEnd - 1]) || line[contentEnd - 1] == '\r')) {
            --contentEnd;
        }
        const bool blank = contentEnd == indent;
        if (blockScalarParent != std::string_view::npos) {
            if (blank || indent > blockScalarParent) {
                continue; // literal text of a | or > scalar: its characters mean nothing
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
        }
        depth = static_cast<int>(indents.size());

        bool valueStart = quote == 0 && flowDepth == 0;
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
                    }
                }
                continue;
            }
            if (c == '#' && (pos == 0 || isSpace(line[pos - 1]))) {
                break;
            }
            if (flowDepth > 0) {
                if (c == '[' || c == '{') {
                    ++flowDepth;
                    lineFlowMax = std::max(lineFlowMax, flowDepth);
                } else if (c == ']' || c == '}') {
                    --flowDepth;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                }
                if (depth + lineFlowMax > maxDepth) {
                    tooDeep("YAML", maxDepth);
                }
                continue;
            }
            if (valueStart) {
                if (isSpace(c)) {
                    continue;
                }
                const bool indicator = (c == '-' || c == '?' || c == ':') &&
                                       (pos + 1 == contentEnd || isSpace(line[pos + 1]));
                if (indicator) {
                    ++depth; // "- - - x" nests one sequence per dash
                    continue;
                }
                valueStart = false;
                if (c == '[' || c == '{') {
                    flowDepth = 1;
                    lineFlowMax = std::max(lineFlowMax, flowDepth);
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '|' || c == '>') {
                    blockScalarParent = indent;
                    break;
                }
                continue;
            }
            if (c == ':' && (pos + 1 == contentEnd || isSpace(line[pos + 1]))) {
                ++depth; // "key: value" opens a mapping level for its value
                valueStart = true;
            }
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
