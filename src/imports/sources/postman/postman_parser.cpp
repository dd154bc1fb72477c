#include "imports/sources/postman/postman_parser.h"

#include "core/utils/utf8_text.h"
#include "core/utils/variable_resolver.h"
#include "domain/entities/body_content.h"
#include "domain/entities/text_utils.h"
#include "imports/core/auth_headers.h"
#include "imports/core/import_file_reader.h"
#include "imports/core/import_parse_exception.h"
#include "imports/core/import_type_error.h"
#include "imports/core/nesting_guard.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

namespace vantiro {

namespace {

using Json = nlohmann::json;

// ---- typed access: a member of another JSON type than the format allows ends the parse -------------

const Json* member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

[[noreturn]] void wrongType(const char* key, const char* owner, const char* expected, const Json& value) {
    throw ImportTypeError(std::string("\"") + key + "\" of " + owner + " must be " + expected + ", not " +
                          value.type_name());
}

std::optional<std::string> optText(const Json& object, const char* key, const char* owner) {
    const Json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        wrongType(key, owner, "a text", *value);
    }
    return value->get<std::string>();
}

const Json* optList(const Json& object, const char* key, const char* owner) {
    const Json* value = member(object, key);
    if (value != nullptr && !value->is_array()) {
        wrongType(key, owner, "a list", *value);
    }
    return value;
}

const Json* optObject(const Json& object, const char* key, const char* owner) {
    const Json* value = member(object, key);
    if (value != nullptr && !value->is_object()) {
        wrongType(key, owner, "an object", *value);
    }
    return value;
}

const Json& requireObject(const Json& value, const char* what) {
    if (!value.is_object()) {
        throw ImportTypeError(std::string(what) + " must be an object, not " + value.type_name());
    }
    return value;
}

// The text form of a URL segment, a form-data source or a script line.
std::string textForm(const Json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_array()) {
        std::string text = "[";
        for (std::size_t i = 0; i < value.size(); ++i) {
            text += (i > 0 ? ", " : "") + textForm(value[i]);
        }
        return text + "]";
    }
    return value.dump();
}

// ---- encodings ----------------------------------------------------------------------------------------

// Percent-encodes everything but the characters a URI component may carry as they are.
std::string encodeUriComponent(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || std::string_view("-_.!~*'()").find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// Encodes a query or form text but keeps each well-formed {{name}} placeholder as written, so it still
// resolves when the request is sent.
std::string encodeQueryText(std::string_view text) {
    return VariableResolver::encodeAroundPlaceholders(text, encodeUriComponent);
}

// One part of a query parameter as Postman's runner writes it into the URL: only what would split the query
// differently is encoded ("&", "#" and, in a name, "="); spaces, "+" and the rest stay as typed and are encoded,
// where needed, when the URL is sent. So "a+b" reaches the server as "a+b", as it does from Postman.
std::string postmanQueryPart(std::string_view text, bool isName) {
    return VariableResolver::encodeAroundPlaceholders(text, [isName](std::string_view plain) {
        std::string out;
        out.reserve(plain.size());
        for (const char c : plain) {
            out += c == '&' ? std::string("%26") : c == '#' ? std::string("%23")
                   : c == '=' && isName ? std::string("%3D") : std::string(1, c);
        }
        return out;
    });
}

// Re-encodes a JSON text compactly while keeping its members in their written order (a map-based
// document would sort them). Event-driven, so no recursion and no quadratic member lookups.
class CompactJsonWriter final : public nlohmann::json_sax<Json> {
public:
    std::string out;

    bool null() override { return value("null"); }
    bool boolean(bool v) override { return value(v ? "true" : "false"); }
    bool number_integer(number_integer_t v) override { return value(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(std::to_string(v)); }
    bool number_float(number_float_t v, const string_t&) override { return value(Json(v).dump()); }
    bool string(string_t& v) override { return value(Json(v).dump()); }
    bool binary(binary_t&) override { return value("null"); }
    bool start_object(std::size_t) override { return open('{'); }
    bool end_object() override { return close('}'); }
    bool start_array(std::size_t) override { return open('['); }
    bool end_array() override { return close(']'); }
    bool key(string_t& v) override {
        separate();
        out += Json(v).dump();
        out += ':';
        m_afterKey = true;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    void separate() {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (!m_firstInContainer.empty()) {
            if (!m_firstInContainer.back()) {
                out += ',';
            }
            m_firstInContainer.back() = false;
        }
    }
    bool value(std::string_view text) {
        separate();
        out += text;
        return true;
    }
    bool open(char bracket) {
        separate();
        out += bracket;
        m_firstInContainer.push_back(true);
        return true;
    }
    bool close(char bracket) {
        m_firstInContainer.pop_back();
        out += bracket;
        return true;
    }

    std::vector<bool> m_firstInContainer;
    bool m_afterKey = false;
};

std::optional<std::string> compactJson(const std::string& text) {
    try {
        NestingGuard::checkJson(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    try {
        CompactJsonWriter writer;
        if (!Json::sax_parse(text, &writer, nlohmann::detail::input_format_t::json, false)) {
            return std::nullopt;
        }
        return writer.out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ---- numbers beyond the range of a double -------------------------------------------------------------

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether the JSON number `token` is too large in magnitude for a double. Numbers too close to zero are
// no problem: the JSON reader takes them as zero.
bool overflowsDouble(std::string_view token) {
    std::size_t i = token.front() == '-' ? 1 : 0;
    // The decimal order of magnitude: where the first significant digit stands, plus the exponent.
    long long order = 0;
    bool significant = false;
    for (; i < token.size() && isDigit(token[i]); ++i) {
        significant = significant || token[i] != '0';
        order += significant ? 1 : 0;
    }
    if (i < token.size() && token[i] == '.') {
        for (++i; i < token.size() && isDigit(token[i]); ++i) {
            if (!significant) {
                significant = token[i] != '0';
                order -= significant ? 0 : 1;
            }
        }
    }
    if (!significant) {
        return false; // zero, however it is written
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        const bool negative = i < token.size() && token[i] == '-';
        i += i < token.size() && (token[i] == '-' || token[i] == '+') ? 1 : 0;
        long long exponent = 0;
        for (; i < token.size(); ++i) {
            exponent = std::min(exponent * 10 + (token[i] - '0'), 1LL << 40); // saturate: only the size matters
        }
        order += negative ? -exponent : exponent;
    }
    if (order < 300) {
        return false;
    }
    double value = 0;
    return std::from_chars(token.data(), token.data() + token.size(), value).ec == std::errc::result_out_of_range;
}

// The end of the JSON number starting at `start`, or `start` when the text there is no complete number.
std::size_t numberEnd(std::string_view text, std::size_t start) {
    std::size_t i = start + (text[start] == '-' ? 1 : 0);
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
        }
        return i > from;
    };
    if (!digits()) {
        return start;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits()) {
            return start;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (!digits()) {
            return start;
        }
    }
    return i;
}

// The JSON reader refuses a number beyond the range of a double ("1e400") and with it the whole file,
// though such a number usually sits in a part that the import never reads (a saved example response).
// Each one is turned into a string of its own text, which is also how the parts that are read take it.
void quoteOverflowingNumbers(std::string& text) {
    std::string out;
    std::size_t copied = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c != '-' && !isDigit(c)) {
            continue;
        }
        const std::size_t end = numberEnd(text, i);
        if (end == i) {
            continue;
        }
        if (overflowsDouble(std::string_view(text).substr(i, end - i))) {
            out.append(text, copied, i - copied).append("\"").append(text, i, end - i).append("\"");
            copied = end;
        }
        i = end - 1;
    }
    if (copied > 0) {
        out.append(text, copied, std::string::npos);
        text = std::move(out);
    }
}

// ---- the parse of one file --------------------------------------------------------------------------

class CollectionReader {
public:
    ParsedData readCollection(const Json& root) {
        if (const Json* variables = optList(root, "variable", "the collection")) {
            for (const Json& variable : *variables) {
                requireObject(variable, "A collection variable");
                ParsedVariable parsed;
                parsed.key = optText(variable, "key", "a collection variable").value_or("");
                // Values are texts in exports, but numbers and booleans occur; they are kept as written.
                if (const Json* value = member(variable, "value"); value != nullptr && !value->is_null()) {
                    parsed.value = value->is_string() ? value->get<std::string>() : value->dump();
                }
                if (const Json* disabled = member(variable, "disabled"); disabled != nullptr && disabled->is_boolean()) {
                    parsed.enabled = !disabled->get<bool>();
                }
                if (const Json* type = member(variable, "type"); type != nullptr && type->is_string()) {
                    parsed.isSecret = type->get<std::string>() == "secret";
                }
                if (!parsed.key.empty()) {
                    m_data.collectionVariables.push_back(std::move(parsed));
                }
            }
        }
        const Json& info = root.at("info");
        m_data.name = optText(info, "name", "\"info\"").value_or("Untitled Collection");
        if (const Json* auth = optObject(root, "auth", "the collection")) {
            m_data.auth = readAuth(*auth);
        }
        // The collection's own scripts stay the collection's: they run around every request, before its own.
        if (const Json* events = optList(root, "event", "the collection")) {
            m_data.scripts = readEvents(*events);
        }
        std::vector<std::size_t> topFolders;
        m_data.requests = walk(root.at("item"), std::nullopt, topFolders);
        return std::move(m_data);
    }

    ParsedData readEnvironment(const Json& root) {
        ParsedEnvironment environment;
        environment.name = optText(root, "name", "the environment").value_or("Untitled Environment");
        environment.variables = readValues(root);
        m_data.name = environment.name;
        m_data.isCollection = false;
        m_data.environments.push_back(std::move(environment));
        return std::move(m_data);
    }

    // A globals export: the workspace's variables, named like an environment's values.
    ParsedData readGlobals(const Json& root) {
        m_data.name = optText(root, "name", "the globals").value_or("Globals");
        m_data.isCollection = false;
        m_data.globals = readValues(root);
        return std::move(m_data);
    }

private:
    std::vector<ParsedVariable> readValues(const Json& root) {
        std::vector<ParsedVariable> variables;
        if (const Json* values = optList(root, "values", "the environment")) {
            for (const Json& entry : *values) {
                requireObject(entry, "An environment value");
                ParsedVariable variable;
                variable.key = optText(entry, "key", "an environment value").value_or("");
                variable.value = optText(entry, "value", "an environment value").value_or("");
                variable.isSecret = optText(entry, "type", "an environment value").value_or("default") == "secret";
                if (const Json* enabled = member(entry, "enabled")) {
                    if (!enabled->is_boolean()) {
                        wrongType("enabled", "an environment value", "a boolean", *enabled);
                    }
                    variable.enabled = enabled->get<bool>();
                }
                variables.push_back(std::move(variable));
            }
        }
        return variables;
    }

    // Returns the requests met directly in the list; folders go to m_data.folders after the folders
    // nested in them, and the positions of the folders met directly in the list go to `folders`. The
    // depth is bounded by the nesting check made before the document was built.
    std::vector<ParsedRequest> walk(const Json& items, const std::optional<std::string>& enclosing,
                                    std::vector<std::size_t>& folders) {
        std::vector<ParsedRequest> requests;
        for (const Json& item : items) {
            requireObject(item, "An item");
            if (const Json* request = member(item, "request")) {
                requests.push_back(readRequest(item, *request, static_cast<int>(requests.size())));
            } else if (const Json* children = member(item, "item")) {
                if (!children->is_array()) {
                    wrongType("item", "a folder", "a list", *children);
                }
                const std::string name = optText(item, "name", "a folder").value_or("Untitled Folder");
                std::vector<std::size_t> nested;
                std::vector<ParsedRequest> folderRequests = walk(*children, name, nested);
                const std::size_t index = m_data.folders.size();
                std::optional<AuthSetting> folderAuth;
                if (const Json* auth = optObject(item, "auth", "a folder")) {
                    folderAuth = readAuth(*auth);
                }
                std::vector<ParsedScript> folderScripts;
                if (const Json* events = optList(item, "event", "a folder")) {
                    folderScripts = readEvents(*events);
                }
                m_data.folders.push_back({name, enclosing, std::move(folderRequests), std::nullopt, folderAuth,
                                          static_cast<int>(requests.size()), std::move(folderScripts),
                                          static_cast<int>(folders.size())});
                for (const std::size_t child : nested) {
                    m_data.folders[child].parentIndex = index;
                }
                folders.push_back(index);
            }
        }
        return requests;
    }

    ParsedRequest readRequest(const Json& item, const Json& requestJson, int sortOrder) {
        // A request may be given as its URL alone: a GET of that URL.
        const Json shortForm = requestJson.is_string() ? Json{{"url", requestJson}} : Json();
        const Json& request = requireObject(requestJson.is_string() ? shortForm : requestJson, "A request");
        ParsedRequest parsed;
        parsed.name = optText(item, "name", "an item").value_or("Untitled");
        parsed.method = optText(request, "method", "a request").value_or("GET");
        std::transform(parsed.method.begin(), parsed.method.end(), parsed.method.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        parsed.url = withPathVariables(readUrl(member(request, "url")), member(request, "url"));
        if (const std::vector<std::string> disabled = disabledQueryNames(member(request, "url")); !disabled.empty()) {
            std::string names;
            for (const std::string& name : disabled) {
                names += (names.empty() ? "\"" : ", \"") + name + "\"";
            }
            m_data.issues.push_back(ImportIssue::warning("Request \"" + parsed.name +
                                                         "\": disabled query parameters left out of the URL: " +
                                                         names));
        }

        if (const Json* headers = member(request, "header"); headers != nullptr && headers->is_string()) {
            readHeaderLines(headers->get<std::string>(), parsed.headers);
        } else if (const Json* headerList = optList(request, "header", "a request")) {
            for (const Json& entry : *headerList) {
                requireObject(entry, "A header");
                const std::string key = optText(entry, "key", "a header").value_or("");
                if (key.empty()) {
                    continue;
                }
                const Json* disabled = member(entry, "disabled");
                parsed.headers.push_back({key, optText(entry, "value", "a header").value_or(""),
                                          !(disabled != nullptr && disabled->is_boolean() && disabled->get<bool>())});
            }
        }

        // Without an auth object of its own the request inherits from its folders and the collection.
        if (const Json* auth = optObject(request, "auth", "a request")) {
            parsed.auth = readAuth(*auth);
        }

        // One body this parser cannot read costs that request its body, not the whole collection.
        try {
            if (const Json* body = optObject(request, "body", "a request")) {
                readBody(*body, parsed);
            }
        } catch (const std::exception& e) {
            parsed.body.reset();
            parsed.bodyType.reset();
            m_data.issues.push_back(ImportIssue::unreadableBody(parsed.name, e.what()));
        }

        const auto events = item.find("event");
        if (events != item.end() && !events->is_null()) {
            if (!events->is_array()) {
                wrongType("event", "an item", "a list", *events);
            }
            parsed.scripts = readEvents(*events);
        }
        parsed.sortOrder = sortOrder;
        return parsed;
    }

    // Headers given as one text: "Name: value" lines; a line starting with "//" is a disabled header.
    static void readHeaderLines(std::string_view text, std::vector<ParsedHeader>& headers) {
        while (!text.empty()) {
            const std::size_t end = std::min(text.find('\n'), text.size());
            std::string_view line = text.substr(0, end);
            text.remove_prefix(std::min(end + 1, text.size()));
            bool enabled = true;
            if (const std::string trimmedLine = trimWhitespace(line); trimmedLine.rfind("//", 0) == 0) {
                enabled = false;
                line.remove_prefix(line.find("//") + 2);
            }
            const std::size_t colon = line.find(':');
            std::string key = trimWhitespace(line.substr(0, colon));
            if (key.empty()) {
                continue;
            }
            std::string value =
                colon == std::string_view::npos ? std::string() : trimWhitespace(line.substr(colon + 1));
            headers.push_back({std::move(key), std::move(value), enabled});
        }
    }

    // Postman's path variables: a path segment ":name" takes the value the URL's "variable" list gives it (as
    // typed, so placeholders in it resolve at send time). Segments without a value are left as written.
    static std::string withPathVariables(std::string url, const Json* urlJson) {
        const Json* variables = urlJson != nullptr && urlJson->is_object() ? member(*urlJson, "variable") : nullptr;
        if (variables == nullptr || !variables->is_array()) {
            return url;
        }
        std::map<std::string, std::string> values;
        for (const Json& variable : *variables) {
            if (!variable.is_object() || isDisabled(variable)) {
                continue;
            }
            const Json* key = member(variable, "key");
            const Json* value = member(variable, "value");
            if (key != nullptr && key->is_string() && value != nullptr && !value->is_null() &&
                !textForm(*value).empty()) {
                values.emplace(key->get<std::string>(), textForm(*value));
            }
        }
        if (values.empty()) {
            return url;
        }
        const std::size_t scheme = url.find("://");
        std::size_t at = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
        std::string out = url.substr(0, at == std::string::npos ? url.size() : at);
        while (at != std::string::npos && at < url.size() && url[at] == '/') {
            std::size_t end = url.find_first_of("/?#", at + 1);
            if (end == std::string::npos) {
                end = url.size();
            }
            const std::string_view segment = std::string_view(url).substr(at + 1, end - at - 1);
            out += '/';
            const auto found = segment.size() > 1 && segment.front() == ':'
                                   ? values.find(std::string(segment.substr(1)))
                                   : values.end();
            out += found != values.end() ? found->second : std::string(segment);
            at = end;
        }
        if (at != std::string::npos && at < url.size()) {
            out += url.substr(at);
        }
        return out;
    }

    static bool isDisabled(const Json& entry) {
        const Json* disabled = entry.is_object() ? member(entry, "disabled") : nullptr;
        return disabled != nullptr && disabled->is_boolean() && disabled->get<bool>();
    }

    // The keys of the URL's disabled query rows, which the imported URL leaves out.
    static std::vector<std::string> disabledQueryNames(const Json* url) {
        std::vector<std::string> names;
        if (url == nullptr || !url->is_object()) {
            return names;
        }
        if (const Json* query = member(*url, "query"); query != nullptr && query->is_array()) {
            for (const Json& entry : *query) {
                if (isDisabled(entry)) {
                    const Json* key = member(entry, "key");
                    names.push_back(key != nullptr ? textForm(*key) : std::string());
                }
            }
        }
        return names;
    }

    // The query of a URL object as Postman's runner sends it: built from the enabled rows of its "query" list,
    // "?" included; empty without a row. A row without a value is sent as its name alone.
    static std::string queryFromList(const Json& url) {
        const Json* query = optList(url, "query", "a URL");
        if (query == nullptr) {
            return "";
        }
        std::string text;
        for (const Json& entry : *query) {
            requireObject(entry, "A query parameter");
            if (isDisabled(entry)) {
                continue; // a URL cannot hold a disabled row; disabledQueryNames warns about it
            }
            text += text.empty() ? '?' : '&';
            text += postmanQueryPart(optText(entry, "key", "a query parameter").value_or(""), true);
            if (const std::optional<std::string> value = optText(entry, "value", "a query parameter")) {
                text += "=" + postmanQueryPart(*value, false);
            }
        }
        return text;
    }

    static std::string readUrl(const Json* url) {
        if (url == nullptr) {
            return "";
        }
        if (url->is_string()) {
            return url->get<std::string>();
        }
        if (!url->is_object()) {
            return "";
        }
        if (const Json* raw = member(*url, "raw");
            raw != nullptr && raw->is_string() && !raw->get<std::string>().empty()) {
            const std::string& text = raw->get<std::string>();
            if (member(*url, "host") == nullptr && member(*url, "path") == nullptr) {
                return text; // only the text: nothing else to send
            }
            // Postman's runner sends the URL its parts give, not the text shown above them: the query is the
            // "query" list's, whatever the text says (it may be out of date), and none without a list.
            const std::size_t queryAt = text.find_first_of("?#");
            const std::size_t fragmentAt = text.find('#');
            return text.substr(0, queryAt) + queryFromList(*url) +
                   (fragmentAt == std::string::npos ? std::string() : text.substr(fragmentAt));
        }
        const Json* protocol = member(*url, "protocol");
        std::string text = (protocol != nullptr ? textForm(*protocol) : std::string("https")) + "://";
        // Host and path may each be one string instead of a list of segments; the string is then whole.
        if (const Json* host = member(*url, "host")) {
            if (host->is_array()) {
                for (std::size_t i = 0; i < host->size(); ++i) {
                    text += (i > 0 ? "." : "") + textForm((*host)[i]);
                }
            } else {
                text += textForm(*host);
            }
        }
        if (const Json* port = member(*url, "port"); port != nullptr && !port->is_null() && !textForm(*port).empty()) {
            text += ":" + textForm(*port);
        }
        if (const Json* path = member(*url, "path")) {
            if (path->is_array() && !path->empty()) {
                for (const Json& segment : *path) {
                    text += "/" + textForm(segment);
                }
            } else if (!path->is_array()) {
                const std::string whole = textForm(*path);
                if (!whole.empty()) {
                    text += (whole.front() == '/' ? "" : "/") + whole;
                }
            }
        }
        return text + queryFromList(*url);
    }

    // A parameter of the auth object: schema 2.1 lists {key, value} entries under the type's member;
    // schema 2.0 writes that member as an object whose members are the parameters.
    static std::optional<std::string> authParameter(const Json* parameters, const char* name) {
        if (parameters == nullptr) {
            return std::nullopt;
        }
        if (parameters->is_object()) {
            const Json* value = member(*parameters, name);
            if (value == nullptr) {
                return std::nullopt;
            }
            return value->is_string() ? value->get<std::string>() : textForm(*value);
        }
        if (!parameters->is_array()) {
            throw ImportTypeError("auth parameters must be a list or an object, not " +
                                  std::string(parameters->type_name()));
        }
        for (const Json& entry : *parameters) {
            requireObject(entry, "An auth parameter");
            if (optText(entry, "key", "an auth parameter") == name) {
                const Json* value = member(entry, "value");
                if (value == nullptr) {
                    return std::nullopt;
                }
                return value->is_string() ? value->get<std::string>() : textForm(*value);
            }
        }
        return std::nullopt;
    }

    // An auth object as the setting it stands for. Modes without a counterpart here import as None
    // with the warning; an object without a type inherits.
    AuthSetting readAuth(const Json& auth) {
        const std::optional<std::string> type = optText(auth, "type", "an auth object");
        if (!type || *type == "inherit") {
            return AuthSetting::inherit();
        }
        const Json* parameters = member(auth, type->c_str());
        const auto parameter = [parameters](const char* name, const char* fallback = "") {
            return authParameter(parameters, name).value_or(fallback);
        };
        if (*type == "noauth") {
            return AuthSetting::none();
        }
        if (*type == "bearer") {
            return AuthSetting::bearer(parameter("token"));
        }
        if (*type == "basic") {
            return AuthSetting::basic(parameter("username"), parameter("password"));
        }
        if (*type == "digest") {
            return AuthSetting::digest(parameter("username"), parameter("password"));
        }
        if (*type == "apikey") {
            return AuthSetting::apiKey(parameter("key"), parameter("value"),
                                       parameter("in", "header") == "query" ? ApiKeyPlacement::query
                                                                            : ApiKeyPlacement::header);
        }
        if (*type == "awsv4") {
            return AuthSetting::awsSigV4(parameter("accessKey"), parameter("secretKey"), parameter("region"),
                                         parameter("service"), parameter("sessionToken"));
        }
        if (*type == "oauth2") {
            const std::string grant = parameter("grant_type", "authorization_code");
            OAuth2Settings o;
            if (grant == "client_credentials") {
                o.grant = OAuth2Grant::clientCredentials;
            } else if (grant == "password_credentials" || grant == "password") {
                o.grant = OAuth2Grant::password;
            } else if (grant == "authorization_code" || grant == "authorization_code_with_pkce") {
                o.grant = OAuth2Grant::authorizationCode;
            } else {
                m_data.issues.push_back(AuthHeaders::unsupported("oauth2 " + grant));
                return AuthSetting::none();
            }
            o.tokenUrl = parameter("accessTokenUrl");
            o.authorizationUrl = parameter("authUrl");
            o.clientId = parameter("clientId");
            o.clientSecret = parameter("clientSecret");
            o.scope = parameter("scope");
            o.audience = parameter("audience");
            o.username = parameter("username");
            o.password = parameter("password");
            o.clientAuth =
                parameter("client_authentication", "header") == "body" ? OAuth2ClientAuth::body : OAuth2ClientAuth::basicHeader;
            o.headerPrefix = parameter("headerPrefix", "Bearer");
            return AuthSetting::oauth2Setting(std::move(o));
        }
        if (*type == "oauth1" || *type == "ntlm" || *type == "hawk" || *type == "edgegrid" || *type == "akamai" ||
            *type == "asap" || *type == "jwt") {
            m_data.issues.push_back(AuthHeaders::unsupported(*type));
        }
        return AuthSetting::none();
    }

    static std::optional<std::string> inferBodyType(const std::vector<ParsedHeader>& headers) {
        for (const ParsedHeader& header : headers) {
            std::string key = header.key;
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
            if (key != "content-type") {
                continue;
            }
            std::string value = header.value;
            std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
            for (const auto& [needle, type] :
                 {std::pair{"json", "json"}, std::pair{"xml", "xml"}, std::pair{"html", "html"},
                  std::pair{"x-www-form-urlencoded", "form-urlencoded"}, std::pair{"form-data", "multipart-form"}}) {
                if (value.find(needle) != std::string::npos) {
                    return std::string(type);
                }
            }
        }
        return std::nullopt;
    }

    static void readBody(const Json& body, ParsedRequest& parsed) {
        const std::string mode = optText(body, "mode", "a body").value_or("");
        if (mode == "raw") {
            parsed.body = optText(body, "raw", "a body");
            std::optional<std::string> language;
            if (const Json* options = member(body, "options"); options != nullptr && options->is_object()) {
                if (const Json* raw = member(*options, "raw"); raw != nullptr && raw->is_object()) {
                    language = optText(*raw, "language", "the raw body options");
                }
            }
            parsed.bodyType = language ? language : inferBodyType(parsed.headers);
            if (!parsed.bodyType) {
                parsed.bodyType = "text";
            }
        } else if (mode == "urlencoded") {
            std::string text;
            std::vector<FormField> rows;
            if (const Json* fields = optList(body, "urlencoded", "a body")) {
                bool first = true;
                for (const Json& field : *fields) {
                    requireObject(field, "A URL-encoded field");
                    rows.push_back({optText(field, "key", "a URL-encoded field").value_or(""),
                                    optText(field, "value", "a URL-encoded field").value_or(""), !isDisabled(field),
                                    FormField::Type::text, std::nullopt});
                    if (!first) {
                        text += '&';
                    }
                    first = false;
                    text += encodeQueryText(optText(field, "key", "a URL-encoded field").value_or("")) + "=" +
                            encodeQueryText(optText(field, "value", "a URL-encoded field").value_or(""));
                }
            }
            parsed.body = text;
            parsed.bodyType = "form-urlencoded";
            parsed.structuredBody = BodyContent::writeFields(rows);
        } else if (mode == "formdata") {
            std::string text;
            std::vector<FormField> rows;
            if (const Json* fields = optList(body, "formdata", "a body")) {
                bool first = true;
                for (const Json& field : *fields) {
                    requireObject(field, "A form-data field");
                    if (!first) {
                        text += '\n';
                    }
                    first = false;
                    const std::string key = optText(field, "key", "a form-data field").value_or("");
                    const bool enabled = !isDisabled(field);
                    std::optional<std::string> contentType = optText(field, "contentType", "a form-data field");
                    if (contentType && contentType->empty()) {
                        contentType.reset();
                    }
                    if (optText(field, "type", "a form-data field") == "file") {
                        // A file field names its file by a path or a list of paths, in "src" or "value".
                        const Json* source = member(field, "src");
                        const Json* value = member(field, "value");
                        const Json* paths = source != nullptr && !source->is_null() ? source : value;
                        text += key + ": [File] " + (paths != nullptr ? textForm(*paths) : "");
                        // A list of paths sends one part per file, all under the field's name.
                        if (paths != nullptr && paths->is_array()) {
                            for (const Json& path : *paths) {
                                rows.push_back({key, textForm(path), enabled, FormField::Type::file, contentType});
                            }
                        } else {
                            rows.push_back({key, paths != nullptr && !paths->is_null() ? textForm(*paths) : "",
                                            enabled, FormField::Type::file, contentType});
                        }
                    } else {
                        const std::string value = optText(field, "value", "a form-data field").value_or("");
                        text += key + ": " + value;
                        rows.push_back({key, value, enabled, FormField::Type::text, contentType});
                    }
                }
            }
            parsed.body = text;
            parsed.bodyType = "multipart-form";
            parsed.structuredBody = BodyContent::writeFields(rows);
        } else if (mode == "graphql") {
            const Json* graphql = optObject(body, "graphql", "a body");
            const Json empty = Json::object();
            const Json& source = graphql != nullptr ? *graphql : empty;
            std::string text = "{\"query\": " + Json(optText(source, "query", "a GraphQL body").value_or("")).dump();
            if (const Json* variables = member(source, "variables");
                variables != nullptr && variables->is_string() && !variables->get<std::string>().empty()) {
                const std::string raw = variables->get<std::string>();
                text += ", \"variables\": " + compactJson(raw).value_or(Json(raw).dump());
            }
            parsed.body = text + "}";
            parsed.bodyType = "graphql";
            // Variables stay as written; an export that gives them as an object keeps its JSON text. Postman's
            // runner sends a null as "variables": null, so it is kept as that text (an empty text sends none).
            std::string variables;
            if (const auto given = source.find("variables"); given != source.end()) {
                variables = given->is_null()     ? std::string("null")
                            : given->is_string() ? given->get<std::string>()
                                                 : given->dump(2);
            }
            parsed.structuredBody =
                BodyContent::writeGraphql({optText(source, "query", "a GraphQL body").value_or(""), variables});
        } else if (mode == "file") {
            const Json* file = optObject(body, "file", "a body");
            const Json* source = file != nullptr ? member(*file, "src") : nullptr;
            parsed.body = source != nullptr ? textForm(*source) : std::string();
            parsed.bodyType = "file";
            parsed.structuredBody = BodyContent::writeBinary({source != nullptr && source->is_string() ? *parsed.body : ""});
        }
    }

    static std::vector<ParsedScript> readEvents(const Json& events) {
        std::vector<ParsedScript> scripts;
        for (const Json& event : events) {
            requireObject(event, "An event");
            const Json* script = member(event, "script");
            if (script == nullptr) {
                continue;
            }
            requireObject(*script, "An event script");
            const Json* exec = member(*script, "exec");
            if (exec == nullptr || (exec->is_array() && exec->empty())) {
                continue;
            }
            // "exec" is normally a list of lines, but one string is the whole code.
            std::string code;
            if (exec->is_array()) {
                for (std::size_t i = 0; i < exec->size(); ++i) {
                    code += (i > 0 ? "\n" : "") + textForm((*exec)[i]);
                }
            } else {
                code = textForm(*exec);
            }
            // Kept as written: the script runtime speaks Postman's pm and legacy APIs itself.
            const std::optional<std::string> listen = optText(event, "listen", "an event");
            if (listen == "prerequest") {
                scripts.push_back({"pre-request", std::move(code)});
            } else if (listen == "test") {
                scripts.push_back({"test", std::move(code)});
            } else {
                scripts.push_back({listen.value_or("unknown"), code});
            }
        }
        return scripts;
    }

    void warning(std::string message) { m_data.issues.push_back(ImportIssue::warning(std::move(message))); }

    ParsedData m_data;
};

// The reader's message is "[json.exception.parse_error.N] parse error at line L, column C: DETAIL"; the place is
// computed from its byte offset instead of read from the text, and the detail is what follows the place.
ImportParseException::JsonSyntaxError jsonSyntaxError(std::string_view text, const Json::parse_error& e) {
    ImportParseException::JsonSyntaxError error;
    const std::size_t end = std::min<std::size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
    error.line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++error.line;
            lineStart = i + 1;
        }
    }
    error.column = end - lineStart + 1;
    const std::string_view message = e.what();
    const std::size_t column = message.find(", column ");
    const std::size_t colon = column == std::string_view::npos ? std::string_view::npos : message.find(": ", column);
    const std::size_t bracket = message.find("] ");
    std::string_view detail = colon != std::string_view::npos    ? message.substr(colon + 2)
                              : bracket != std::string_view::npos ? message.substr(bracket + 2)
                                                                  : message;
    // The reader quotes the input it last read, possibly cut within a character.
    error.detail = Utf8Text::sanitize(std::string(detail));
    return error;
}

} // namespace

bool PostmanParser::canParse(ImportSource source) const {
    return source == ImportSource::postmanV2 || source == ImportSource::postmanV21 ||
           source == ImportSource::postmanEnv;
}

ParsedData PostmanParser::parse(const std::string& path) const {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        throw ImportParseException("File not found", path);
    }
    Json root;
    std::string text;
    try {
        text = ImportFileReader::readText(path);
        NestingGuard::checkJson(text);
        try {
            root = Json::parse(text);
        } catch (const Json::out_of_range& e) {
            if (e.id != 406) { // 406: a number beyond the range of a double
                throw;
            }
            // Rare enough that the extra pass is paid only by the files that need it.
            quoteOverflowingNumbers(text);
            root = Json::parse(text);
        }
        if (!root.is_object()) {
            throw ImportTypeError(std::string("the top level must be a JSON object, not ") + root.type_name());
        }
    } catch (const Json::parse_error& e) {
        throw ImportParseException::invalidJson(jsonSyntaxError(text, e), path);
    } catch (const std::exception& e) {
        throw ImportParseException("Failed to parse file: " + std::string(e.what()), path);
    }

    const auto info = root.find("info");
    const auto item = root.find("item");
    if (info != root.end() && info->is_object() && item != root.end() && item->is_array()) {
        return CollectionReader().readCollection(root);
    }
    const auto name = root.find("name");
    const auto values = root.find("values");
    const auto scope = root.find("_postman_variable_scope");
    if (scope != root.end() && *scope == "globals" && values != root.end() && values->is_array()) {
        return CollectionReader().readGlobals(root);
    }
    if (name != root.end() && name->is_string() && values != root.end() && values->is_array() &&
        (item == root.end() || item->is_null())) {
        return CollectionReader().readEnvironment(root);
    }
    throw ImportParseException("Unrecognized Postman file format. Expected a collection (with \"info\" and "
                               "\"item\") or environment (with \"name\" and \"values\").",
                               path);
}

} // namespace vantiro
