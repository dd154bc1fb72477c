#pragma once

#include <string>
#include <string_view>

namespace vantiro {

// RFC 4648 Base64: the standard alphabet with padding, or (for PKCE and JWT-style values) the
// URL-safe alphabet without padding.
enum class Base64Alphabet { standard, urlNoPadding };

std::string base64Encode(std::string_view bytes, Base64Alphabet alphabet = Base64Alphabet::standard);

} // namespace vantiro
