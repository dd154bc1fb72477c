#pragma once

#include <string_view>

namespace vantiro {

// The product's name and version, as shown to users and sent nowhere.
inline constexpr std::string_view kAppName = "Vantiro";
inline constexpr std::string_view kAppVersion = VANTIRO_VERSION;

} // namespace vantiro
