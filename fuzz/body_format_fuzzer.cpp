// Content-type detection and body formatting on any bytes. Properties: valid JSON formats to valid
// JSON that formats to itself and whose size measure() predicted; invalid JSON comes back unchanged;
// formatted markup formats to itself.
#include "fuzz_support.h"

#include "core/utils/body_formatter.h"
#include "core/utils/content_type.h"
#include "core/utils/json_pretty_printer.h"
#include "core/utils/utf8_text.h"

using namespace vantiro;
using vantiro::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the Content-Type header the body arrives with.
    static const char* const kHeaders[] = {nullptr,           "application/json", "text/html; charset=utf-8",
                                           "application/xml", "text/plain",       "application/vnd.api+json"};
    const char* header = kHeaders[data[0] % std::size(kHeaders)];
    const std::string_view body = fuzz::asText(data + 1, size - 1);

    HeaderList headers;
    if (header != nullptr) {
        headers.emplace_back("Content-Type", header);
    }
    const ContentType detected = detectContentType(headers, body);
    require(contentTypeFromName(contentTypeName(detected)) == detected, "content type name round trip");
    if (header == nullptr && detected == ContentType::json) {
        // Detection trims every Unicode space; JSON itself allows only four around a value.
        require(JsonPrettyPrinter::isValid(Utf8Text::trim(body)), "a body detected as JSON without a header parses");
    }

    const std::string json = formatBody(body, ContentType::json);
    if (JsonPrettyPrinter::isValid(body)) {
        require(JsonPrettyPrinter::isValid(json), "formatted JSON is valid JSON");
        require(formatBody(json, ContentType::json) == json, "formatted JSON formats to itself");
        std::size_t measured = 0;
        require(JsonPrettyPrinter::measure(body, formattedSizeLimit(body.size()), measured) ==
                        JsonPrettyPrinter::Outcome::formatted &&
                    measured == json.size(),
                "measure() predicts the formatted size");
        std::string streamed;
        require(JsonPrettyPrinter::write(body, [&](std::string_view piece) { streamed.append(piece); }) &&
                    streamed == json,
                "streamed JSON equals formatted JSON");
    } else {
        require(json == body, "a body that is not JSON stays unchanged");
    }

    for (const ContentType markup : {ContentType::html, ContentType::xml}) {
        const std::string formatted = formatBody(body, markup);
        require(formatBody(formatted, markup) == formatted, "formatted markup formats to itself");
    }
    for (const ContentType plain : {ContentType::yaml, ContentType::markdown, ContentType::text}) {
        require(formatBody(body, plain) == body, "plain kinds are never changed");
    }
    return 0;
}
