#pragma once

#include "execution/variable_scopes.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

// The data file of a data-driven run: one row per iteration, each a set of variables. A CSV file names the
// variables in its first row; a JSON file is a list of objects. Bad input throws std::invalid_argument with the
// place and the reason.
class RunDataFile final {
public:
    using Rows = std::vector<VariableScopes::Values>;

    // JSON when the first character that is not white space is '[', CSV otherwise.
    static Rows read(const std::string& path);
    static Rows parse(std::string_view text);
    static Rows parseCsv(std::string_view text);
    static Rows parseJson(std::string_view text);
};

} // namespace vantiro
