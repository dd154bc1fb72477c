#pragma once

#include "domain/entities/assertion.h"
#include "execution/script_host.h"

#include <optional>
#include <string>
#include <vector>

namespace vantiro {

/// Turns a request's assertions into one test script for the script host, run after the post-response scripts and
/// the tests: each enabled assertion becomes a test named as Bruno names it (`res.status: eq 200`) that passes or
/// fails as Bruno's runner decides (chai's messages included), so the reports, the exit status and the Tests tab
/// count them like any test.
class AssertionScript final {
public:
    /// None when no assertion is enabled. `owner` names the script in results and errors ("request Login").
    static std::optional<ScriptSource> build(const std::vector<Assertion>& assertions, const std::string& owner);
};

} // namespace vantiro
