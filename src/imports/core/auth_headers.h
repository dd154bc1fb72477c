#pragma once

#include "imports/core/import_issue.h"

#include <string>

namespace vantiro {

/// What the source parsers say about authentication they cannot carry over. Every parser uses the same
/// words, so one credential imports alike from either tool.
class AuthHeaders final {
public:
    /// The warning for an authentication type that has no counterpart here; the request imports with None.
    static ImportIssue unsupported(const std::string& type);
};

} // namespace vantiro
