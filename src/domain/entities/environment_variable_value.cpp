/*
 * Makes the values that variables hold per environment and converts them to and from JSON and to
 * text; EnvironmentVariable calls these conversions for each entry of its list.
 */
#include "domain/entities/environment_variable_value.h"

#include "domain/entities/record_fields.h"
#include "domain/entities/uuid.h"

namespace vantiro {

using namespace record_fields;

EnvironmentVariableValue EnvironmentVariableValue::create(std::string_view variableId, std::string_view environmentId,
                                                          std::string_view value, bool isSecret) {
    // The first four members are strings filled by position, so the order here must follow the
    // declaration in the struct; a swap of the two ids would compile unnoticed.
    return EnvironmentVariableValue{generateUuid(), std::string(variableId), std::string(environmentId),
                                    std::string(value), isSecret};
}

nlohmann::ordered_json EnvironmentVariableValue::toJson() const {
    // An ordered_json keeps its keys in the order of insertion, so this list fixes the order in
    // the output, and fromJson must look up the same names.
    return Json{{"id", id},
                {"variableId", variableId},
                {"environmentId", environmentId},
                {"value", value},
                {"isSecret", isSecret}};
}

EnvironmentVariableValue EnvironmentVariableValue::fromJson(const nlohmann::ordered_json& json) {
    constexpr const char* type = "EnvironmentVariableValue";
    return EnvironmentVariableValue{stringField(json, type, "id"), stringField(json, type, "variableId"),
                                    stringField(json, type, "environmentId"), stringField(json, type, "value"),
                                    boolField(json, type, "isSecret")};
}

std::string EnvironmentVariableValue::toString() const {
    return "EnvironmentVariableValue(id: " + id + ", variableId: " + variableId + ", environmentId: " + environmentId +
           ", value: " + value + ", isSecret: " + text(isSecret) + ")";
}

} // namespace vantiro
