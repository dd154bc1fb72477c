#pragma once

#include "core/utils/variable_resolver.h"

#include <mutex>
#include <optional>
#include <string>

namespace vantiro {

// Variables that scripts set with bru.setVar / pm.variables.set: they live in memory for as long as their owner (the
// app, or one run of the command line) and override environment values when placeholders are resolved. Shared by
// sends that run at the same time on different threads, hence the lock.
class RuntimeVariables final {
public:
    [[nodiscard]] std::optional<std::string> get(const std::string& key) const;
    void set(const std::string& key, std::string value);
    // True when the key was set.
    bool erase(const std::string& key);
    void clear();
    [[nodiscard]] VariableResolver::Variables snapshot() const;

private:
    mutable std::mutex m_mutex;
    VariableResolver::Variables m_values;
};

} // namespace vantiro
