#pragma once

#include <string>
#include <string_view>

namespace vantiro {

// A variable of a whole workspace, whatever environment is active: placeholders resolve to it when neither a
// runtime value, the active environment nor the collection has the key.
struct GlobalVariable {
    std::string id;
    std::string workspaceId;
    std::string key;
    std::string value;
    bool isSecret = false;
    int sortOrder = 0;

    // A new variable with a fresh id. Throws std::invalid_argument with the variable key rule's messages.
    static GlobalVariable create(std::string_view workspaceId, std::string_view key, std::string_view value = {},
                                 bool isSecret = false);

    bool operator==(const GlobalVariable&) const = default;
};

} // namespace vantiro
