#pragma once

#include "core/utils/variable_resolver.h"
#include "execution/runtime_variables.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

enum class VariableScope { runtime, environment, collection, global };

// A write a script made to a stored scope, for the caller to keep (environment, collection and global values live in
// the database; runtime values live in RuntimeVariables and are never listed). No value means the key was removed.
struct VariableChange {
    VariableScope scope = VariableScope::environment;
    std::string key;
    std::optional<std::string> value;

    bool operator==(const VariableChange&) const = default;
};

// The variables one send sees: runtime values, the values of a run's current data row, the active environment's
// values, the collection's values and the workspace's globals, and what placeholders resolve to — runtime over data
// over environment over collection over global. Scripts read and write them through here; writes to the stored
// scopes are remembered as changes in the order they were made.
class VariableScopes final {
public:
    using Values = VariableResolver::Variables;

    // No environment name means no environment is active: environment writes are then refused.
    VariableScopes(RuntimeVariables& runtime, std::optional<std::string> environmentName, Values environment,
                   Values collection, Values globals = {});

    [[nodiscard]] std::optional<std::string> get(VariableScope scope, const std::string& key) const;
    [[nodiscard]] bool has(VariableScope scope, const std::string& key) const { return get(scope, key).has_value(); }
    // Throws std::invalid_argument with a message for the user when the key breaks the variable key rule (letters,
    // digits, underscores, hyphens and dots) or when the environment is written while none is active.
    void set(VariableScope scope, const std::string& key, std::string value);
    // True when the key had a value. Removing from an environment that is not active does nothing.
    bool unset(VariableScope scope, const std::string& key);

    // The value a {{key}} placeholder resolves to.
    [[nodiscard]] std::optional<std::string> resolve(const std::string& key) const;
    // Every visible key with the value it resolves to.
    [[nodiscard]] Values resolved() const;
    [[nodiscard]] const Values& environment() const { return m_environment; }
    [[nodiscard]] const Values& collection() const { return m_collection; }
    [[nodiscard]] const Values& globals() const { return m_globals; }
    [[nodiscard]] Values runtime() const { return m_runtime.snapshot(); }
    [[nodiscard]] const std::optional<std::string>& environmentName() const { return m_environmentName; }
    [[nodiscard]] const std::vector<VariableChange>& changes() const { return m_changes; }

    // Where a collection run stands: the iteration (from 0), how many there are, and the data row of this iteration,
    // whose values placeholders see below runtime values. A single send is iteration 0 of 1 without data.
    struct Iteration {
        int index = 0;
        int count = 1;
        Values data;
    };
    void setIteration(Iteration iteration) { m_iteration = std::move(iteration); }
    [[nodiscard]] const Iteration& iteration() const { return m_iteration; }

    // Throws std::invalid_argument when `key` is not a valid variable key.
    static void checkKey(std::string_view key);

private:
    Values* stored(VariableScope scope);

    RuntimeVariables& m_runtime;
    std::optional<std::string> m_environmentName;
    Values m_environment;
    Values m_collection;
    Values m_globals;
    std::vector<VariableChange> m_changes;
    Iteration m_iteration;
};

} // namespace vantiro
