/*
 * Builds new collections and converts them to and from JSON and a readable text. create applies
 * the name rule and assigns an id; fromJson takes both as they come, without trimming or
 * generating anything.
 */
#include "domain/entities/collection.h"

#include "domain/entities/record_fields.h"
#include "domain/entities/text_utils.h"
#include "domain/entities/uuid.h"

#include <stdexcept>

namespace vantiro {

using namespace record_fields;

Collection Collection::create(std::string_view workspaceId, std::string_view name) {
    // Trimming comes before the emptiness check, so a name of blanks alone is refused too.
    std::string trimmed = trimWhitespace(name);
    if (trimmed.empty()) {
        throw std::invalid_argument("Collection name cannot be empty");
    }
    return Collection{generateUuid(), std::string(workspaceId), std::move(trimmed), false, std::nullopt, 0};
}

nlohmann::ordered_json Collection::toJson() const {
    return Json{{"id", id},
                {"workspaceId", workspaceId},
                {"name", name},
                {"historyEnabled", historyEnabled},
                {"markdown", nullable(markdown)},
                {"sortOrder", sortOrder}};
}

Collection Collection::fromJson(const nlohmann::ordered_json& json) {
    constexpr const char* type = "Collection";
    // The values are matched to the struct by position. The first three are all strings, so
    // reordering the fields without changing this list would still compile and swap them.
    return Collection{stringField(json, type, "id"),
                      stringField(json, type, "workspaceId"),
                      stringField(json, type, "name"),
                      boolField(json, type, "historyEnabled"),
                      nullableStringField(json, type, "markdown"),
                      intField(json, type, "sortOrder")};
}

std::string Collection::toString() const {
    return "Collection(id: " + id + ", workspaceId: " + workspaceId + ", name: " + name +
           ", historyEnabled: " + text(historyEnabled) + ", markdown: " + text(markdown) +
           ", sortOrder: " + std::to_string(sortOrder) + ")";
}

} // namespace vantiro
