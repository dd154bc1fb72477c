#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace vantiro {

// The value of one variable in one environment.
struct EnvironmentVariableValue {
    std::string id;
    std::string variableId;
    std::string environmentId;
    std::string value;
    bool isSecret = false;

    // A new value with a fresh id. Values are not validated.
    static EnvironmentVariableValue create(std::string_view variableId, std::string_view environmentId,
                                           std::string_view value = {}, bool isSecret = false);

    nlohmann::ordered_json toJson() const;
    static EnvironmentVariableValue fromJson(const nlohmann::ordered_json& json);
    std::string toString() const;

    bool operator==(const EnvironmentVariableValue&) const = default;
};

} // namespace vantiro
