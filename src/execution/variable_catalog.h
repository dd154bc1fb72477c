#pragma once

#include "core/utils/variable_resolver.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

// Where the value a placeholder resolves to comes from.
enum class VariableOrigin { runtime, environment, collection, global, dynamic };

// What one name resolves to, for showing it: the value (empty for a dynamic value, which is made at each send),
// whether it is secret, where it comes from and, for an environment value, the environment's name.
struct VariableInfo {
    std::string name;
    std::string value;
    bool secret = false;
    VariableOrigin origin = VariableOrigin::environment;
    std::string environmentName;

    bool operator==(const VariableInfo&) const = default;
};

// Every variable a request can see and what each of its names resolves to, in the order sends use — runtime over
// environment over collection over global — with dynamic values ({{$guid}}) for names none of them define. Built
// from plain values so the desktop app and tests share the one rule; it never makes a dynamic value, because what
// it shows is not what will be sent.
class VariableCatalog final {
public:
    // One stored value; secret values are never shown.
    struct Entry {
        std::string key;
        std::string value;
        bool secret = false;
    };
    struct Sources {
        VariableResolver::Variables runtime;
        // No name means no environment is active (its values are then ignored).
        std::optional<std::string> environmentName;
        std::vector<Entry> environment;
        VariableResolver::Variables collection;
        // Keys of `collection` whose values are secret.
        std::set<std::string> secretCollectionKeys;
        std::vector<Entry> globals;
    };

    // What a secret value is shown as; it never tells the value's length.
    static constexpr std::string_view kMask = "••••••";

    VariableCatalog() = default;
    explicit VariableCatalog(const Sources& sources);

    // The name's value and origin, or none when nothing defines it (dynamic names included).
    [[nodiscard]] std::optional<VariableInfo> find(std::string_view name) const;
    [[nodiscard]] bool resolves(std::string_view name) const { return find(name).has_value(); }
    // The names a placeholder can use here, by name, dynamic values last.
    [[nodiscard]] std::vector<VariableInfo> names() const;
    // Every defined name with its value as a send uses it (secrets included), for resolving text.
    [[nodiscard]] VariableResolver::Variables values() const;
    // The value as it may be shown: secrets masked.
    [[nodiscard]] static std::string shownValue(const VariableInfo& info);
    // The text with each placeholder that resolves replaced by its shown value; dynamic values and unknown names
    // stay as typed.
    [[nodiscard]] std::string preview(std::string_view text) const;
    [[nodiscard]] const std::optional<std::string>& environmentName() const { return m_environmentName; }

    bool operator==(const VariableCatalog&) const = default;

private:
    std::map<std::string, VariableInfo, std::less<>> m_values;
    std::optional<std::string> m_environmentName;
};

} // namespace vantiro
