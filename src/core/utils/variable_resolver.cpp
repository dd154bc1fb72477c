#include "core/utils/variable_resolver.h"

#include <optional>

namespace vantiro {

namespace {

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

struct Placeholder {
    size_t open = 0; // position of the first opening brace
    size_t end = 0;  // position just behind the closing braces
};

// The next well-formed placeholder at or after `pos`. Word characters can never be braces, so the
// name run is scanned once and a failed match resumes right behind the first brace; "{{{host}}}"
// therefore matches from its second brace.
std::optional<Placeholder> findPlaceholder(std::string_view text, size_t pos) {
    const size_t n = text.size();
    while (true) {
        const size_t open = text.find("{{", pos);
        if (open == std::string_view::npos) {
            return std::nullopt;
        }
        size_t end = open + 2;
        while (end < n && isWordChar(text[end])) {
            ++end;
        }
        if (end > open + 2 && end + 1 < n && text[end] == '}' && text[end + 1] == '}') {
            return Placeholder{open, end + 2};
        }
        pos = open + 1;
    }
}

} // namespace

std::string VariableResolver::encodeAroundPlaceholders(std::string_view text,
                                                       const std::function<std::string(std::string_view)>& encode) {
    std::string out;
    size_t copiedUpTo = 0;
    for (auto found = findPlaceholder(text, 0); found; found = findPlaceholder(text, found->end)) {
        out += encode(text.substr(copiedUpTo, found->open - copiedUpTo));
        out.append(text.substr(found->open, found->end - found->open));
        copiedUpTo = found->end;
    }
    out += encode(text.substr(copiedUpTo));
    return out;
}

std::string VariableResolver::resolve(std::string_view text, const Variables& variables) {
    std::string out;
    if (variables.empty() || text.find("{{") == std::string_view::npos) {
        return std::string(text);
    }
    out.reserve(text.size());
    std::string name;
    size_t copiedUpTo = 0;
    for (auto found = findPlaceholder(text, 0); found; found = findPlaceholder(text, found->end)) {
        name.assign(text.substr(found->open + 2, found->end - found->open - 4));
        const auto it = variables.find(name);
        if (it != variables.end()) {
            out.append(text.substr(copiedUpTo, found->open - copiedUpTo));
            out.append(it->second);
            copiedUpTo = found->end;
        }
    }
    out.append(text.substr(copiedUpTo));
    return out;
}

} // namespace vantiro
