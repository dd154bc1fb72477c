#pragma once

#include <array>
#include <string_view>

namespace vantiro {

// When an imported script runs. Stored by value ("pre-request"); JSON forms use the member
// name ("preRequest").
enum class ScriptType { preRequest, postResponse, test };

inline constexpr std::array<ScriptType, 3> kAllScriptTypes = {ScriptType::preRequest, ScriptType::postResponse,
                                                              ScriptType::test};

std::string_view toValue(ScriptType type);
std::string_view toName(ScriptType type);

// The script type whose value equals the text in lower case ("Pre-Request" gives preRequest,
// "preRequest" matches nothing). Throws std::invalid_argument: Invalid script type: "<text>"
ScriptType scriptTypeFromString(std::string_view text);

// The script type with exactly this member name; throws std::invalid_argument when there is none.
ScriptType scriptTypeFromName(std::string_view name);

} // namespace vantiro
