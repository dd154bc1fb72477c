/*
 * Makes folders, prints them and converts them to and from JSON, carrying the optional parent id
 * through each form as a value that may be absent.
 */
#include "domain/entities/folder.h"

#include "domain/entities/record_fields.h"
#include "domain/entities/text_utils.h"
#include "domain/entities/uuid.h"

#include <stdexcept>

namespace vantiro {

using namespace record_fields;

Folder Folder::create(std::string_view collectionId, std::string_view name, std::optional<std::string> parentFolderId) {
    std::string trimmed = trimWhitespace(name);
    if (trimmed.empty()) {
        throw std::invalid_argument("Folder name cannot be empty");
    }
    // Neither id is looked up here: whether the collection and the parent exist, and whether the
    // parent lies in the same collection, is not checked.
    return Folder{generateUuid(), std::string(collectionId), std::move(parentFolderId), std::move(trimmed), 0};
}

nlohmann::ordered_json Folder::toJson() const {
    return Json{{"id", id},
                {"collectionId", collectionId},
                {"parentFolderId", nullable(parentFolderId)},
                {"name", name},
                {"sortOrder", sortOrder}};
}

Folder Folder::fromJson(const nlohmann::ordered_json& json) {
    constexpr const char* type = "Folder";
    // The parent id goes through the nullable reader, the counterpart of nullable in toJson, so
    // that a folder without a parent can be read back.
    return Folder{stringField(json, type, "id"), stringField(json, type, "collectionId"),
                  nullableStringField(json, type, "parentFolderId"), stringField(json, type, "name"),
                  intField(json, type, "sortOrder")};
}

std::string Folder::toString() const {
    return "Folder(id: " + id + ", collectionId: " + collectionId + ", parentFolderId: " + text(parentFolderId) +
           ", name: " + name + ", sortOrder: " + std::to_string(sortOrder) + ")";
}

} // namespace vantiro
