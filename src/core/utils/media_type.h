#pragma once

#include <string>
#include <string_view>

namespace vantiro {

// The media type a file is most likely sent as, from its name's extension (any letter case):
// "photo.PNG" gives "image/png". application/octet-stream when the extension is missing or unknown.
[[nodiscard]] std::string guessMediaType(std::string_view fileName);

} // namespace vantiro
