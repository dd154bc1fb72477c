/*
 * Picks a name for saving a response by trying sources in turn: the Content-Disposition header,
 * the URL's last path segment, then a fixed word. Names taken from the header or the URL go
 * through the same cleaning step after any percent-decoding, and an empty result from it means
 * "try the next source". The extension is worked out last, from the declared media type or the
 * start of the body, and only for names that did not come from the header.
 */
#include "core/utils/response_file_name.h"

#include "core/utils/ascii_text.h"
#include "core/utils/content_type.h"

#include <array>
#include <optional>
#include <utility>

namespace vantiro {

namespace {

// Only the key is folded, so the name must be passed in lower case. The first of several equal
// headers wins, and the pointer refers into the list, so it must not outlive it.
const std::string* findHeader(const HeaderList& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (asciiLower(key) == name) {
            return &value;
        }
    }
    return nullptr;
}

// Returns -1 for a character that is no hex digit, which lets the caller test both halves of an
// escape before using either.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Malformed or cut-off escapes are kept as they stand: "100%" and "%zz" come out unchanged, while
// "%41" becomes 4 * 16 + 1 = 65, "A". The result is raw bytes and may hold separators or control
// characters, so it has to be cleaned after decoding, not before.
std::string percentDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The value of one parameter of a Content-Disposition (quoted or not), case-insensitive name.
std::optional<std::string> parameter(std::string_view header, std::string_view name) {
    // Each round starts at a semicolon, so the disposition type in front of the first one
    // ("attachment") is never read as a parameter.
    std::size_t pos = 0;
    while (pos < header.size()) {
        const std::size_t semicolon = header.find(';', pos);
        if (semicolon == std::string_view::npos) {
            break;
        }
        pos = semicolon + 1;
        const std::size_t equals = header.find('=', pos);
        if (equals == std::string_view::npos) {
            break;
        }
        const std::string key = asciiLower(trim(header.substr(pos, equals - pos)));
        std::size_t valueStart = equals + 1;
        while (valueStart < header.size() && header[valueStart] == ' ') {
            ++valueStart;
        }
        std::string value;
        std::size_t end = valueStart;
        if (valueStart < header.size() && header[valueStart] == '"') {
            // Inside quotes a semicolon is part of the value, and a backslash makes the next
            // character literal, so "a\"b" in quotes yields a"b.
            end = valueStart + 1;
            while (end < header.size() && header[end] != '"') {
                if (header[end] == '\\' && end + 1 < header.size()) {
                    ++end;
                }
                value += header[end];
                ++end;
            }
            // Steps over the closing quote. When the quote was never closed this goes one past the
            // end, which the std::min below brings back into range.
            ++end;
        } else {
            end = header.find(';', valueStart);
            if (end == std::string_view::npos) {
                end = header.size();
            }
            value = std::string(trim(header.substr(valueStart, end - valueStart)));
        }
        if (key == name) {
            return value;
        }
        pos = std::min(end, header.size());
    }
    return std::nullopt;
}

// Turns an untrusted name into a single path component. The result may be empty, for instance for
// ".." or "dir/", and callers treat that as no name.
std::string clean(std::string name) {
    // Only the last part of anything that looks like a path.
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) {
        name = name.substr(slash + 1);
    }
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|') {
            continue;
        }
        out += c;
    }
    // Runs after the filter above, because dropping a character can expose a dot or space at the
    // edge: "?.profile" first becomes ".profile", then "profile".
    while (!out.empty() && (out.front() == '.' || out.front() == ' ')) {
        out.erase(out.begin());
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '.')) {
        out.pop_back();
    }
    constexpr std::size_t kMaxBytes = 200;
    if (out.size() > kMaxBytes) {
        // Moves the cut back while it would fall on a UTF-8 continuation byte (10xxxxxx). If a
        // three-byte character starts at byte 199, the cut goes from 200 to 199 and the whole
        // character is dropped.
        std::size_t cut = kMaxBytes;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0U) == 0x80U) {
            --cut;
        }
        out.resize(cut);
    }
    return out;
}

std::string fromDisposition(const HeaderList& headers) {
    const std::string* disposition = findHeader(headers, "content-disposition");
    if (disposition == nullptr) {
        return {};
    }
    // The extended form is tried first. If it lacks its two apostrophes or cleans to nothing, the
    // plain parameter is still used.
    if (const auto extended = parameter(*disposition, "filename*")) {
        // charset'language'percent-encoded-value
        const auto first = extended->find('\'');
        const auto second = first == std::string::npos ? std::string::npos : extended->find('\'', first + 1);
        if (second != std::string::npos) {
            std::string name = clean(percentDecode(std::string_view(*extended).substr(second + 1)));
            if (!name.empty()) {
                return name;
            }
        }
    }
    if (const auto plain = parameter(*disposition, "filename")) {
        return clean(*plain);
    }
    return {};
}

// Returns an empty string when there is no path segment to use, as with a URL that is only a
// scheme and a host.
std::string fromUrl(std::string_view url) {
    if (const auto scheme = url.find("://"); scheme != std::string_view::npos) {
        url.remove_prefix(scheme + 3);
        const auto pathStart = url.find('/');
        url = pathStart == std::string_view::npos ? std::string_view() : url.substr(pathStart);
    }
    // Query and fragment are cut before the last slash is looked for, since they may contain
    // slashes themselves. Trailing slashes go next, so "/files/report/?v=1" gives "report".
    url = url.substr(0, url.find_first_of("?#"));
    while (!url.empty() && url.back() == '/') {
        url.remove_suffix(1);
    }
    const auto slash = url.rfind('/');
    // The segment is split off before decoding, so an encoded slash is still there for the
    // cleaning step to handle: "a%2Fb.txt" ends as "b.txt".
    return clean(percentDecode(slash == std::string_view::npos ? url : url.substr(slash + 1)));
}

std::string extensionFor(const HeaderList& headers, std::string_view body) {
    if (const std::string* type = findHeader(headers, "content-type")) {
        // Parameters such as a charset are cut off before the comparison; without a semicolon,
        // find gives npos and substr keeps the whole value.
        const std::string media = asciiLower(trim(std::string_view(*type).substr(0, type->find(';'))));
        static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kKnown{{
            {"image/png", ".png"}, {"image/jpeg", ".jpg"}, {"image/gif", ".gif"}, {"image/webp", ".webp"},
            {"image/svg+xml", ".svg"}, {"application/pdf", ".pdf"}, {"application/zip", ".zip"},
            {"application/gzip", ".gz"}, {"text/csv", ".csv"}, {"text/css", ".css"},
            {"application/javascript", ".js"}, {"text/javascript", ".js"}, {"application/octet-stream", ".bin"},
            {"audio/mpeg", ".mp3"}, {"video/mp4", ".mp4"}, {"application/wasm", ".wasm"},
        }};
        for (const auto& [known, extension] : kKnown) {
            if (media == known) {
                return std::string(extension);
            }
        }
    }
    // Only the start of the body is looked at: a save must not parse megabytes to pick an extension.
    const auto first = body.find_first_not_of(" \t\r\n");
    // A body opening with a brace or bracket is named as JSON before the general detection runs,
    // but only after the declared type failed to match the table.
    if (first != std::string_view::npos && (body[first] == '{' || body[first] == '[')) {
        return ".json";
    }
    switch (detectContentType(headers, body.substr(0, std::min<std::size_t>(body.size(), 4096)))) {
    case ContentType::json:
        return ".json";
    case ContentType::html:
        return ".html";
    case ContentType::xml:
        return ".xml";
    case ContentType::yaml:
        return ".yaml";
    case ContentType::markdown:
        return ".md";
    case ContentType::text:
        return ".txt";
    }
    return ".txt";
}

} // namespace

std::string suggestedResponseFileName(const HeaderList& headers, std::string_view url, std::string_view body) {
    std::string name = fromDisposition(headers);
    if (!name.empty()) {
        return name;
    }
    name = fromUrl(url);
    if (name.empty()) {
        name = "response";
    }
    // Any dot counts as an extension, so "v1.2" is left alone and "report" gets one.
    if (name.find('.') == std::string::npos) {
        name += extensionFor(headers, body);
    }
    return name;
}

} // namespace vantiro
