#pragma once

#include "core/utils/curl_command.h"

#include <stdexcept>
#include <string_view>

namespace vantiro {

// Text that is not a curl command we can read; what() is a sentence for the user.
class CurlCommandError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a curl command as a POSIX shell would pass it to curl (one line or several joined with \, any quoting,
// browsers' "Copy as cURL" output) and returns the request it sends.
class CurlCommandParser final {
public:
    // Throws CurlCommandError for text that is not a curl command, a quote never closed, an option without
    // its value, no URL, or data and a form together.
    static CurlCommand parse(std::string_view text);

    // True when `text`, trimmed, starts like a curl command: pasting such text into a URL field means "fill
    // the request from it".
    static bool looksLikeCurl(std::string_view text);

    // Whether the command's body is JSON: its Content-Type says so, or no Content-Type was given and the body
    // is a JSON object or array.
    static bool hasJsonBody(const CurlCommand& command);
};

} // namespace vantiro
