// The Postman parser on a file holding the input. It fails only with ImportParseException or
// ImportTypeError, and every issue it reports is a warning.
#include "fuzz_support.h"

#include "imports/core/import_parse_exception.h"
#include "imports/core/import_type_error.h"
#include "imports/sources/postman/postman_parser.h"

using namespace vantiro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = fuzz::ScratchDir::path() / "collection.json";
    fuzz::ScratchDir::writeFile(file, fuzz::asText(data, size));
    try {
        const ParsedData parsed = PostmanParser().parse(file.string());
        for (const ImportIssue& issue : parsed.issues) {
            fuzz::require(issue.severity == ImportIssueSeverity::warning, "Postman issues are warnings");
        }
    } catch (const ImportParseException& e) {
        fuzz::require(e.path() == file.string(), "parse exceptions carry the path");
    } catch (const ImportTypeError&) {
    }
    return 0;
}
