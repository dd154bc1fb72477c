/*
 * Resolves single authentication fields and encodes text for URLs. The two resolve overloads
 * differ in their last argument: a list gathers a warning per faulty field, while an optional
 * keeps one failure. Both return the resolved text either way.
 */
#include "auth/send/auth_fields.h"

namespace vantiro::auth_fields {
namespace {

// The first placeholder name in the text, or empty.
std::string_view firstPlaceholder(std::string_view text) {
    return VariableResolver::firstPlaceholder(text).value_or(std::string_view());
}

} // namespace

bool hasPlaceholder(std::string_view text) {
    return !firstPlaceholder(text).empty();
}

std::string resolve(std::string_view label, const std::string& text, const VariableResolver::Variables& variables,
                    bool expected, std::vector<std::string>& warnings) {
    std::string resolved = VariableResolver::resolve(text, variables);
    // Tests the result, not the typed text. At most one warning is added per field, naming the
    // first placeholder: "{{a}}-{{b}}" with neither defined reports a.
    if (const std::string_view name = firstPlaceholder(resolved); !name.empty()) {
        warnings.push_back(std::string(label) + " uses {{" + std::string(name) + "}}, which has no value");
    } else if (expected && resolved.empty()) {
        warnings.push_back(std::string(label) + " is empty");
    }
    return resolved;
}

std::string resolve(std::string_view label, const std::string& text, const VariableResolver::Variables& variables,
                    bool required, std::optional<std::string>& failure) {
    std::string resolved = VariableResolver::resolve(text, variables);
    // The first failure is kept, so a later field is still resolved but cannot replace the
    // message.
    if (failure) {
        return resolved;
    }
    if (const std::string_view name = firstPlaceholder(resolved); !name.empty()) {
        failure = "Authentication: the field \"" + std::string(label) + "\" uses {{" + std::string(name) +
                  "}}, which has no value in the active environment";
    } else if (required && resolved.empty()) {
        failure = "Authentication: the field \"" + std::string(label) + "\" is empty";
    }
    return resolved;
}

std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so that bytes above 127 give valid indexes into kHex. '/' is 0x2F, so 2 and 15
        // give "%2F"; a space becomes "%20", not '+'. Multi-byte characters are encoded byte by
        // byte.
        const auto byte = static_cast<unsigned char>(c);
        // RFC 3986's unreserved characters stay as they are.
        if (VariableResolver::isNameCharacter(c) || c == '~') {
            // Depends on VariableResolver::isNameCharacter: allowing more characters in variable
            // names would also let them through here unencoded.
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

} // namespace vantiro::auth_fields
