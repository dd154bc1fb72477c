// Content-type detection and body formatting on any bytes. Properties: valid JSON formats to valid
// JSON that formats to itself and whose size measure() predicted; invalid JSON comes back unchanged;
// formatted markup formats to itself and keeps the document's text content: only white space between
// elements and at the edges of texts changes, never a text's characters or a raw element's content.
#include "fuzz_support.h"

#include "core/utils/body_formatter.h"
#include "core/utils/content_type.h"
#include "core/utils/json_pretty_printer.h"
#include "core/utils/markup_formatter.h"
#include "core/utils/utf8_text.h"

#include <string>
#include <string_view>
#include <vector>

using namespace vantiro;
using vantiro::fuzz::require;

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trimSpaces(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// The document's text content, read independently of the formatter: every text between tags that is not only
// white space, with whether it had white space at each edge (which a formatter may turn into a line break), and
// comments, CDATA and raw elements (script, style, pre, textarea) byte for byte.
std::vector<std::string> textContent(std::string_view text) {
    std::vector<std::string> content;
    const std::string lower = lowered(text);
    const auto runTo = [&](std::string_view terminator, size_t from) {
        const size_t at = text.find(terminator, from);
        return at == std::string_view::npos ? text.size() : at + terminator.size();
    };
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] != '<') {
            const size_t next = text.find('<', pos);
            const size_t end = next == std::string_view::npos ? text.size() : next;
            const std::string_view piece = text.substr(pos, end - pos);
            if (const std::string_view core = trimSpaces(piece); !core.empty()) {
                content.push_back(std::string(isSpace(piece.front()) ? "_" : "") + std::string(core) +
                                  (isSpace(piece.back()) ? "_" : ""));
            }
            pos = end;
            continue;
        }
        size_t end = 0;
        if (text.substr(pos).starts_with("<!--")) {
            end = runTo("-->", pos + 4);
            content.emplace_back(text.substr(pos, end - pos));
        } else if (text.substr(pos).starts_with("<![CDATA[")) {
            end = runTo("]]>", pos + 9);
            content.emplace_back(text.substr(pos, end - pos));
        } else {
            end = runTo(">", pos + 1);
            const std::string_view tag = text.substr(pos, end - pos);
            const std::string name = MarkupFormatter::extractTagName(tag);
            if (!tag.starts_with("</") && !tag.ends_with("/>") && end < text.size() &&
                (name == "script" || name == "style" || name == "pre" || name == "textarea")) {
                const size_t closer = lower.find("</" + name, end);
                end = closer == std::string::npos ? text.size() : runTo(">", closer);
                content.emplace_back(text.substr(pos, end - pos));
            }
        }
        pos = end;
    }
    return content;
}

} // namespace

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
        if (formatted != body) {
            require(textContent(formatted) == textContent(trimSpaces(body)), "formatting keeps the text content");
        }
    }
    for (const ContentType plain : {ContentType::yaml, ContentType::markdown, ContentType::text}) {
        require(formatBody(body, plain) == body, "plain kinds are never changed");
    }
    return 0;
}
