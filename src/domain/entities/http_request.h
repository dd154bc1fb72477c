#pragma once

#include "domain/entities/header.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

// A saved request: its identity, name and place in a collection. What is sent lives in its
// RequestVersion; headers are stored and loaded separately, so a request read from storage has
// an empty header list.
struct HttpRequest {
    std::string id;
    std::string collectionId;
    std::string name;
    bool historyEnabled = false;
    std::vector<Header> headers;
    int sortOrder = 0;
    std::optional<std::string> folderId;

    // A new request: fresh id, trimmed name, no history, no headers, sort order 0, no folder.
    // Throws std::invalid_argument "HTTP request name cannot be empty".
    static HttpRequest create(std::string_view collectionId, std::string_view name);

    nlohmann::ordered_json toJson() const;
    static HttpRequest fromJson(const nlohmann::ordered_json& json);
    std::string toString() const;

    // Headers compare element by element, in order.
    bool operator==(const HttpRequest&) const = default;
};

} // namespace vantiro
