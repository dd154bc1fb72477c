#pragma once

#include <string>
#include <string_view>

namespace vantiro {

// A new random (version 4) UUID in canonical lower-case text: 8-4-4-4-12 hexadecimal digits.
std::string generateUuid();

// True when the text is a UUID in canonical lower-case form (any version).
bool isCanonicalUuid(std::string_view text);

} // namespace vantiro
