#pragma once

#include "imports/core/import_source.h"
#include "imports/core/parsed_data.h"

#include <string>

namespace vantiro {

/// Reads one source format into neutral parsed records. A parser receives only the path and decides by
/// itself how to read it; problems of single items become issues, unreadable input throws.
class ImportParser {
public:
    virtual ~ImportParser() = default;

    virtual bool canParse(ImportSource source) const = 0;
    virtual ParsedData parse(const std::string& path) const = 0;
};

} // namespace vantiro
