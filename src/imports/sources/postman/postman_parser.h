#pragma once

#include "imports/core/import_parser.h"

namespace vantiro {

/// Reads Postman collection files (schema 2.0 and 2.1) and Postman environment files. Pre-request and
/// test scripts are kept as written (their lines joined with line breaks). Stateless: every parse keeps its
/// issues to itself, so one parser can serve any number of imports.
class PostmanParser final : public ImportParser {
public:
    bool canParse(ImportSource source) const override;
    ParsedData parse(const std::string& path) const override;
};

} // namespace vantiro
