// Placeholder resolution against a plain reference implementation, and placeholder-preserving encoding.
// Input: a first line of "name=value" pairs separated by ";", then the text to resolve.
#include "fuzz_support.h"

#include "core/utils/variable_resolver.h"

using namespace vantiro;
using vantiro::fuzz::require;

namespace {

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// Left to right: at "{{name}}" or "{{$name}}" with a known name insert its value and go on behind the braces;
// an unknown but well-formed placeholder stays as written; anything else is copied one character at a time.
// A dynamic value ({{$guid}}) that no variable overrides is fresh each time, so `random` tells the caller that
// the texts cannot be compared.
std::string referenceResolve(std::string_view text, const VariableResolver::Variables& variables, bool& random) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.substr(i, 2) == "{{") {
            const std::size_t nameStart = text.substr(i + 2, 1) == "$" ? i + 3 : i + 2;
            std::size_t end = nameStart;
            while (end < text.size() && isNameChar(text[end])) {
                ++end;
            }
            if (end > nameStart && text.substr(end, 2) == "}}") {
                const std::string name(text.substr(i + 2, end - i - 2));
                if (variables.find(name) == variables.end() && VariableResolver::dynamicValue(name)) {
                    random = true;
                }
                const auto it = variables.find(name);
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

    bool random = false;
    const std::string expected = referenceResolve(text, variables, random);
    require(random || VariableResolver::resolve(text, variables) == expected, "resolve agrees with the reference");
    bool randomAlone = false;
    (void)referenceResolve(text, {}, randomAlone);
    require(randomAlone || VariableResolver::resolve(text, {}) == text, "no variables leave the text unchanged");
    require(VariableResolver::encodeAroundPlaceholders(
                text, [](std::string_view piece) { return std::string(piece); }) == text,
            "encoding with the identity leaves the text unchanged");
    // Marking every piece between placeholders must keep each placeholder resolvable.
    const std::string marked = VariableResolver::encodeAroundPlaceholders(
        text, [](std::string_view piece) { return "<" + std::string(piece) + ">"; });
    require(marked.size() >= 2 && marked.front() == '<' && marked.back() == '>',
            "encoded text starts and ends with an encoded piece");
    bool randomMarked = false;
    const std::string expectedMarked = referenceResolve(marked, variables, randomMarked);
    require(randomMarked || VariableResolver::resolve(marked, variables) == expectedMarked,
            "encoded text resolves like the reference");
    return 0;
}
