#pragma once

#include "core/utils/variable_resolver.h"

#include <optional>
#include <string>
#include <string_view>

namespace vantiro::auth_fields {

// Resolves one authentication field. Sets `failure` (naming the field, never its value) when the
// result still holds a {{placeholder}}, or when it is empty and `required`.
std::string resolve(std::string_view label, const std::string& text, const VariableResolver::Variables& variables,
                    bool required, std::optional<std::string>& failure);

// Whether the text holds a well-formed {{name}} placeholder.
bool hasPlaceholder(std::string_view text);

// Percent-encodes everything but RFC 3986 unreserved characters (for query strings and forms).
std::string percentEncode(std::string_view text);

} // namespace vantiro::auth_fields
