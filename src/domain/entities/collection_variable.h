#pragma once

#include <string>
#include <string_view>

namespace vantiro {

// A variable of a collection: placeholders of its requests resolve to it when neither a runtime value nor the
// active environment has the key.
struct CollectionVariable {
    std::string id;
    std::string collectionId;
    std::string key;
    std::string value;
    bool enabled = true;
    int sortOrder = 0;
    // Shown masked until revealed; resolved like any other value.
    bool secret = false;

    // A new variable with a fresh id. Throws std::invalid_argument with the variable key rule's messages.
    static CollectionVariable create(std::string_view collectionId, std::string_view key, std::string_view value);

    bool operator==(const CollectionVariable&) const = default;
};

} // namespace vantiro
