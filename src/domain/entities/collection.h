#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace vantiro {

// A named group of saved requests inside a workspace.
struct Collection {
    std::string id;
    std::string workspaceId;
    std::string name;
    bool historyEnabled = false;
    std::optional<std::string> markdown;
    int sortOrder = 0;

    // A new collection: fresh id, trimmed name, no history, no markdown, sort order 0. Throws
    // std::invalid_argument "Collection name cannot be empty". There is no length limit.
    static Collection create(std::string_view workspaceId, std::string_view name);

    nlohmann::ordered_json toJson() const;
    static Collection fromJson(const nlohmann::ordered_json& json);
    std::string toString() const;

    bool operator==(const Collection&) const = default;
};

} // namespace vantiro
