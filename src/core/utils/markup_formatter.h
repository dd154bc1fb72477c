#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantiro {

// Indents HTML and XML by a deliberately simple tokenizer: a tag runs from "<" to the next ">", text
// runs to the next "<"; no quoting is recognised, so any input, however broken, gives some layout.
// A pretty-printer never changes content: comments, CDATA and the elements script, style, pre and
// textarea are kept exactly as received, and a line never breaks next to text that had no white
// space there, so inline text stays inline.
class MarkupFormatter final {
public:
    // Two spaces per open element, a line break where white space separated two things or between
    // two tags; closing tags, void elements, self-closing tags, comments and declarations handled as
    // documented in the .cpp. nullopt when there is nothing to show or the result would exceed
    // maxOutput.
    static std::optional<std::string> format(std::string_view body, size_t maxOutput);

    // The lower-cased name of a tag: "<br/>" gives "br", "<a href=x>" gives "a".
    static std::string extractTagName(std::string_view tag);
};

} // namespace vantiro
