#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace vantiro {

// A named set of variable values in a workspace; at most one per workspace is active.
struct Environment {
    std::string id;
    std::string workspaceId;
    std::string name;
    bool isActive = false;

    // A new, inactive environment with a fresh id and the trimmed name. Throws
    // std::invalid_argument "Environment name cannot be empty".
    static Environment create(std::string_view workspaceId, std::string_view name);

    nlohmann::ordered_json toJson() const;
    static Environment fromJson(const nlohmann::ordered_json& json);
    std::string toString() const;

    bool operator==(const Environment&) const = default;
};

} // namespace vantiro
