#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace vantiro {

// A named folder inside a collection; folders nest through parentFolderId.
struct Folder {
    std::string id;
    std::string collectionId;
    std::optional<std::string> parentFolderId;
    std::string name;
    int sortOrder = 0;

    // A new folder: fresh id, trimmed name, sort order 0. Throws std::invalid_argument
    // "Folder name cannot be empty".
    static Folder create(std::string_view collectionId, std::string_view name,
                         std::optional<std::string> parentFolderId = std::nullopt);

    nlohmann::ordered_json toJson() const;
    static Folder fromJson(const nlohmann::ordered_json& json);
    std::string toString() const;

    bool operator==(const Folder&) const = default;
};

} // namespace vantiro
