#pragma once

#include <cstdint>
#include <string>

namespace vantiro {

// A size as API clients write it: "23 B", "1.4 KB", "12.7 MB", "1.2 GB" (units of 1024, one decimal, none when
// it is zero), with the given decimal separator.
std::string formatByteSize(std::uint64_t bytes, char decimalSeparator = '.');

} // namespace vantiro
