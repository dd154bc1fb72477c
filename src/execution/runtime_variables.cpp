/*
 * Guards one map with one mutex, held for the whole of each method; values leave as copies, so no
 * caller keeps a reference that another thread could invalidate.
 */
#include "execution/runtime_variables.h"

namespace vantiro {

std::optional<std::string> RuntimeVariables::get(const std::string& key) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_values.find(key);
    return found == m_values.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void RuntimeVariables::set(const std::string& key, std::string value) {
    const std::lock_guard lock(m_mutex);
    m_values[key] = std::move(value);
}

bool RuntimeVariables::erase(const std::string& key) {
    const std::lock_guard lock(m_mutex);
    return m_values.erase(key) > 0;
}

void RuntimeVariables::clear() {
    const std::lock_guard lock(m_mutex);
    m_values.clear();
}

VariableResolver::Variables RuntimeVariables::snapshot() const {
    const std::lock_guard lock(m_mutex);
    // The copy is complete before the lock is released, so later changes do not reach it.
    return m_values;
}

} // namespace vantiro
