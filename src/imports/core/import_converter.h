#pragma once

#include "imports/core/import_result.h"
#include "imports/core/parsed_data.h"

#include <string>

namespace vantiro {

/// Turns neutral parsed records into new entities of one workspace. Writes nothing.
class ImportConverter {
public:
    virtual ~ImportConverter() = default;

    virtual ImportResult convert(const ParsedData& data, const std::string& workspaceId) const = 0;
};

} // namespace vantiro
