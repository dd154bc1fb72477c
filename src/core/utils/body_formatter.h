#pragma once

#include "core/utils/content_type.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vantiro {

// The text to display for a response body: JSON, HTML and XML pretty-printed, everything else,
// and anything that cannot be formatted, unchanged. Never fails.
std::string formatBody(std::string_view body, ContentType contentType);

// The same for a body the caller gives up: one that is shown unchanged is moved into the result,
// not copied (a large plain-text body is never duplicated).
std::string formatBody(std::string&& body, ContentType contentType);

// Text literals would match both forms above equally well; they take the view.
inline std::string formatBody(const char* body, ContentType contentType) {
    return formatBody(std::string_view(body), contentType);
}

// Formatting gives up (and shows the body unchanged) when its result would be larger than this:
// indentation grows with nesting depth, so a hostile body of a million brackets would otherwise
// need terabytes.
size_t formattedSizeLimit(size_t bodySize);

} // namespace vantiro
