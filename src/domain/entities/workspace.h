#pragma once

#include "domain/entities/date_time.h"

#include <nlohmann/json.hpp>

#include <cstddef>

#include <string>
#include <string_view>

namespace vantiro {

// The top-level container: collections, environments and variables belong to one workspace.
struct Workspace {
    // The longest name create() accepts, in UTF-16 code units after trimming.
    static constexpr std::size_t kMaxNameLength = 100;

    std::string id;
    std::string name;
    DateTime createdAt{};

    // A new workspace with a fresh id, the trimmed name and the current local time. Throws
    // std::invalid_argument "Workspace name cannot be empty" or "Workspace name must not exceed
    // 100 characters" (counted in UTF-16 code units, after trimming).
    static Workspace create(std::string_view name);

    // The workspace made on first start: fresh id, empty name, the current local time.
    static Workspace createDefault();

    // The same id and creation time with the trimmed new name; validated like create().
    Workspace copyWithName(std::string_view newName) const;

    nlohmann::ordered_json toJson() const;
    static Workspace fromJson(const nlohmann::ordered_json& json);
    std::string toString() const;

    bool operator==(const Workspace&) const = default;
};

} // namespace vantiro
