// The Postman script translator on any text: it never fails, and text without "pm." is left as it is.
#include "fuzz_support.h"

#include "imports/sources/postman/postman_script_translator.h"

using namespace vantiro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string code(fuzz::asText(data, size));
    const std::string translated = PostmanScriptTranslator::translate(code);
    if (code.find("pm.") == std::string::npos) {
        fuzz::require(translated == code, "text without pm. is unchanged");
    }
    return 0;
}
