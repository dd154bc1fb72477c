#include "providers/response_panel_size_notifier.h"

#include "core/preferences/preference_keys.h"
#include "core/preferences/preferences.h"
#include "providers/preferences_provider.h"

#include <algorithm>
#include <cmath>

namespace vantiro {

namespace {

// The store is read synchronously, so the first frame already has the stored size. There is no upper bound
// when loading (the screen clamps to the window); a value that is not a finite number counts as absent.
double storedSizeOrDefault(const Preferences& preferences) {
    const std::optional<double> stored = preferences.getDouble(PreferenceKeys::kResponsePanelSize);
    if (stored && std::isfinite(*stored) && *stored >= ResponsePanelSizeNotifier::kMinimumSize) {
        return *stored;
    }
    return ResponsePanelSizeNotifier::kDefaultSize;
}

} // namespace

const Provider<ResponsePanelSizeNotifier> responsePanelSizeProvider{
    [](ProviderScope& scope) { return std::make_unique<ResponsePanelSizeNotifier>(preferencesProvider(scope)); }};

ResponsePanelSizeNotifier::ResponsePanelSizeNotifier(Preferences& preferences)
    : ValueHolder(storedSizeOrDefault(preferences)), m_preferences(preferences) {}

void ResponsePanelSizeNotifier::setSize(double size) {
    if (std::isnan(size)) {
        return;
    }
    const double clamped = std::clamp(size, kMinimumSize, kMaximumSize);
    if (std::abs(clamped - state()) < 1.0) {
        return;
    }
    setState(clamped);
    m_preferences.setDouble(PreferenceKeys::kResponsePanelSize, clamped);
}

} // namespace vantiro
