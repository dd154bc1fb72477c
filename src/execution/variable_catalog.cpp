/*
 * Merges the variables of four scopes into one map, where each key holds the record of the highest
 * scope that defines it, and answers lookups, listings and previews from that map. The constructor
 * does all the merging and the methods only read afterwards, so changed sources need a new
 * catalog. Names starting with $ that the map lacks are recognised as dynamic and reported without
 * a value. Secrets are masked in shownValue and preview, while find, names and values hand out the
 * real text.
 */
#include "execution/variable_catalog.h"

namespace vantiro {
namespace {

// The dynamic names completion offers; VariableResolver::dynamicValue makes their values.
constexpr std::string_view kDynamicNames[] = {"$guid",          "$randomUUID", "$timestamp",          "$isoTimestamp",
                                              "$randomInt",     "$randomBoolean", "$randomAlphaNumeric", "$randomIP",
                                              "$randomPort"};

} // namespace

VariableCatalog::VariableCatalog(const Sources& sources) : m_environmentName(sources.environmentName) {
    // Lowest first: each later scope overwrites what an earlier one defined.
    for (const Entry& entry : sources.globals) {
        // The whole record is replaced, not just the value, so the secret flag and the origin also
        // come from the winning scope. With host = a here and host = b in the collection, the map
        // ends with b and origin collection.
        m_values[entry.key] = VariableInfo{entry.key, entry.value, entry.secret, VariableOrigin::global, {}};
    }
    for (const auto& [key, value] : sources.collection) {
        m_values[key] = VariableInfo{key, value, sources.secretCollectionKeys.contains(key), VariableOrigin::collection, {}};
    }
    if (sources.environmentName) {
        for (const Entry& entry : sources.environment) {
            m_values[entry.key] = VariableInfo{entry.key, entry.value, entry.secret, VariableOrigin::environment,
                                               *sources.environmentName};
        }
    }
    for (const auto& [key, value] : sources.runtime) {
        m_values[key] = VariableInfo{key, value, false, VariableOrigin::runtime, {}};
    }
}

std::optional<VariableInfo> VariableCatalog::find(std::string_view name) const {
    if (const auto found = m_values.find(name); found != m_values.end()) {
        return found->second;
    }
    // Reached only when the map lacks the name, so a stored variable called $guid wins over the
    // dynamic one.
    if (!name.empty() && name.front() == '$') {
        for (const std::string_view dynamic : kDynamicNames) {
            if (dynamic == name) {
                return VariableInfo{std::string(name), {}, false, VariableOrigin::dynamic, {}};
            }
        }
        // Names the resolver knows but completion does not offer ($uuid).
        if (VariableResolver::dynamicValue(name)) {
            return VariableInfo{std::string(name), {}, false, VariableOrigin::dynamic, {}};
        }
    }
    return std::nullopt;
}

std::vector<VariableInfo> VariableCatalog::names() const {
    std::vector<VariableInfo> list;
    list.reserve(m_values.size() + std::size(kDynamicNames));
    for (const auto& [key, info] : m_values) {
        list.push_back(info);
    }
    for (const std::string_view dynamic : kDynamicNames) {
        if (!m_values.contains(dynamic)) {
            list.push_back(VariableInfo{std::string(dynamic), {}, false, VariableOrigin::dynamic, {}});
        }
    }
    return list;
}

VariableResolver::Variables VariableCatalog::values() const {
    VariableResolver::Variables values;
    for (const auto& [key, info] : m_values) {
        values.emplace(key, info.value);
    }
    return values;
}

std::string VariableCatalog::shownValue(const VariableInfo& info) {
    return info.secret ? std::string(kMask) : info.value;
}

std::string VariableCatalog::preview(std::string_view text) const {
    std::string out;
    std::size_t copiedUpTo = 0;
    for (const VariableResolver::Span& span : VariableResolver::placeholders(text)) {
        // Cuts two braces off each side: in "a{{id}}b" open is 1 and end is 7, so the name is the
        // 7 - 1 - 4 = 2 characters from position 3, "id".
        const std::string_view name = text.substr(span.open + 2, span.end - span.open - 4);
        const auto found = m_values.find(name);
        if (found == m_values.end()) {
            // copiedUpTo stays put, so the skipped placeholder is copied as typed with the next
            // stretch of text.
            continue;
        }
        out.append(text.substr(copiedUpTo, span.open - copiedUpTo));
        out.append(shownValue(found->second));
        copiedUpTo = span.end;
    }
    out.append(text.substr(copiedUpTo));
    return out;
}

} // namespace vantiro
