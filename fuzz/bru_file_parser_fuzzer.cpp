// The .bru block parser: splitting never fails; reading a request fails only with ImportTypeError or,
// for a request of a kind the product cannot hold, UnsupportedRequestError; reading an environment only
// with ImportTypeError.
#include "fuzz_support.h"

#include "imports/core/import_type_error.h"
#include "imports/sources/bruno/bru_file_parser.h"
#include "imports/sources/bruno/unsupported_request_error.h"

using namespace vantiro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(fuzz::asText(data, size));
    try {
        const BruBlockMap blocks = BruFileParser::parse(content);
        for (const auto& [name, value] : blocks.blocks) {
            fuzz::require(blocks.find(name) != nullptr, "every block is found by its name");
        }
    } catch (const std::exception& e) {
        fuzz::fail(std::string("parse threw: ") + e.what());
    }
    try {
        const ParsedRequest request = BruFileParser::parseRequest(content);
        fuzz::require(!request.method.empty(), "a request always has a method");
    } catch (const ImportTypeError&) {
    } catch (const UnsupportedRequestError&) {
    }
    try {
        BruFileParser::parseEnvironment(content, std::string("fallback"));
    } catch (const ImportTypeError&) {
    }
    return 0;
}
