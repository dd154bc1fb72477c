#pragma once

#include "imports/core/import_parser.h"

namespace vantiro {

/// Reads a Bruno collection directory (.bru block files or YAML files) with its folders and
/// environments. Problems of single files become issues so that one broken file hides no other.
class BrunoParser final : public ImportParser {
public:
    bool canParse(ImportSource source) const override;
    ParsedData parse(const std::string& path) const override;
};

} // namespace vantiro
