#pragma once

#include <string_view>

namespace vantiro {

// The standard reason phrase of an HTTP status code ("Not Found" for 404); empty for codes without a common one.
// Servers over HTTP/2 send no phrase at all, so what users and scripts see comes from here.
std::string_view reasonPhrase(int status);

} // namespace vantiro
