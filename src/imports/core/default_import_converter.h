#pragma once

#include "imports/core/import_converter.h"

#include <optional>
#include <vector>

namespace vantiro {

/// The converter: one new collection per import, folders linked by name, requests with their versions,
/// headers and scripts, and environments whose variables are shared by key. Problems of single requests
/// become warnings; a blank collection or folder name and a variable key that breaks the key rule fail
/// the whole conversion with the entity's own error.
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
