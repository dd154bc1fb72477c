#pragma once

#include "core/utils/curl_command.h"

#include <string>
#include <string_view>

namespace vantiro {

// Writes a curl command that sends the given request, quoted for a POSIX shell so it runs as pasted, one option
// per line joined with \. Reading the result back with CurlCommandParser gives the same request.
class CurlCommandPrinter final {
public:
    static std::string print(const CurlCommand& command);

    // `text` as one shell word: in single quotes, each ' written as '\''.
    static std::string quote(std::string_view text);
};

} // namespace vantiro
