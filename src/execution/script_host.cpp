/*
 * Formats script errors for display and counts the passed tests of a report.
 */
#include "execution/script_host.h"

#include <algorithm>

namespace vantiro {

std::string ScriptError::text() const {
    std::string place = script;
    if (line) {
        place += ", line " + std::to_string(*line);
        // A column counts only with a line: script "a" with column 7 alone gives "a: message".
        if (column) {
            place += ", column " + std::to_string(*column);
        }
    }
    return place.empty() ? message : place + ": " + message;
}

int ScriptReport::passedTests() const {
    return static_cast<int>(std::count_if(tests.begin(), tests.end(), [](const TestResult& test) { return test.passed; }));
}

} // namespace vantiro
