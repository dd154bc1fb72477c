#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace vantiro {

// Variable key to value text, in the order the variables are listed (sort order, then key).
// Lookups work like std::map (find, count, at, operator[]); iteration follows insertion order,
// and assigning to a key that is already present keeps its place.
using VariableMap = nlohmann::ordered_map<std::string, std::string>;

} // namespace vantiro
