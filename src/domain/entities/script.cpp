/*
 * Creates scripts and converts them to and from JSON and to a diagnostic line. create() fills only
 * requestId as the owner, so a script of a folder or a collection needs its owner set on the
 * result. In JSON requestId is required even then, while the other two owner keys appear only when
 * set.
 */
#include "domain/entities/script.h"

#include "domain/entities/record_fields.h"
#include "domain/entities/text_utils.h"
#include "domain/entities/uuid.h"

#include <stdexcept>

namespace vantiro {

using namespace record_fields;

Script Script::create(std::string_view requestId, ScriptType type, std::string_view code) {
    // Trimming serves the test alone: " x" is stored with its space, and a lone line feed throws.
    if (trimWhitespace(code).empty()) {
        throw std::invalid_argument("Script code cannot be empty");
    }
    return Script{generateUuid(), std::string(requestId), type, std::string(code), 0, std::nullopt, std::nullopt};
}

nlohmann::ordered_json Script::toJson() const {
    Json json{{"id", id}, {"requestId", requestId}, {"type", toName(type)}, {"code", code}, {"sortOrder", sortOrder}};
    // Request scripts keep the form they always had; the other owners add theirs.
    if (folderId) {
        json["folderId"] = *folderId;
    }
    if (collectionId) {
        json["collectionId"] = *collectionId;
    }
    return json;
}

Script Script::fromJson(const nlohmann::ordered_json& json) {
    constexpr const char* type = "Script";
    // These values must follow the member order of Script; braces evaluate them left to right, so
    // a missing "id" is reported first.
    Script script{stringField(json, type, "id"), stringField(json, type, "requestId"),
                  scriptTypeFromName(stringField(json, type, "type")), stringField(json, type, "code"),
                  intField(json, type, "sortOrder")};
    // Pairs each key with the member it fills. Missing or null leaves nullopt, and any other type
    // than a string throws in stringField().
    for (const auto& [member, field] : {std::pair{"folderId", &Script::folderId}, std::pair{"collectionId", &Script::collectionId}}) {
        if (json.contains(member) && !json.at(member).is_null()) {
            script.*field = stringField(json, type, member);
        }
    }
    return script;
}

std::string Script::toString() const {
    return "Script(id: " + id + ", requestId: " + requestId + ", type: ScriptType." + std::string(toName(type)) +
           ", code: " + code + ", sortOrder: " + std::to_string(sortOrder) + ")";
}

} // namespace vantiro
