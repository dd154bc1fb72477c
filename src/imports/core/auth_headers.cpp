#include "imports/core/auth_headers.h"

namespace vantiro {

ImportIssue AuthHeaders::unsupported(const std::string& type) {
    return ImportIssue::warning("Auth type \"" + type +
                                "\" is not fully supported during import. The request was imported without "
                                "authentication headers.");
}

} // namespace vantiro
