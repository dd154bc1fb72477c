#pragma once

// Helpers shared by the enumeration conversions of this folder; not part of the public API.

#include "core/utils/ascii_text.h"

namespace vantiro::enum_text {

using vantiro::asciiLower;
using vantiro::asciiUpper;

} // namespace vantiro::enum_text
