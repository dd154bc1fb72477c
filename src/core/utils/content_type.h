#pragma once

#include "core/utils/header_list.h"

#include <optional>
#include <string>
#include <string_view>

namespace vantiro {

// What kind of text a response body is; it chooses the pretty-printer and the highlighting.
enum class ContentType { json, html, xml, yaml, markdown, text };

// The member name ("json", "html", ...), as used on the command line and in JSON forms.
std::string_view contentTypeName(ContentType type);
std::optional<ContentType> contentTypeFromName(std::string_view name);

// Decides from the first Content-Type header (any letter case) and, when that says nothing known,
// from the body itself: JSON that parses, markup, or plain text.
ContentType detectContentType(const HeaderList& headers, std::string_view body);

} // namespace vantiro
