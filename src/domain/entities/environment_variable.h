#pragma once

#include "domain/entities/environment_variable_value.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

// A variable name of a workspace, shared by all its environments, with its values as loaded.
struct EnvironmentVariable {
    std::string id;
    std::string workspaceId;
    std::string key;
    std::vector<EnvironmentVariableValue> values;
    int sortOrder = 0;

    // A new variable with a fresh id, the key unchanged (not trimmed), no values, sort order 0.
    // Throws std::invalid_argument "Variable key cannot be empty", or
    // Variable key "<key>" must contain only letters, numbers, underscores, hyphens and dots
    // when the key has anything but ASCII letters, digits, '_', '-' and '.'.
    static EnvironmentVariable create(std::string_view workspaceId, std::string_view key);

    nlohmann::ordered_json toJson() const;
    static EnvironmentVariable fromJson(const nlohmann::ordered_json& json);
    std::string toString() const;

    // Values compare element by element, in order.
    bool operator==(const EnvironmentVariable&) const = default;
};

} // namespace vantiro
