/*
 * Turns the stored position name into the holder's first state and writes later changes back to
 * the same preference key.
 */
#include "providers/response_panel_position_notifier.h"

#include "core/preferences/preference_keys.h"
#include "core/preferences/preferences.h"
#include "providers/preferences_provider.h"

namespace vantiro {

namespace {

ResponsePanelPosition storedPosition(const Preferences& preferences) {
    const std::optional<QString> stored = preferences.getString(PreferenceKeys::kResponsePanelPosition);
    // An absent value compares unequal to "right", so the empty optional needs no check of its own
    // and gives Bottom.
    return stored == QStringLiteral("right") ? ResponsePanelPosition::Right : ResponsePanelPosition::Bottom;
}

} // namespace

const Provider<ResponsePanelPositionNotifier> responsePanelPositionProvider{
    [](ProviderScope& scope) { return std::make_unique<ResponsePanelPositionNotifier>(preferencesProvider(scope)); }};

ResponsePanelPositionNotifier::ResponsePanelPositionNotifier(Preferences& preferences)
    : ValueHolder(storedPosition(preferences)), m_preferences(preferences) {}

void ResponsePanelPositionNotifier::setPosition(ResponsePanelPosition position) {
    // setState() notifies even for an equal value, so returning here spares the watchers a
    // needless update as well as the write.
    if (position == state()) {
        return;
    }
    setState(position);
    m_preferences.setString(PreferenceKeys::kResponsePanelPosition, responsePanelPositionName(position));
}

} // namespace vantiro
