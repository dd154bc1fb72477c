/*
 * Builds the sidebar's reveal holder, which starts with an empty path.
 */
#include "providers/sidebar_reveal.h"

namespace vantiro {

const Provider<SidebarReveal> sidebarRevealProvider{[](ProviderScope&) { return std::make_unique<SidebarReveal>(); }};

} // namespace vantiro
