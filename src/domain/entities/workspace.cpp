/*
 * Creates, renames and converts workspaces. Names given to create() and copyWithName() pass
 * through validatedName(), while createDefault() and fromJson() bypass it, so an empty default
 * name survives being written and read back.
 */
#include "domain/entities/workspace.h"

#include "domain/entities/record_fields.h"
#include "domain/entities/text_utils.h"
#include "domain/entities/uuid.h"

#include <stdexcept>

namespace vantiro {

using namespace record_fields;

namespace {

std::string validatedName(std::string_view name) {
    std::string trimmed = trimWhitespace(name);
    if (trimmed.empty()) {
        throw std::invalid_argument("Workspace name cannot be empty");
    }
    // Fifty characters outside the basic plane count as 100 and pass; one more makes 102 and
    // throws. The message below spells the limit out, so it must change with the constant.
    if (utf16Length(trimmed) > Workspace::kMaxNameLength) {
        throw std::invalid_argument("Workspace name must not exceed 100 characters");
    }
    return trimmed;
}

} // namespace

Workspace Workspace::create(std::string_view name) {
    return Workspace{generateUuid(), validatedName(name), currentDateTime()};
}

Workspace Workspace::createDefault() {
    // validatedName() would throw on this empty name.
    return Workspace{generateUuid(), std::string(), currentDateTime()};
}

Workspace Workspace::copyWithName(std::string_view newName) const {
    Workspace copy = *this;
    // Validation may throw, but only the local copy is touched, so this workspace stays unchanged.
    copy.name = validatedName(newName);
    return copy;
}

nlohmann::ordered_json Workspace::toJson() const {
    return Json{{"id", id}, {"name", name}, {"createdAt", formatDateTime(createdAt)}};
}

Workspace Workspace::fromJson(const nlohmann::ordered_json& json) {
    return Workspace{stringField(json, "Workspace", "id"), stringField(json, "Workspace", "name"),
                     parseDateTime(stringField(json, "Workspace", "createdAt"))};
}

std::string Workspace::toString() const {
    return "Workspace(id: " + id + ", name: " + name + ", createdAt: " + formatDateTime(createdAt) + ")";
}

} // namespace vantiro
