// Pasted curl commands: reading never fails other than with CurlCommandError, and a command read and printed
// again reads back as the same request. Any text quoted as one shell word splits back into exactly that word.
#include "fuzz_support.h"

#include "core/utils/curl_command_parser.h"
#include "core/utils/curl_command_printer.h"
#include "core/utils/shell_words.h"

using namespace vantiro;
using vantiro::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::asText(data, size);

    const ShellWords::Result quoted = ShellWords::split(CurlCommandPrinter::quote(input));
    require(quoted.words.size() == 1 && quoted.words.front() == input && quoted.rest.empty(),
            "a quoted word did not split back into itself");

    CurlCommand command;
    try {
        command = CurlCommandParser::parse(input);
    } catch (const CurlCommandError&) {
        return 0;
    }
    command.ignored.clear();
    const std::string printed = CurlCommandPrinter::print(command);
    CurlCommand again;
    try {
        again = CurlCommandParser::parse(printed);
    } catch (const CurlCommandError& e) {
        fuzz::fail(std::string("a printed command could not be read: ") + e.what() + "\n" + printed);
    }
    require(again.ignored.empty(), "a printed command has options the reader ignores:\n" + printed);
    require(again == command, "a printed command reads back as another request:\n" + printed);
    return 0;
}
