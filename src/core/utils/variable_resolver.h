#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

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

} // namespace vantiro
