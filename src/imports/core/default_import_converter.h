#pragma once

#include "imports/core/import_converter.h"

#include <optional>
#include <vector>

namespace vantiro {

/// The converter: one new collection per import, folders linked by their position in the parsed tree,
/// requests with their versions, headers and scripts, and environments whose variables are shared by
/// key. Problems of single requests and variables become warnings (a variable whose key breaks the key
/// rule is left out); a blank collection or folder name fails the whole conversion with the entity's
/// own error.
class DefaultImportConverter final : public ImportConverter {
public:
    ImportResult convert(const ParsedData& data, const std::string& workspaceId) const override;

private:
    struct ProcessedRequest {
        ImportedRequest imported;
        std::vector<ImportIssue> issues;
    };

    static ProcessedRequest processRequest(const std::string& collectionId, const std::optional<std::string>& folderId,
                                           const ParsedRequest& parsed);
};

} // namespace vantiro
