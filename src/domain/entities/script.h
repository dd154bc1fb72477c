#pragma once

#include "domain/entities/script_type.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace vantiro {

// Code run around a send. It belongs to exactly one owner: a request (requestId), a folder (folderId) or a
// collection (collectionId); the other two stay empty.
struct Script {
    std::string id;
    std::string requestId;
    ScriptType type = ScriptType::preRequest;
    std::string code;
    int sortOrder = 0;
    std::optional<std::string> folderId = std::nullopt;
    std::optional<std::string> collectionId = std::nullopt;

    // A new script: fresh id, the code exactly as given, sort order 0. Throws
    // std::invalid_argument "Script code cannot be empty" when the code is blank.
    static Script create(std::string_view requestId, ScriptType type, std::string_view code);

    nlohmann::ordered_json toJson() const;
    static Script fromJson(const nlohmann::ordered_json& json);
    std::string toString() const;

    bool operator==(const Script&) const = default;
};

} // namespace vantiro
