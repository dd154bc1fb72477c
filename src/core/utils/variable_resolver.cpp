#include "core/utils/variable_resolver.h"

namespace vantiro {

namespace {

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

std::string VariableResolver::resolve(std::string_view text, const Variables& variables) {
    std::string out;
    if (variables.empty() || text.find("{{") == std::string_view::npos) {
        return std::string(text);
    }
    out.reserve(text.size());
    std::string name;
    size_t copiedUpTo = 0;
    size_t pos = 0;
    const size_t n = text.size();
    while (true) {
        const size_t open = text.find("{{", pos);
        if (open == std::string_view::npos) {
            break;
        }
        // Word characters can never be braces, so the name run is scanned once and a failed match
        // resumes right behind the first brace; "{{{host}}}" therefore matches from its second brace.
        size_t end = open + 2;
        while (end < n && isWordChar(text[end])) {
            ++end;
        }
        const bool closed = end > open + 2 && end + 1 < n && text[end] == '}' && text[end + 1] == '}';
        if (!closed) {
            pos = open + 1;
            continue;
        }
        name.assign(text.substr(open + 2, end - open - 2));
        const auto it = variables.find(name);
        if (it != variables.end()) {
            out.append(text.substr(copiedUpTo, open - copiedUpTo));
            out.append(it->second);
            copiedUpTo = end + 2;
        }
        pos = end + 2;
    }
    out.append(text.substr(copiedUpTo));
    return out;
}

} // namespace vantiro
