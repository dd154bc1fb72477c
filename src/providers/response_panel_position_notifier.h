#pragma once

#include "providers/provider.h"
#include "providers/response_panel_position.h"
#include "providers/value_holder.h"

namespace vantiro {

class Preferences;

/// Where the response panel is docked, kept in "response_panel_position" across runs.
class ResponsePanelPositionNotifier final : public ValueHolder<ResponsePanelPosition> {
public:
    /// Starts at the right only when exactly "right" is stored; anything else means the bottom.
    explicit ResponsePanelPositionNotifier(Preferences& preferences);

    /// A different position becomes the state and is then stored by name; the same one does nothing.
    void setPosition(ResponsePanelPosition position);

private:
    Preferences& m_preferences;
};

extern const Provider<ResponsePanelPositionNotifier> responsePanelPositionProvider;

} // namespace vantiro
