#pragma once

#include "auth/model/auth_setting.h"
#include "imports/core/import_issue.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

/// The authentication of a Bruno request, folder or collection, read the same from `.bru` blocks and
/// YAML files: `mode` as Bruno names it, `field` gives the value of one member of that mode's block.
/// Modes without a counterpart here (NTLM, WSSE, ...) become None with the import warning.
AuthSetting brunoAuthSetting(const std::string& mode,
                             const std::function<std::optional<std::string>(std::string_view)>& field,
                             std::vector<ImportIssue>& issues);

} // namespace vantiro
