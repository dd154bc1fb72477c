#pragma once

#include "runner/run_result.h"

#include <ostream>
#include <string>
#include <string_view>

namespace vantiro {

// The run as JUnit XML for CI servers: one testsuite per request sent, one testcase per test (a request that got
// no response or whose script failed has an error case instead), failures with their messages, times in seconds.
class RunJunitReport final {
public:
    static void write(std::ostream& out, const RunSummary& summary, std::string_view hostname);
    // Text for an attribute or element: valid UTF-8, markup characters escaped, characters XML 1.0 forbids replaced.
    static std::string escape(std::string_view text);
};

} // namespace vantiro
