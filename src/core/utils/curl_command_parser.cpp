/*
 * Turns a pasted curl command line into a CurlCommand. parse() has the text split into shell
 * words, checks that the program is curl and hands the words to a Reader. The Reader looks each
 * option up in one table and records its effect, then settles in finish() what depends on the
 * whole command: the URL, header precedence, the place of the data and the method. What cannot be
 * carried over is mostly listed in `ignored`, while a command that makes no sense raises
 * CurlCommandError.
 */
#include "core/utils/curl_command_parser.h"

#include "core/utils/ascii_text.h"
#include "core/utils/base64.h"
#include "core/utils/shell_words.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace vantiro {

namespace {

// The effect of an option on the request. Options with the same effect share a value, as --data
// and --data-ascii do, so apply() needs one case for both.
enum class Action {
    request,
    header,
    data,        // -d: @file reads a file, the rest is literal
    dataRaw,     // literal
    dataBinary,  // @file reads a file
    dataUrlencode,
    json,
    form,
    formString,
    user,
    location,
    noLocation,
    get,
    head,
    userAgent,
    referer,
    cookie,
    url,
    bearer,
    silent,      // changes only what curl prints or how it decodes, not the request
    unsupported, // changes the request in a way a saved request cannot hold
};

// One row of the option table. The long name is stored without its dashes, and a short name of 0
// means there is none. takesValue must be right even for options that are otherwise dropped,
// because it decides whether the following word is consumed or read as a URL.
struct Option {
    std::string_view longName;
    char shortName;
    Action action;
    bool takesValue;
};

// The options that matter for the request, plus the common ones whose value must not be taken for the URL.
constexpr std::array kOptions{
    Option{"request", 'X', Action::request, true},
    Option{"header", 'H', Action::header, true},
    Option{"data", 'd', Action::data, true},
    Option{"data-ascii", 0, Action::data, true},
    Option{"data-raw", 0, Action::dataRaw, true},
    Option{"data-binary", 0, Action::dataBinary, true},
    Option{"data-urlencode", 0, Action::dataUrlencode, true},
    Option{"json", 0, Action::json, true},
    Option{"form", 'F', Action::form, true},
    Option{"form-string", 0, Action::formString, true},
    Option{"user", 'u', Action::user, true},
    Option{"location", 'L', Action::location, false},
    Option{"location-trusted", 0, Action::location, false},
    Option{"no-location", 0, Action::noLocation, false},
    Option{"get", 'G', Action::get, false},
    Option{"head", 'I', Action::head, false},
    Option{"user-agent", 'A', Action::userAgent, true},
    Option{"referer", 'e', Action::referer, true},
    Option{"cookie", 'b', Action::cookie, true},
    Option{"url", 0, Action::url, true},
    Option{"oauth2-bearer", 0, Action::bearer, true},
    Option{"basic", 0, Action::silent, false},
    Option{"compressed", 0, Action::silent, false},
    Option{"silent", 's', Action::silent, false},
    Option{"show-error", 'S', Action::silent, false},
    Option{"verbose", 'v', Action::silent, false},
    Option{"include", 'i', Action::silent, false},
    Option{"fail", 'f', Action::silent, false},
    Option{"progress-bar", '#', Action::silent, false},
    Option{"no-progress-meter", 0, Action::silent, false},
    Option{"globoff", 'g', Action::silent, false},
    Option{"output", 'o', Action::silent, true},
    Option{"remote-name", 'O', Action::silent, false},
    Option{"write-out", 'w', Action::silent, true},
    Option{"dump-header", 'D', Action::silent, true},
    Option{"trace", 0, Action::silent, true},
    Option{"trace-ascii", 0, Action::silent, true},
    Option{"stderr", 0, Action::silent, true},
    Option{"insecure", 'k', Action::unsupported, false},
    Option{"max-time", 'm', Action::unsupported, true},
    Option{"connect-timeout", 0, Action::unsupported, true},
    Option{"proxy", 'x', Action::unsupported, true},
    Option{"proxy-user", 'U', Action::unsupported, true},
    Option{"cacert", 0, Action::unsupported, true},
    Option{"capath", 0, Action::unsupported, true},
    Option{"cert", 'E', Action::unsupported, true},
    Option{"key", 0, Action::unsupported, true},
    Option{"cert-type", 0, Action::unsupported, true},
    Option{"key-type", 0, Action::unsupported, true},
    Option{"pass", 0, Action::unsupported, true},
    Option{"ciphers", 0, Action::unsupported, true},
    Option{"resolve", 0, Action::unsupported, true},
    Option{"connect-to", 0, Action::unsupported, true},
    Option{"interface", 0, Action::unsupported, true},
    Option{"upload-file", 'T', Action::unsupported, true},
    Option{"cookie-jar", 'c', Action::unsupported, true},
    Option{"range", 'r', Action::unsupported, true},
    Option{"retry", 0, Action::unsupported, true},
    Option{"retry-delay", 0, Action::unsupported, true},
    Option{"retry-max-time", 0, Action::unsupported, true},
    Option{"max-redirs", 0, Action::unsupported, true},
    Option{"limit-rate", 0, Action::unsupported, true},
    Option{"max-filesize", 0, Action::unsupported, true},
    Option{"config", 'K', Action::unsupported, true},
    Option{"aws-sigv4", 0, Action::unsupported, true},
    Option{"url-query", 0, Action::unsupported, true},
    Option{"continue-at", 'C', Action::unsupported, true},
    Option{"speed-limit", 'Y', Action::unsupported, true},
    Option{"speed-time", 'y', Action::unsupported, true},
    Option{"time-cond", 'z', Action::unsupported, true},
    Option{"quote", 'Q', Action::unsupported, true},
    Option{"telnet-option", 't', Action::unsupported, true},
    Option{"ftp-port", 'P', Action::unsupported, true},
    Option{"netrc", 'n', Action::unsupported, false},
    Option{"digest", 0, Action::unsupported, false},
    Option{"ntlm", 0, Action::unsupported, false},
    Option{"negotiate", 0, Action::unsupported, false},
    Option{"anyauth", 0, Action::unsupported, false},
    Option{"http1.0", '0', Action::unsupported, false},
    Option{"http1.1", 0, Action::unsupported, false},
    Option{"http2", 0, Action::unsupported, false},
    Option{"http2-prior-knowledge", 0, Action::unsupported, false},
    Option{"http3", 0, Action::unsupported, false},
    Option{"ipv4", '4', Action::unsupported, false},
    Option{"ipv6", '6', Action::unsupported, false},
    Option{"tlsv1.2", 0, Action::unsupported, false},
    Option{"tlsv1.3", 0, Action::unsupported, false},
    Option{"ssl-no-revoke", 0, Action::unsupported, false},
    Option{"path-as-is", 0, Action::unsupported, false},
};

// Only the full name matches, not an abbreviation. The result points into the constant table, so
// it stays valid; nullptr means the option is unknown.
const Option* findLong(std::string_view name) {
    const auto it = std::find_if(kOptions.begin(), kOptions.end(), [name](const Option& o) { return o.longName == name; });
    return it == kOptions.end() ? nullptr : &*it;
}

const Option* findShort(char name) {
    const auto it = std::find_if(kOptions.begin(), kOptions.end(), [name](const Option& o) { return o.shortName == name; });
    return it == kOptions.end() ? nullptr : &*it;
}

// Spelled-out ranges keep the answer independent of the process locale, which std::isalnum would
// not.
bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// curl's own escaping for --data-urlencode: everything but the unreserved characters, in upper-case hex.
std::string urlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte such as 0xC3 would be negative and its shifted value no
        // valid index into kHex. As unsigned it gives 12 and 3, hence "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// Returns a view into the caller's text, so that text must outlive the result.
std::string_view trimLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    return text;
}

// Ignores letter case, so "content-type" given with -H counts as "Content-Type" when finish()
// looks for gaps to fill.
bool hasHeader(const HeaderList& headers, std::string_view name) {
    const std::string lower = asciiLower(name);
    return std::any_of(headers.begin(), headers.end(),
                       [&lower](const auto& header) { return asciiLower(header.first) == lower; });
}

// Collects the effects of the options in its fields, then builds the command from them. finish()
// moves the fields out, so a Reader serves for one read() call.
class Reader {
public:
    CurlCommand read(const std::vector<std::string>& words) {
        bool optionsEnded = false;
        // Word 0 is the program name, which parse() has already checked.
        for (std::size_t i = 1; i < words.size(); ++i) {
            const std::string& word = words[i];
            // A lone "-" is too short to be an option and counts as positional, like everything
            // after "--".
            if (optionsEnded || word.size() < 2 || word[0] != '-') {
                m_positional.push_back(word);
                continue;
            }
            if (word == "--") {
                optionsEnded = true;
                continue;
            }
            if (word[1] == '-') {
                // The index goes by reference: both readers advance it when they consume the next
                // word as a value, so the loop does not read that value again.
                readLong(words, i);
            } else {
                readShort(words, i);
            }
        }
        return finish();
    }

private:
    // "--name value", and the "--name=value" some people write.
    void readLong(const std::vector<std::string>& words, std::size_t& i) {
        std::string_view name = std::string_view(words[i]).substr(2);
        std::optional<std::string> inlineValue;
        // The whole name is tried first and split at '=' only when that fails. The split form is
        // accepted only for options that take a value; "--location=x" is treated as unknown.
        const Option* option = findLong(name);
        if (option == nullptr) {
            if (const auto equals = name.find('='); equals != std::string_view::npos) {
                option = findLong(name.substr(0, equals));
                if (option != nullptr && option->takesValue) {
                    inlineValue = std::string(name.substr(equals + 1));
                    name = name.substr(0, equals);
                } else {
                    option = nullptr;
                }
            }
        }
        if (option == nullptr) {
            // Unknown switches starting with "--no-" are dropped silently. For other unknown
            // options the next word is not consumed, since nothing tells whether it is a value; it
            // is read as a word of its own, and finish() allows for that when it picks the URL.
            if (name.rfind("no-", 0) != 0) {
                m_command.ignored.push_back(words[i]);
            }
            return;
        }
        if (!option->takesValue) {
            apply(*option, "--" + std::string(name), {});
            return;
        }
        if (inlineValue) {
            apply(*option, "--" + std::string(name), *inlineValue);
            return;
        }
        if (i + 1 >= words.size()) {
            throw CurlCommandError("The option " + words[i] + " needs a value after it.");
        }
        // The next word is the value whatever it looks like: "--data --x" sends "--x".
        apply(*option, words[i], words[i + 1]);
        ++i;
    }

    // "-sSL", "-XPOST", "-H value".
    void readShort(const std::vector<std::string>& words, std::size_t& i) {
        const std::string& word = words[i];
        // Walks the letters of a bundle. In "-sNL" the s is silent, the unknown N is listed as
        // ignored and L still turns redirects on.
        for (std::size_t k = 1; k < word.size(); ++k) {
            const char letter = word[k];
            // Each letter is recorded by itself, so the ignored list names the one option
            // concerned and not the whole bundle.
            const std::string written = std::string("-") + letter;
            const Option* option = findShort(letter);
            if (option == nullptr) {
                m_command.ignored.push_back(written);
                continue;
            }
            if (!option->takesValue) {
                apply(*option, written, {});
                continue;
            }
            // The first option that takes a value ends the bundle, as the rest of the word belongs
            // to it: "-sXPUT" gives -X the value "PUT".
            if (k + 1 < word.size()) {
                apply(*option, written, word.substr(k + 1));
                return;
            }
            if (i + 1 >= words.size()) {
                throw CurlCommandError("The option " + written + " needs a value after it.");
            }
            apply(*option, written, words[i + 1]);
            ++i;
            return;
        }
    }

    // Records one option. `written` is the option as the user typed it, kept for the ignored list
    // and messages; `value` is empty for options that take none. Whatever depends on other options
    // is only noted here and decided in finish(), so the order of such options does not matter.
    void apply(const Option& option, const std::string& written, const std::string& value) {
        switch (option.action) {
        case Action::request:
            // A later -X replaces an earlier one, and "patch" becomes "PATCH". An empty value
            // leaves the choice of method to finish().
            m_method = asciiUpper(value);
            break;
        case Action::header:
            addHeader(written, value);
            break;
        case Action::data:
        case Action::dataBinary:
        case Action::json:
            // Only the first "--data-binary @path" can become the body file. A second one, like
            // any "@path" given to -d or --json, goes to the ignored list because no file is read
            // here.
            if (option.action == Action::dataBinary && !value.empty() && value[0] == '@' && !m_dataFile) {
                m_dataFile = value.substr(1);
                m_dataFileWritten = written + " " + value;
            } else if (!value.empty() && value[0] == '@') {
                m_command.ignored.push_back(written + " " + value);
            } else {
                addData(value, option.action == Action::json);
            }
            // Set for an "@path" value too, so finish() adds the JSON headers even when the data
            // itself was left out.
            if (option.action == Action::json) {
                m_json = true;
            }
            break;
        case Action::dataRaw:
            addData(value, false);
            break;
        case Action::dataUrlencode:
            addUrlencoded(written, value);
            break;
        case Action::form:
            addForm(value, true);
            break;
        case Action::formString:
            addForm(value, false);
            break;
        case Action::user:
            // Kept as plain text until finish(), because an Authorization header given anywhere in
            // the command takes precedence over it.
            m_user = value;
            if (value.find(':') == std::string::npos) {
                // curl would ask for the password; the request gets an empty one.
                *m_user += ':';
                m_command.ignored.push_back(written + " (no password)");
            }
            break;
        case Action::location:
            m_command.followRedirects = true;
            break;
        case Action::noLocation:
            m_command.followRedirects = false;
            break;
        case Action::get:
            m_get = true;
            break;
        case Action::head:
            m_head = true;
            break;
        case Action::userAgent:
            // Headers that come from their own options wait in a separate list, so that a -H of
            // the same name wins even if it comes later.
            m_extraHeaders.emplace_back("User-Agent", value);
            break;
        case Action::referer: {
            std::string referer = value;
            // curl reads a trailing ";auto" as an instruction for redirects and not as part of the
            // address, so its 5 characters are cut. A value of just ";auto" leaves nothing and
            // adds no header.
            if (const auto autoSuffix = referer.rfind(";auto"); autoSuffix != std::string::npos &&
                                                              autoSuffix + 5 == referer.size()) {
                referer.resize(autoSuffix);
            }
            if (!referer.empty()) {
                m_extraHeaders.emplace_back("Referer", referer);
            }
            break;
        }
        case Action::cookie:
            // As in curl, an '=' marks literal cookies; without one the value names a file.
            if (value.find('=') != std::string::npos) {
                m_extraHeaders.emplace_back("Cookie", value);
            } else {
                m_command.ignored.push_back(written + " " + value); // a cookie file
            }
            break;
        case Action::url:
            m_urls.push_back(value);
            break;
        case Action::bearer:
            m_extraHeaders.emplace_back("Authorization", "Bearer " + value);
            break;
        case Action::silent:
            break;
        case Action::unsupported:
            // The value has been consumed by the caller but is left out of the list, since it may
            // be a password, as with --proxy-user.
            m_command.ignored.push_back(written);
            break;
        }
    }

    void addHeader(const std::string& written, std::string_view value) {
        if (!value.empty() && value[0] == '@') {
            m_command.ignored.push_back(written + " " + std::string(value));
            return;
        }
        const auto colon = value.find(':');
        // Splits at the first colon, so "X-Time: 10:30" keeps "10:30" as its value. A colon in
        // first place leaves no name, and such text falls through to the checks below.
        if (colon != std::string_view::npos && colon > 0) {
            const std::string_view headerValue = trimLeft(value.substr(colon + 1));
            // "Name:" with nothing after it removes a header curl would add; no such header is added here.
            if (!headerValue.empty()) {
                m_command.headers.emplace_back(std::string(value.substr(0, colon)), std::string(headerValue));
            }
            return;
        }
        // "Name;" sends the header with an empty value.
        if (!value.empty() && value.back() == ';' && value.find(';') == value.size() - 1) {
            m_command.headers.emplace_back(std::string(value.substr(0, value.size() - 1)), std::string());
            return;
        }
        m_command.ignored.push_back(written + " " + std::string(value));
    }

    void addData(std::string_view value, bool jsonPiece) {
        // Set even for an empty value: -d "" still sends a body, and so makes the request a POST.
        m_hasData = true;
        // Pieces of -d are joined like form fields, "a=1" and "b=2" giving "a=1&b=2". Pieces of
        // --json are appended directly, so one document can be spread over several options.
        if (!m_data.empty() && !jsonPiece) {
            m_data += '&';
        }
        m_data.append(value);
    }

    // curl's forms: "content", "=content", "name=content", "@file", "name@file"; whichever of = and @ comes
    // first decides.
    void addUrlencoded(const std::string& written, const std::string& value) {
        // "a=b@c" is a name with content, because '=' comes first, while "a@b=c" names a file.
        // Only the content is escaped: "q=a b" becomes "q=a%20b", and the name is taken as already
        // encoded.
        const auto mark = value.find_first_of("=@");
        if (mark == std::string::npos) {
            addData(urlEncode(value), false);
        } else if (value[mark] == '@') {
            m_command.ignored.push_back(written + " " + value);
        } else if (mark == 0) {
            addData(urlEncode(std::string_view(value).substr(1)), false);
        } else {
            addData(value.substr(0, mark) + "=" + urlEncode(std::string_view(value).substr(mark + 1)), false);
        }
    }

    // "name=value", "name=@path;type=t;filename=f", "name=<path", "name=\"quoted; value\";type=t".
    void addForm(std::string_view value, bool interpret) {
        const auto equals = value.find('=');
        if (equals == std::string_view::npos) {
            throw CurlCommandError("The form field \"" + std::string(value) + "\" has no '=' between its name and value.");
        }
        CurlFormField field;
        field.name = std::string(value.substr(0, equals));
        std::string_view rest = value.substr(equals + 1);
        if (!interpret) {
            field.value = std::string(rest);
            m_command.form.push_back(std::move(field));
            return;
        }
        if (!rest.empty() && (rest[0] == '@' || rest[0] == '<')) {
            field.isFile = true;
            rest.remove_prefix(1);
        }
        std::string_view parameters;
        // Quotes let a value or path contain ';'. A backslash takes the next character literally,
        // so "a\"b;c" in quotes reads a"b;c. If the closing quote is missing, the value runs to
        // the end and there are no parameters.
        if (!rest.empty() && rest[0] == '"') {
            std::size_t k = 1;
            std::string text;
            while (k < rest.size() && rest[k] != '"') {
                if (rest[k] == '\\' && k + 1 < rest.size()) {
                    ++k;
                }
                text += rest[k];
                ++k;
            }
            field.value = std::move(text);
            parameters = k < rest.size() ? rest.substr(k + 1) : std::string_view();
        } else {
            const auto semicolon = rest.find(';');
            field.value = std::string(rest.substr(0, semicolon));
            parameters = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon);
        }
        // Each pass handles one parameter and leaves the rest starting at its ';', which the next
        // pass removes; that is what brings the loop to its end. ";type=text/csv;filename=a.csv"
        // takes two passes. Parameters other than these two are skipped.
        while (!parameters.empty()) {
            if (parameters[0] == ';') {
                parameters.remove_prefix(1);
            }
            const auto next = parameters.find(';');
            const std::string_view parameter = parameters.substr(0, next);
            if (parameter.rfind("type=", 0) == 0) {
                field.contentType = std::string(parameter.substr(5));
            } else if (parameter.rfind("filename=", 0) == 0) {
                field.fileName = std::string(parameter.substr(9));
            }
            parameters = next == std::string_view::npos ? std::string_view() : parameters.substr(next);
        }
        m_command.form.push_back(std::move(field));
    }

    // Builds the result once all words are read. The order of the steps matters: the URL must be
    // chosen before -G extends it, headers from -H are already in place when defaults fill the
    // gaps, and the method comes last because it depends on whether a body, form or file remains.
    CurlCommand finish() {
        // Positional words go behind the --url values, so a --url is preferred when nothing
        // contains "://".
        for (const std::string& word : m_positional) {
            m_urls.push_back(word);
        }
        if (m_urls.empty()) {
            throw CurlCommandError("The curl command has no URL.");
        }
        // A value of an option we do not know may have been taken for a URL; the one that looks like a URL wins.
        const auto url = std::find_if(m_urls.begin(), m_urls.end(),
                                      [](const std::string& u) { return u.find("://") != std::string::npos; });
        // Without a "://" anywhere the first candidate is used, which keeps addresses typed
        // without a scheme, such as "localhost:8080/x", working.
        const std::size_t chosen = url == m_urls.end() ? 0 : static_cast<std::size_t>(url - m_urls.begin());
        m_command.url = m_urls[chosen];
        // The other candidates are listed as ignored, so the user can see that a word was not
        // used.
        for (std::size_t k = 0; k < m_urls.size(); ++k) {
            if (k != chosen) {
                m_command.ignored.push_back(m_urls[k]);
            }
        }
        if (m_hasData && !m_command.form.empty()) {
            throw CurlCommandError("The curl command sends both data (-d) and a form (-F); curl refuses that too.");
        }

        for (auto& header : m_extraHeaders) {
            header.second = std::string(trimLeft(header.second));
            // An empty value, as from -A "", adds no header.
            if (!header.second.empty() && !hasHeader(m_command.headers, header.first)) {
                m_command.headers.push_back(std::move(header));
            }
        }
        // Runs after the loop above, so a bearer token or an explicit Authorization header wins
        // over -u.
        if (m_user && !hasHeader(m_command.headers, "Authorization")) {
            m_command.headers.emplace_back("Authorization", "Basic " + base64Encode(*m_user));
        }
        // --json only supplies defaults; a Content-Type or Accept set with -H stays as it is.
        if (m_json) {
            if (!hasHeader(m_command.headers, "Content-Type")) {
                m_command.headers.emplace_back("Content-Type", "application/json");
            }
            if (!hasHeader(m_command.headers, "Accept")) {
                m_command.headers.emplace_back("Accept", "application/json");
            }
        }

        if (m_dataFile) {
            // A file body stands alone: beside other data, a form or -G it is not what the command sends here.
            if (m_hasData || !m_command.form.empty() || m_get) {
                m_command.ignored.push_back(m_dataFileWritten);
            } else {
                m_command.bodyFile = std::move(m_dataFile);
            }
        }
        if (m_get && m_hasData) {
            // -G sends the data as the query instead of a body.
            const auto fragment = m_command.url.find('#');
            // The fragment has to stay at the end of the URL. "/s?a=1#top" with the data "b=2" is
            // cut before '#', joined with '&' because a '?' is present, and becomes
            // "/s?a=1&b=2#top".
            const std::string tail = fragment == std::string::npos ? std::string() : m_command.url.substr(fragment);
            std::string base = m_command.url.substr(0, fragment);
            base += base.find('?') == std::string::npos ? '?' : '&';
            m_command.url = base + m_data + tail;
        } else if (m_hasData) {
            m_command.body = std::move(m_data);
        }

        // The first rule that applies wins: an explicit -X, then -I, then -G, then POST for
        // anything with content. -X changes only the method, so with -G the data still stands in
        // the query.
        if (!m_method.empty()) {
            m_command.method = m_method;
        } else if (m_head) {
            m_command.method = "HEAD";
        } else if (m_get) {
            m_command.method = "GET";
        } else if (m_command.body || !m_command.form.empty() || m_command.bodyFile) {
            m_command.method = "POST";
        } else {
            m_command.method = "GET";
        }
        // A member is not moved automatically on return; without std::move the whole command would
        // be copied.
        return std::move(m_command);
    }

    CurlCommand m_command;
    // Kept apart from m_urls until finish(), which puts these words behind the --url values.
    std::vector<std::string> m_positional;
    std::vector<std::string> m_urls;
    HeaderList m_extraHeaders;
    // Holds "name:password"; apply() adds the colon when it is missing, as Basic credentials need
    // one.
    std::optional<std::string> m_user;
    // Empty means that no -X was given.
    std::string m_method;
    std::optional<std::string> m_dataFile;
    // The option with its path, kept for the ignored list in case finish() cannot use the file.
    std::string m_dataFileWritten;
    std::string m_data;
    // Tells -d "" from no data at all, which m_data alone cannot.
    bool m_hasData = false;
    bool m_json = false;
    bool m_get = false;
    bool m_head = false;
};

// Accepts a path before the name with either kind of slash, and any letter case: "/usr/bin/curl"
// and "CURL.EXE" both pass.
bool isCurlProgram(std::string_view word) {
    const auto slash = word.find_last_of("/\\");
    const std::string name = asciiLower(slash == std::string_view::npos ? word : word.substr(slash + 1));
    return name == "curl" || name == "curl.exe";
}

} // namespace

CurlCommand CurlCommandParser::parse(std::string_view text) {
    ShellWords::Result split;
    try {
        split = ShellWords::split(text);
    } catch (const ShellSyntaxError& e) {
        // Rethrown as CurlCommandError, so a quoting mistake reaches the caller as the same type
        // as the other errors raised here.
        throw CurlCommandError(e.what());
    }
    std::vector<std::string>& words = split.words;
    // A prompt copied along with the command.
    if (!words.empty() && (words.front() == "$" || words.front() == "%" || words.front() == ">")) {
        words.erase(words.begin());
    }
    // The emptiness test must come first, since front() on an empty vector is undefined. It also
    // covers text that held nothing but a prompt.
    if (words.empty() || !isCurlProgram(words.front())) {
        throw CurlCommandError("This is not a curl command: it does not start with \"curl\".");
    }
    CurlCommand command = Reader().read(words);
    // Text that split() left over is reported at the end of the ignored list.
    if (!split.rest.empty()) {
        command.ignored.push_back(split.rest);
    }
    return command;
}

// A cheap look at the first characters, without splitting words. True does not promise that
// parse() succeeds: "curl -X" passes here but lacks a value.
bool CurlCommandParser::looksLikeCurl(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                             text.front() == '\r' || text.front() == '$')) {
        text.remove_prefix(1);
    }
    // Five characters are needed because text[4] is read below, so a bare "curl" is refused.
    if (text.size() < 5 || asciiLower(text.substr(0, 4)) != "curl") {
        return false;
    }
    const char next = text[4];
    // The character after the name has to end the word, which refuses "curly". A backslash is
    // allowed for a command continued on the next line.
    return next == ' ' || next == '\t' || next == '\\' || next == '\n' || next == '\r' ||
           (text.size() >= 8 && asciiLower(text.substr(4, 4)) == ".exe");
}

bool CurlCommandParser::hasJsonBody(const CurlCommand& command) {
    if (!command.body) {
        return false;
    }
    // The first Content-Type decides alone: with "text/plain" the answer is false even if the body
    // would parse. "+json" covers types such as "application/problem+json".
    for (const auto& [name, value] : command.headers) {
        if (asciiLower(name) == "content-type") {
            const std::string type = asciiLower(value);
            return type.find("/json") != std::string::npos || type.find("+json") != std::string::npos;
        }
    }
    // Without that header the body must start with '{' or '[', so a bare number is not taken for
    // JSON although it would parse. accept() then checks the whole text and reports bad syntax by
    // returning false, without throwing.
    const auto first = command.body->find_first_not_of(" \t\r\n");
    if (first == std::string::npos || (command.body->at(first) != '{' && command.body->at(first) != '[')) {
        return false;
    }
    return nlohmann::json::accept(*command.body);
}

} // namespace vantiro
