/*
 * Looks the preferences up among the scope's services and turns a missing entry into an exception,
 * so callers get a reference and need no null test.
 */
#include "providers/preferences_provider.h"

#include "core/preferences/preferences.h"
#include "domain/errors/state_error.h"
#include "providers/provider_scope.h"

namespace vantiro {

Preferences& preferencesProvider(ProviderScope& scope) {
    Preferences* preferences = scope.service<Preferences>();
    if (preferences == nullptr) {
        throw StateError("Preferences not available. Start the application first.");
    }
    return *preferences;
}

} // namespace vantiro
