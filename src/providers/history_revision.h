#pragma once

#include "providers/provider.h"
#include "providers/value_holder.h"

namespace vantiro {

class Preferences;

/// Counts changes to the history of sends — a send recorded, a history cleared — so the lists of it reload. The
/// records are written on the history's own thread; their arrival is told here, on the UI thread. A record that
/// could not be written is counted too (the lists then show what is there) and logged.
class HistoryRevision final : public ValueHolder<int> {
public:
    HistoryRevision();

    /// After the history changed here (cleared, pruned).
    void bump() { setState(state() + 1); }
};

extern const Provider<HistoryRevision> historyRevisionProvider;

/// How many sends each request keeps, from the preferences (none given: the default).
[[nodiscard]] int historyKeepPerRequest(const Preferences* preferences);

} // namespace vantiro
