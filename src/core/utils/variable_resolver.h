#pragma once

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
};

} // namespace vantiro
