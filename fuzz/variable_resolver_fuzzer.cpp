// Placeholder resolution against a plain reference implementation, and placeholder-preserving encoding.
// Input: a first line of "name=value" pairs separated by ";", then the text to resolve.
#include "fuzz_support.h"

#include "core/utils/variable_resolver.h"

using namespace vantiro;
using vantiro::fuzz::require;

namespace {

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Left to right: at "{{name}}" with a known name insert its value and go on behind the braces; an unknown
// but well-formed placeholder stays as written; anything else is copied one character at a time.
std::string referenceResolve(std::string_view text, const VariableResolver::Variables& variables) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.substr(i, 2) == "{{") {
            std::size_t end = i + 2;
            while (end < text.size() && isNameChar(text[end])) {
                ++end;
            }
            if (end > i + 2 && text.substr(end, 2) == "}}") {
                const auto it = variables.find(std::string(text.substr(i + 2, end - i - 2)));
                out += it != variables.end() ? std::string_view(it->second) : text.substr(i, end + 2 - i);
                i = end + 2;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view definitions =
        lineEnd == std::string_view::npos ? std::string_view() : input.substr(0, lineEnd);
    const std::string_view text = lineEnd == std::string_view::npos ? input : input.substr(lineEnd + 1);

    VariableResolver::Variables variables;
    std::size_t start = 0;
    while (start < definitions.size()) {
        std::size_t end = definitions.find(';', start);
        if (end == std::string_view::npos) {
            end = definitions.size();
        }
        const std::string_view pair = definitions.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos) {
            variables[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
        }
        start = end + 1;
    }

    require(VariableResolver::resolve(text, variables) == referenceResolve(text, variables),
            "resolve agrees with the reference");
    require(VariableResolver::resolve(text, {}) == text, "no variables leave the text unchanged");
    require(VariableResolver::encodeAroundPlaceholders(
                text, [](std::string_view piece) { return std::string(piece); }) == text,
            "encoding with the identity leaves the text unchanged");
    // Marking every piece between placeholders must keep each placeholder resolvable.
    const std::string marked = VariableResolver::encodeAroundPlaceholders(
        text, [](std::string_view piece) { return "<" + std::string(piece) + ">"; });
    require(marked.size() >= 2 && marked.front() == '<' && marked.back() == '>',
            "encoded text starts and ends with an encoded piece");
    require(VariableResolver::resolve(marked, variables) == referenceResolve(marked, variables),
            "encoded text resolves like the reference");
    return 0;
}
