#pragma once

#include "imports/core/parsed_data.h"

#include <string>
#include <string_view>

namespace vantiro {

/// Keeps NUL characters, which JSON ("\u0000") and YAML ("\0") escapes can carry into any text, out of
/// an import: a NUL cuts every C string it reaches (error messages, the database's text functions, the
/// widgets) and no real collection holds one. Each affected item is named in an error issue; requests
/// and variables holding one are left out, and names of collections, folders and environments get
/// U+FFFD in its place so the preview still shows where everything belongs.
class NulCharacterFilter final {
public:
    static void apply(ParsedData& data);

    /// The text with each NUL shown as the two characters \0, for messages.
    static std::string visible(std::string_view text);
};

} // namespace vantiro
