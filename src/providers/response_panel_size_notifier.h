#pragma once

#include "providers/provider.h"
#include "providers/value_holder.h"

namespace vantiro {

class Preferences;

/// The response panel's size in logical pixels (its height at the bottom, its width at the right), kept in
/// "response_panel_size" across runs.
class ResponsePanelSizeNotifier final : public ValueHolder<double> {
public:
    static constexpr double kDefaultSize = 300.0;
    static constexpr double kMinimumSize = 150.0;
    static constexpr double kMaximumSize = 1000.0;

    /// Starts from the stored size when one of at least 150 is stored, otherwise from 300.
    explicit ResponsePanelSizeNotifier(Preferences& preferences);

    /// Clamps to 150..1000; a change of less than 1 is ignored, otherwise the state changes and is stored.
    void setSize(double size);

private:
    Preferences& m_preferences;
};

extern const Provider<ResponsePanelSizeNotifier> responsePanelSizeProvider;

} // namespace vantiro
