#pragma once

#include <string>
#include <string_view>

namespace vantiro {

// Form encoding (application/x-www-form-urlencoded) of one name or value: A-Z a-z 0-9 - . _ ~ kept,
// space as "+", every other byte as %XX in upper-case hexadecimal. Used for URL queries and for
// URL-encoded bodies alike, so both read back the same way.
[[nodiscard]] std::string formEncode(std::string_view text);

} // namespace vantiro
