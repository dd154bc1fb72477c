#pragma once

#include "domain/entities/script_type.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace vantiro {

// Code attached to a saved request by an import; stored, never run.
struct Script {
    std::string id;
    std::string requestId;
    ScriptType type = ScriptType::preRequest;
    std::string code;
    int sortOrder = 0;

    // A new script: fresh id, the code exactly as given, sort order 0. Throws
    // std::invalid_argument "Script code cannot be empty" when the code is blank.
    static Script create(std::string_view requestId, ScriptType type, std::string_view code);

    nlohmann::ordered_json toJson() const;
    static Script fromJson(const nlohmann::ordered_json& json);
    std::string toString() const;

    bool operator==(const Script&) const = default;
};

} // namespace vantiro
