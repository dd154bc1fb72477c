/*
 * Makes, writes, reads and prints environment records; toJson and fromJson use the same four keys,
 * so a change to one must be made in the other.
 */
#include "domain/entities/environment.h"

#include "domain/entities/record_fields.h"
#include "domain/entities/text_utils.h"
#include "domain/entities/uuid.h"

#include <stdexcept>

namespace vantiro {

using namespace record_fields;

Environment Environment::create(std::string_view workspaceId, std::string_view name) {
    // The name is trimmed before the check, so one of whitespace alone is rejected just like an
    // empty one.
    std::string trimmed = trimWhitespace(name);
    if (trimmed.empty()) {
        throw std::invalid_argument("Environment name cannot be empty");
    }
    return Environment{generateUuid(), std::string(workspaceId), std::move(trimmed), false};
}

nlohmann::ordered_json Environment::toJson() const {
    return Json{{"id", id}, {"workspaceId", workspaceId}, {"name", name}, {"isActive", isActive}};
}

Environment Environment::fromJson(const nlohmann::ordered_json& json) {
    constexpr const char* type = "Environment";
    // The values fill the members by position; three of them are strings, so a swapped pair would
    // still compile.
    return Environment{stringField(json, type, "id"), stringField(json, type, "workspaceId"),
                       stringField(json, type, "name"), boolField(json, type, "isActive")};
}

std::string Environment::toString() const {
    return "Environment(id: " + id + ", workspaceId: " + workspaceId + ", name: " + name +
           ", isActive: " + text(isActive) + ")";
}

} // namespace vantiro
