#pragma once

#include "core/utils/variable_resolver.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro::auth_fields {

// Resolves one authentication field for a send. The field goes out as it resolves, whatever it holds; when the
// result still holds a {{placeholder}}, or is empty and `expected`, a warning naming the field (never its value) is
// added to `warnings`: "Bearer token is empty", "Bearer token uses {{token}}, which has no value".
std::string resolve(std::string_view label, const std::string& text, const VariableResolver::Variables& variables,
                    bool expected, std::vector<std::string>& warnings);

// Resolves one field where a missing value stops what is being done (fetching a token by hand). Sets `failure`
// (naming the field, never its value) when the result still holds a {{placeholder}}, or when it is empty and
// `required`.
std::string resolve(std::string_view label, const std::string& text, const VariableResolver::Variables& variables,
                    bool required, std::optional<std::string>& failure);

// Whether the text holds a well-formed {{name}} placeholder.
bool hasPlaceholder(std::string_view text);

// Percent-encodes everything but RFC 3986 unreserved characters (for query strings and forms).
std::string percentEncode(std::string_view text);

} // namespace vantiro::auth_fields
