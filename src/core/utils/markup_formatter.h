#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantiro {

// Indents HTML and XML by a deliberately simple tokenizer: a tag runs from "<" to the next ">", text
// runs to the next "<"; no quoting is recognised, so any input, however broken, gives some layout.
class MarkupFormatter final {
public:
    // One tag or text per line, two spaces per open element; closing tags, void elements,
    // self-closing tags, comments and declarations handled as documented in the .cpp. nullopt when
    // there is nothing to show or the result would exceed maxOutput.
    static std::optional<std::string> format(std::string_view body, size_t maxOutput);

    // The lower-cased name of a tag: "<br/>" gives "br", "<a href=x>" gives "a".
    static std::string extractTagName(std::string_view tag);
};

} // namespace vantiro
