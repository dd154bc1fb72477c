#include "domain/entities/script.h"

#include "domain/entities/record_fields.h"
#include "domain/entities/text_utils.h"
#include "domain/entities/uuid.h"

#include <stdexcept>

namespace vantiro {

using namespace record_fields;

Script Script::create(std::string_view requestId, ScriptType type, std::string_view code) {
    if (trimWhitespace(code).empty()) {
        throw std::invalid_argument("Script code cannot be empty");
    }
    return Script{generateUuid(), std::string(requestId), type, std::string(code), 0};
}

nlohmann::ordered_json Script::toJson() const {
    return Json{{"id", id}, {"requestId", requestId}, {"type", toName(type)}, {"code", code}, {"sortOrder", sortOrder}};
}

Script Script::fromJson(const nlohmann::ordered_json& json) {
    constexpr const char* type = "Script";
    return Script{stringField(json, type, "id"), stringField(json, type, "requestId"),
                  scriptTypeFromName(stringField(json, type, "type")), stringField(json, type, "code"),
                  intField(json, type, "sortOrder")};
}

std::string Script::toString() const {
    return "Script(id: " + id + ", requestId: " + requestId + ", type: ScriptType." + std::string(toName(type)) +
           ", code: " + code + ", sortOrder: " + std::to_string(sortOrder) + ")";
}

} // namespace vantiro
