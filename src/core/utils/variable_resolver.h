#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

// Replaces {{name}} placeholders with the values of the active environment at send time.
class VariableResolver final {
public:
    using Variables = std::map<std::string, std::string>;

    // A variable name is one or more ASCII letters, digits, underscores, hyphens or dots: what the
    // collections of other clients use ({{client-id}}, {{api.key}}).
    [[nodiscard]] static bool isNameCharacter(char c);
    [[nodiscard]] static bool isValidName(std::string_view name);

    // One left-to-right pass over well-formed placeholders: a name between double braces, looked up
    // case-sensitively, or a dynamic value ({{$guid}}, {{$timestamp}}, ...) made fresh for each
    // occurrence. Unknown names stay untouched, and inserted values are never resolved again, so
    // values cannot recurse. A variable of the same name wins over a dynamic value.
    static std::string resolve(std::string_view text, const Variables& variables);

    // Where a well-formed placeholder stands: `open` is its first brace, `end` is just behind its closing braces;
    // the name is what lies between the braces.
    struct Span {
        std::size_t open = 0;
        std::size_t end = 0;
        bool operator==(const Span&) const = default;
    };
    // Every well-formed placeholder, left to right, as resolve() reads them. Works on any text whose units compare
    // with ASCII characters (UTF-8 bytes, UTF-16 units), so editors can mark placeholders in their own encoding.
    template <typename Unit> static std::vector<Span> placeholders(const Unit* text, std::size_t size);
    static std::vector<Span> placeholders(std::string_view text) { return placeholders(text.data(), text.size()); }

    // The name inside the first well-formed placeholder of the text ("$guid" for {{$guid}}), or none.
    [[nodiscard]] static std::optional<std::string_view> firstPlaceholder(std::string_view text);

    // A fresh value for a dynamic name ("$guid", "$randomUUID", "$uuid", "$timestamp", "$isoTimestamp",
    // "$randomInt", "$randomBoolean", "$randomAlphaNumeric", "$randomIP", "$randomPort"); none for
    // any other name.
    [[nodiscard]] static std::optional<std::string> dynamicValue(std::string_view name);

    // Applies `encode` to the text between well-formed placeholders and keeps each placeholder as
    // written, so a {{token}} put into a URL query by an encoder still resolves when sent.
    static std::string encodeAroundPlaceholders(std::string_view text,
                                                const std::function<std::string(std::string_view)>& encode);
};

template <typename Unit>
std::vector<VariableResolver::Span> VariableResolver::placeholders(const Unit* text, std::size_t size) {
    // Name characters are never braces, so a failed match resumes right behind its first brace: "{{{host}}}"
    // therefore matches from its second brace.
    const auto isName = [](Unit unit) {
        const auto code = static_cast<unsigned long>(unit);
        return code < 128 && isNameCharacter(static_cast<char>(code));
    };
    const auto is = [](Unit unit, char c) { return static_cast<unsigned long>(unit) == static_cast<unsigned char>(c); };
    std::vector<Span> spans;
    std::size_t i = 0;
    while (i + 1 < size) {
        if (!is(text[i], '{') || !is(text[i + 1], '{')) {
            ++i;
            continue;
        }
        const std::size_t nameStart = i + 2 < size && is(text[i + 2], '$') ? i + 3 : i + 2;
        std::size_t end = nameStart;
        while (end < size && isName(text[end])) {
            ++end;
        }
        if (end > nameStart && end + 1 < size && is(text[end], '}') && is(text[end + 1], '}')) {
            spans.push_back(Span{i, end + 2});
            i = end + 2;
        } else {
            ++i;
        }
    }
    return spans;
}

} // namespace vantiro
