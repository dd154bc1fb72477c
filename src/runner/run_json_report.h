#pragma once

#include "runner/run_result.h"

#include <ostream>

namespace vantiro {

// The whole run as one JSON document: totals, then every request with what went out, the response head, the time
// and each test's result. Text that is not valid UTF-8 is written with U+FFFD in its place.
class RunJsonReport final {
public:
    static void write(std::ostream& out, const RunSummary& summary);
};

} // namespace vantiro
