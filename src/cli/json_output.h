#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace vantiro::cli {

// The text of the tool's --json output. Strings from outside (response headers, file names,
// messages that quote either) need not be valid UTF-8, and a dump that throws on them would abort
// the tool: malformed bytes are written as U+FFFD instead. indent -1 gives one line.
std::string jsonText(const nlohmann::ordered_json& value, int indent = -1);

} // namespace vantiro::cli
