#pragma once

#include "domain/entities/body_content.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

// Bruno's form rows, shared by the .bru and YAML readers. A value "@file(a.png|b.png)" names files
// (one row per path); a trailing "@contentType(image/png)" gives the part's content type.
class BrunoFormFields final {
public:
    // The rows one Bruno form entry stands for.
    static std::vector<FormField> fromEntry(const std::string& key, std::string_view value, bool enabled);

    // The rows of a .bru form block: "key: value" lines, "~key: value" for a disabled row.
    static std::vector<FormField> fromBlock(std::string_view block);
};

} // namespace vantiro
