// Data files of collection runs (CSV or a JSON list of objects): reading never fails other than with
// std::invalid_argument, and every row read has exactly the variables the header row names.
#include "fuzz_support.h"

#include "runner/run_data_file.h"

#include <stdexcept>

using namespace vantiro;
using vantiro::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    try {
        const RunDataFile::Rows rows = RunDataFile::parseCsv(input);
        for (const auto& row : rows) {
            require(row.size() == rows.front().size(), "CSV rows with different numbers of variables");
        }
    } catch (const std::invalid_argument&) {
    }
    try {
        (void)RunDataFile::parseJson(input);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
