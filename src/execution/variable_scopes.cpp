/*
 * Holds the variables of one send in separate scopes and answers what a key resolves to across
 * them. Reads go through get for one scope, or through resolve and resolved for all of them, and
 * those two have to keep the same precedence. set and unset change the held copy at once, so later
 * reads see the write, and append to m_changes for the caller to store; runtime writes go straight
 * to the referenced RuntimeVariables instead.
 */
#include "execution/variable_scopes.h"

#include "core/utils/variable_resolver.h"

#include <stdexcept>

namespace vantiro {

// The runtime store is held by reference and must outlive this object; the other scopes are its
// own copies.
VariableScopes::VariableScopes(RuntimeVariables& runtime, std::optional<std::string> environmentName, Values environment,
                               Values collection, Values globals)
    : m_runtime(runtime), m_environmentName(std::move(environmentName)), m_environment(std::move(environment)),
      m_collection(std::move(collection)), m_globals(std::move(globals)) {}

void VariableScopes::checkKey(std::string_view key) {
    if (key.empty()) {
        throw std::invalid_argument("Variable key cannot be empty");
    }
    if (!VariableResolver::isValidName(key)) {
        throw std::invalid_argument("Variable key \"" + std::string(key) + "\" " "must contain only letters, numbers, underscores, hyphens and dots");
    }
}

// Null for runtime, which set and unset take as the sign to use m_runtime.
VariableScopes::Values* VariableScopes::stored(VariableScope scope) {
    switch (scope) {
    case VariableScope::environment:
        return &m_environment;
    case VariableScope::collection:
        return &m_collection;
    case VariableScope::global:
        return &m_globals;
    case VariableScope::runtime:
        break;
    }
    return nullptr;
}

std::optional<std::string> VariableScopes::get(VariableScope scope, const std::string& key) const {
    if (scope == VariableScope::runtime) {
        return m_runtime.get(key);
    }
    const Values& values = scope == VariableScope::environment  ? m_environment
                           : scope == VariableScope::collection ? m_collection
                                                                : m_globals;
    const auto found = values.find(key);
    return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void VariableScopes::set(VariableScope scope, const std::string& key, std::string value) {
    // Both checks come before any write, so a refused call leaves neither a value nor a change
    // behind.
    checkKey(key);
    if (scope == VariableScope::environment && !m_environmentName) {
        throw std::invalid_argument("No environment is active, so \"" + key + "\" cannot be stored in one");
    }
    if (Values* values = stored(scope)) {
        (*values)[key] = value;
        m_changes.push_back(VariableChange{scope, key, std::move(value)});
    } else {
        m_runtime.set(key, std::move(value));
    }
}

bool VariableScopes::unset(VariableScope scope, const std::string& key) {
    Values* values = stored(scope);
    if (values == nullptr) {
        return m_runtime.erase(key);
    }
    if (scope == VariableScope::environment && !m_environmentName) {
        return false;
    }
    // Removing a missing key records nothing. Setting a key and then unsetting it leaves two
    // changes, first the value and then the removal, so they have to be stored in order.
    if (values->erase(key) == 0) {
        return false;
    }
    m_changes.push_back(VariableChange{scope, key, std::nullopt});
    return true;
}

std::optional<std::string> VariableScopes::resolve(const std::string& key) const {
    if (auto value = m_runtime.get(key)) {
        return value;
    }
    // Row values belong to no VariableScope, so get cannot reach them and they are looked up here.
    if (const auto found = m_iteration.data.find(key); found != m_iteration.data.end()) {
        return found->second;
    }
    for (const VariableScope scope : {VariableScope::environment, VariableScope::collection, VariableScope::global}) {
        if (auto value = get(scope, key)) {
            return value;
        }
    }
    return std::nullopt;
}

VariableScopes::Values VariableScopes::resolved() const {
    // Built from the lowest scope up, the reverse of resolve: host = a in the globals and host = b
    // in the environment ends as b.
    Values values = m_globals;
    for (const auto& [key, value] : m_collection) {
        values[key] = value;
    }
    for (const auto& [key, value] : m_environment) {
        values[key] = value;
    }
    for (const auto& [key, value] : m_iteration.data) {
        values[key] = value;
    }
    for (auto& [key, value] : m_runtime.snapshot()) {
        values[key] = std::move(value);
    }
    return values;
}

} // namespace vantiro
