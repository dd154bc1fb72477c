#pragma once

#include <string>
#include <string_view>

namespace vantiro {

// Standard Base64 (RFC 4648, with padding): Basic credentials built by imports and by pasted curl commands.
std::string base64Encode(std::string_view bytes);

} // namespace vantiro
