/*
 * Makes new variables after checking the key, and converts whole variables, with their list of
 * values, to and from JSON and to text. Each conversion walks the values in order and leaves the
 * single element to EnvironmentVariableValue's own method. The key checks sit in create; fromJson
 * runs none of them itself.
 */
#include "domain/entities/environment_variable.h"

#include "core/utils/variable_resolver.h"

#include "domain/entities/record_fields.h"
#include "domain/entities/uuid.h"

#include <algorithm>
#include <stdexcept>

namespace vantiro {

using namespace record_fields;

// GlobalVariable::create also calls this, for the checks only, and drops the result, so a change
// to the key rule or its messages reaches global variables too.
EnvironmentVariable EnvironmentVariable::create(std::string_view workspaceId, std::string_view key) {
    if (key.empty()) {
        throw std::invalid_argument("Variable key cannot be empty");
    }
    if (!VariableResolver::isValidName(key)) {
        throw std::invalid_argument("Variable key \"" + std::string(key) +
                                    "\" must contain only letters, numbers, underscores, hyphens and dots");
    }
    EnvironmentVariable variable;
    variable.id = generateUuid();
    variable.workspaceId = std::string(workspaceId);
    variable.key = std::string(key);
    return variable;
}

nlohmann::ordered_json EnvironmentVariable::toJson() const {
    Json valueList = Json::array();
    for (const EnvironmentVariableValue& value : values) {
        valueList.push_back(value.toJson());
    }
    return Json{{"id", id},
                {"workspaceId", workspaceId},
                {"key", key},
                {"values", std::move(valueList)},
                {"sortOrder", sortOrder}};
}

EnvironmentVariable EnvironmentVariable::fromJson(const nlohmann::ordered_json& json) {
    constexpr const char* type = "EnvironmentVariable";
    EnvironmentVariable variable;
    variable.id = stringField(json, type, "id");
    variable.workspaceId = stringField(json, type, "workspaceId");
    variable.key = stringField(json, type, "key");
    const Json& valueList = field(json, type, "values");
    // Iterating a JSON null gives no elements and a lone number gives one, so without this test a
    // wrong type could pass as an empty or short list.
    if (!valueList.is_array()) {
        badField(type, "values");
    }
    for (const Json& value : valueList) {
        variable.values.push_back(EnvironmentVariableValue::fromJson(value));
    }
    variable.sortOrder = intField(json, type, "sortOrder");
    return variable;
}

std::string EnvironmentVariable::toString() const {
    std::string valueText = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The separator goes in front of each element but the first: no values give "[]", two give
        // "[a, b]".
        if (i > 0) {
            valueText += ", ";
        }
        valueText += values[i].toString();
    }
    valueText += "]";
    return "EnvironmentVariable(id: " + id + ", workspaceId: " + workspaceId + ", key: " + key +
           ", values: " + valueText + ", sortOrder: " + std::to_string(sortOrder) + ")";
}

} // namespace vantiro
