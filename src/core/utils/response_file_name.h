#pragma once

#include "core/utils/header_list.h"

#include <string>
#include <string_view>

namespace vantiro {

// The file name to suggest when a response body is saved: the one its Content-Disposition gives (filename*
// before filename), else the last part of the URL's path, else "response"; without an extension it gets one for
// its Content-Type (or what the body looks like). Never a path: separators, control characters and leading dots
// are removed.
std::string suggestedResponseFileName(const HeaderList& headers, std::string_view url, std::string_view body);

} // namespace vantiro
