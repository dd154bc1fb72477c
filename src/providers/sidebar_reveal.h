#pragma once

#include "providers/provider.h"
#include "providers/value_holder.h"

#include <QStringList>

namespace vantiro {

/// Asks the sidebar to show a row: the collection and folders leading to it opened and the row scrolled to.
/// Parts that show where something lives (the request editor's path) set it; the sidebar watches it. The state
/// is the path of ids from the collection down to the row; every reveal() notifies, even of the same path.
class SidebarReveal final : public ValueHolder<QStringList> {
public:
    SidebarReveal() : ValueHolder(QStringList()) {}

    void reveal(const QStringList& path) { setState(path); }
};

extern const Provider<SidebarReveal> sidebarRevealProvider;

} // namespace vantiro
