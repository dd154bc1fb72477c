#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vantiro {

// Header name/value pairs in the order they were entered or received. A vector, not a map, because
// that order is what users see and what is sent; lookups are by linear scan over a handful of rows.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

} // namespace vantiro
