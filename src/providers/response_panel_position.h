#pragma once

#include <QString>

namespace vantiro {

/// Where the response panel is docked: below the editors (the default) or to their right.
enum class ResponsePanelPosition { Bottom, Right };

/// The stored name of a position: "bottom" or "right".
[[nodiscard]] inline QString responsePanelPositionName(ResponsePanelPosition position) {
    return position == ResponsePanelPosition::Right ? QStringLiteral("right") : QStringLiteral("bottom");
}

} // namespace vantiro
