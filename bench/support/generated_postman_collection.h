#pragma once

// The shape of the large Postman collection the import benchmarks generate. Each benchmark makes its own
// requests; the folder tree and the collection's info are the same, so their numbers compare.

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace vantiro {

inline constexpr int kGeneratedTopFolders = 40;
inline constexpr int kGeneratedNestingDepth = 5;       // 40 chains of 5 nested folders: 200 folders
inline constexpr int kGeneratedRequestsPerFolder = 50; // 10,000 requests

/// The collection's top-level items: chains of nested folders, each folder holding requests built by
/// makeRequest(index), numbered from 0 starting with the innermost folder of the first chain.
template <typename MakeRequest> nlohmann::ordered_json generatedFolderChains(MakeRequest makeRequest) {
    int next = 0;
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (int top = 0; top < kGeneratedTopFolders; ++top) {
        // Build each chain from the innermost folder outwards.
        nlohmann::ordered_json inner;
        for (int level = kGeneratedNestingDepth - 1; level >= 0; --level) {
            nlohmann::ordered_json folderItems = nlohmann::ordered_json::array();
            if (!inner.is_null()) {
                folderItems.push_back(std::move(inner));
            }
            for (int i = 0; i < kGeneratedRequestsPerFolder; ++i) {
                folderItems.push_back(makeRequest(next++));
            }
            inner = {{"name", "Area " + std::to_string(top) + " level " + std::to_string(level)},
                     {"item", std::move(folderItems)}};
        }
        items.push_back(std::move(inner));
    }
    return items;
}

/// The "info" object of the generated collection: its name and the v2.1 schema.
inline nlohmann::ordered_json generatedCollectionInfo() {
    return {{"name", "Generated orders API"},
            {"schema", "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}};
}

} // namespace vantiro
