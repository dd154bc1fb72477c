#pragma once

#include "core/utils/header_list.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantiro {

// What one send produced. statusCode 0 (with no headers and no body) is the only sign of failure:
// refused, unresolvable, invalid, timed out, too many redirects, or cancelled.
struct HttpResponse {
    int statusCode = 0;
    // Names lower-case and trimmed, in received order; a repeated header's values joined with ", ".
    HeaderList headers;
    // The body decoded as UTF-8 (malformed bytes become U+FFFD); absent when nothing was received.
    std::optional<std::string> body;
    // Whole milliseconds from the call to execute until the whole response or the failure.
    int64_t durationMs = 0;

    bool operator==(const HttpResponse&) const = default;
};

} // namespace vantiro
