#pragma once

namespace vantiro {

class Preferences;
class ProviderScope;

/// The preferences store that start-up gave the scope (`scope.provide<Preferences>(store)`); throws StateError
/// when there is none.
[[nodiscard]] Preferences& preferencesProvider(ProviderScope& scope);

} // namespace vantiro
