#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vantiro {

// Replaces {{name}} placeholders with the values of the active environment at send time.
class VariableResolver final {
public:
    using Variables = std::map<std::string, std::string>;

    // One left-to-right pass: a name is one or more ASCII letters, digits or underscores between
    // double braces, looked up case-sensitively. Unknown names stay untouched, and inserted values
    // are never resolved again, so values cannot recurse.
    static std::string resolve(std::string_view text, const Variables& variables);

    // Applies `encode` to the text between well-formed placeholders and keeps each placeholder as
    // written, so a {{token}} put into a URL query by an encoder still resolves when sent.
    static std::string encodeAroundPlaceholders(std::string_view text,
                                                const std::function<std::string(std::string_view)>& encode);
};

} // namespace vantiro
