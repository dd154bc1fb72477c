/*
 * Turns the text of Bruno .bru files into ParsedRequest and ParsedEnvironment records in two
 * stages. First, parse walks the lines once: the opener and name of a block header choose a
 * reader, and the readers share one line index that they leave just past the block they consumed.
 * Then parseRequest and parseEnvironment look blocks up by name in the resulting BruBlockMap and
 * check their kind, raising ImportTypeError where a wrong kind cannot be worked around. The
 * helpers pass pointers into that map instead of copies, so the map has to outlive them.
 */
#include "imports/sources/bruno/bru_file_parser.h"

#include "imports/sources/bruno/bruno_auth.h"
#include "imports/core/import_type_error.h"
#include "imports/sources/bruno/bruno_form_fields.h"
#include "imports/sources/bruno/unsupported_request_error.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <string_view>

namespace vantiro {

namespace {

// "assert" is read as text and split into lines later: its lines may repeat an expression (`res.status: gte 200` and
// `res.status: lt 300`), which a dictionary would merge.
constexpr std::array<std::string_view, 14> kTextBlocks = {
    "body",          "body:json",          "body:text",           "body:xml",
    "body:form-urlencoded", "body:multipart-form", "body:graphql", "script:pre-request",
    "script:post-response", "tests", "body:multipart", "body:file", "body:graphql:vars", "assert"};

// Body blocks by priority. "body:json" is what every real request file writes for a JSON body; it is
// read like "body", right after it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kBodyBlocks = {{
    {"body", "json"},
    {"body:json", "json"},
    {"body:text", "text"},
    {"body:xml", "xml"},
    {"body:form-urlencoded", "form-urlencoded"},
    {"body:multipart-form", "multipart-form"},
    {"body:multipart", "multipart-form"}, // the older name of the block
    {"body:graphql", "graphql"},
    {"body:file", "file"},
}};

// The block's text without the two spaces Bruno indents every line of a block by.
std::string dedented(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (true) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // At most two spaces go, so deeper indentation, which belongs to the content, survives:
        // four spaces before a word become two. Tabs are left alone.
        for (int i = 0; i < 2 && !line.empty() && line.front() == ' '; ++i) {
            line.remove_prefix(1);
        }
        out.append(line);
        // The last line returns before a newline is added, so text without a final newline does
        // not gain one.
        if (end == std::string_view::npos) {
            return out;
        }
        out.push_back('\n');
        text.remove_prefix(end + 1);
    }
}

// The stored form of a structured body block, or nullopt for the text kinds.
std::optional<std::string> structuredBody(std::string_view bodyType, const std::string& block,
                                          const std::string* graphqlVariables) {
    if (bodyType == "form-urlencoded" || bodyType == "multipart-form") {
        return BodyContent::writeFields(BrunoFormFields::fromBlock(block));
    }
    if (bodyType == "graphql") {
        return BodyContent::writeGraphql(
            {dedented(block), graphqlVariables != nullptr ? dedented(*graphqlVariables) : std::string()});
    }
    if (bodyType == "file") {
        // Rows like a multipart block's; the first enabled file is the body.
        for (const FormField& row : BrunoFormFields::fromBlock(block)) {
            if (row.enabled && row.type == FormField::Type::file) {
                return BodyContent::writeBinary({row.value});
            }
        }
        // With no enabled file row the result is still a file body, with an empty value, so the
        // request does not fall through to the nullopt of the text kinds.
        return BodyContent::writeBinary({""});
    }
    return std::nullopt;
}

// parseRequest tries these in this order, so a file holding both a "get" and a "post" block is
// read as GET, whichever stands first in the text.
constexpr std::array<std::string_view, 9> kMethodBlocks = {"get",     "post", "put",   "patch",  "delete",
                                                           "options", "head", "trace", "connect"};

// A fixed set, independent of the locale. The carriage return has to be in it: splitLines cuts at
// the newline only, so in a CRLF file it is trimming that removes the "\r" left at the end of a
// line.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The result is a view into the caller's characters, so it must not outlive them.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view trimRight(std::string_view text) {
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The cast matters: std::isalnum is undefined for a negative value, which a byte of UTF-8 text can
// be where char is signed.
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == ':' || c == '-';
}

// A block header is a name of word characters, ":" and "-", optional blanks, then "{" or "[" ending the
// trimmed line.
bool matchHeader(std::string_view trimmedLine, std::string& name, char& opener) {
    if (trimmedLine.size() < 2) {
        return false;
    }
    const char last = trimmedLine.back();
    if (last != '{' && last != '[') {
        return false;
    }
    // For "auth:basic {" the head is "auth:basic". The check on each character keeps a stray JSON
    // line such as "a": { from passing as a header, because quotes are not name characters. The
    // outputs are written only on a match.
    const std::string_view head = trimRight(trimmedLine.substr(0, trimmedLine.size() - 1));
    if (head.empty() || !std::all_of(head.begin(), head.end(), isNameChar)) {
        return false;
    }
    name.assign(head);
    opener = last;
    return true;
}

bool isTextBlock(std::string_view name) {
    return std::find(kTextBlocks.begin(), kTextBlocks.end(), name) != kTextBlocks.end();
}

// Returns at least one line, an empty one for empty content, and a final newline yields an empty
// last line. The views point into `content`, which must stay alive while the lines are used.
std::vector<std::string_view> splitLines(std::string_view content) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = content.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(content.substr(start));
            return lines;
        }
        lines.push_back(content.substr(start, end - start));
        start = end + 1;
    }
}

// Joins everything up to the first "]" and then splits at commas, so items may share a line or
// have one each. Text after the "]" on its line is dropped, and without a "]" the list runs to the
// end of the file.
std::vector<std::string> readList(const std::vector<std::string_view>& lines, std::size_t& i) {
    std::string collected;
    bool first = true;
    for (; i < lines.size(); ++i) {
        const std::size_t close = lines[i].find(']');
        if (close != std::string_view::npos) {
            collected.append(lines[i].substr(0, close));
            ++i;
            break;
        }
        if (!first) {
            collected += '\n';
        }
        collected.append(lines[i]);
        first = false;
    }
    std::vector<std::string> items;
    const std::string_view all = trim(collected);
    if (all.empty()) {
        return items;
    }
    std::size_t start = 0;
    // The bound includes all.size() because a trailing comma leaves `start` there. For "a, b," the
    // pieces are "a", "b" and an empty one, which is dropped; the next start lies past the end and
    // stops the loop.
    while (start <= all.size()) {
        std::size_t comma = all.find(',', start);
        if (comma == std::string_view::npos) {
            comma = all.size();
        }
        std::string piece(trim(all.substr(start, comma - start)));
        if (const std::size_t tilde = piece.find('~'); tilde != std::string::npos) {
            piece.erase(tilde, 1);
        }
        if (!piece.empty()) {
            items.push_back(std::move(piece));
        }
        start = comma + 1;
    }
    return items;
}

// Looks ahead with `end` first and leaves `i` alone, so that if the block turns out not to be
// indented, the brace count can still begin at the block's first line.
std::string readText(const std::vector<std::string_view>& lines, std::size_t& i) {
    // The block format indents block content, so the block ends at the first line with "}" in its first
    // column, whatever braces the content holds (a JSON string "x}" must not end a body).
    std::size_t end = i;
    bool indented = true;
    for (; end < lines.size(); ++end) {
        const std::string_view line = lines[end];
        if (!line.empty() && line.front() == '}') {
            break;
        }
        // Blank lines say nothing about indentation. Any other line that starts in the first
        // column, seen before a "}" there, means the first "}" in that column cannot be relied on
        // as the end of the block.
        if (!trim(line).empty() && line.front() != ' ' && line.front() != '\t') {
            indented = false;
            break;
        }
    }
    if (indented) {
        std::string collected;
        for (; i < end; ++i) {
            collected.append(lines[i]);
            collected += '\n';
        }
        // Steps over the closing line. A block that is never closed takes the rest of the file,
        // and `i` stops at the line count.
        i = end < lines.size() ? end + 1 : end;
        // Only trailing whitespace is cut. The indentation at the front of the lines stays in the
        // text, and `dedented` removes it where a caller needs that.
        collected.resize(trimRight(collected).size());
        return collected;
    }
    // A file written without indentation: braces are counted, not parsed, and the block ends on the
    // line that balances its opening brace.
    long depth = 1;
    std::string collected;
    for (; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // The count starts at 1 for the header's own brace. A JSON body of the lines "{", "a": 1,
        // "}" followed by the block's "}" gives 2, 2, 1, 0, so the body keeps its own closing
        // brace and the line that reaches 0 is left out.
        depth += static_cast<long>(std::count(line.begin(), line.end(), '{'));
        depth -= static_cast<long>(std::count(line.begin(), line.end(), '}'));
        if (depth <= 0) {
            ++i;
            break;
        }
        collected.append(line);
        collected += '\n';
    }
    collected.resize(trimRight(collected).size());
    return collected;
}

// Reads the "vars:secret {" spelling, one name per line, up to a line holding only "}". It gives
// the same list kind as readList, so parseEnvironment need not know which spelling the file used.
std::vector<std::string> readSecretNames(const std::vector<std::string_view>& lines, std::size_t& i) {
    std::vector<std::string> names;
    for (; i < lines.size(); ++i) {
        const std::string_view line = trim(lines[i]);
        if (line == "}") {
            ++i;
            break;
        }
        if (!line.empty()) {
            names.emplace_back(line);
        }
    }
    return names;
}

BruDictionary readDictionary(const std::vector<std::string_view>& lines, std::size_t& i) {
    BruDictionary dictionary;
    for (; i < lines.size(); ++i) {
        const std::string_view line = trim(lines[i]);
        if (line == "}") {
            ++i;
            break;
        }
        if (line.empty()) {
            continue;
        }
        std::size_t colon = line.find(": ");
        if (colon == std::string_view::npos) {
            colon = line.find(':');
        }
        if (colon == std::string_view::npos || colon == 0) {
            continue;
        }
        std::string key(trim(line.substr(0, colon)));
        std::string value(trim(line.substr(colon + 1)));
        // The mark is stripped before the entry is stored, so lookups use the plain key: "~Accept:
        // x" is found as "Accept" and also listed in disabledKeys.
        if (!key.empty() && key.front() == '~') {
            key.erase(0, 1);
            dictionary.disabledKeys.insert(key);
        }
        dictionary.set(key, std::move(value));
    }
    return dictionary;
}

// Wording for the ImportTypeError messages. The last return covers the list, the one remaining
// alternative of BruBlockValue; a new alternative would need its own case here.
const char* kindName(const BruBlockValue& value) {
    if (std::holds_alternative<BruDictionary>(value)) {
        return "a dictionary";
    }
    if (std::holds_alternative<std::string>(value)) {
        return "a text";
    }
    return "a list";
}

// An absent block gives null, while a block of another kind throws. The pointer leads into
// `blocks` and is valid only as long as that map is unchanged.
const std::string* textBlock(const BruBlockMap& blocks, std::string_view name) {
    const BruBlockValue* value = blocks.find(std::string(name));
    if (value == nullptr) {
        return nullptr;
    }
    if (const auto* text = std::get_if<std::string>(value)) {
        return text;
    }
    throw ImportTypeError("block \"" + std::string(name) + "\" must be a text block, not " + kindName(*value));
}

// Decimal with an optional sign, or hexadecimal after "0x"; anything else (or out of range) is no number.
// The digits are read as an unsigned magnitude: a signed reader would accept a second sign ("--5",
// "0x-10"), and negating the magnitude of the smallest long long is undefined.
std::optional<int> parseInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // At least one character must follow the prefix. A lone "0x" stays decimal and is refused
    // below, because reading stops at the "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    unsigned long long magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // The whole text has to be consumed, so "12a" and "1.5" are refused instead of being read as
    // 12 and 1.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    // The negative range reaches one further than the positive one: "-2147483648" is accepted with
    // a 32-bit int, "2147483648" is not.
    const unsigned long long limit =
        negative ? static_cast<unsigned long long>(INT_MAX) + 1 : static_cast<unsigned long long>(INT_MAX);
    if (magnitude > limit) {
        return std::nullopt;
    }
    const long long value = static_cast<long long>(magnitude);
    return static_cast<int>(negative ? -value : value);
}

// Treats a missing block and a missing key alike. The value is copied, so the result does not
// depend on the block's lifetime.
std::optional<std::string> entry(const BruDictionary* block, const std::string& key) {
    const std::string* value = block != nullptr ? block->find(key) : nullptr;
    return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
}

// The setting of `mode` with the members of its "auth:<mode>" block.
AuthSetting authOfMode(const BruBlockMap& blocks, const std::string& mode, std::vector<ImportIssue>& issues) {
    // These modes have no block of their own to look up. For the others a missing block is also
    // null, and `entry` then answers every lookup with nullopt; a block of the wrong kind throws.
    const BruDictionary* block =
        mode.empty() || mode == "none" || mode == "inherit" ? nullptr : BruFileParser::dictionaryBlock(blocks, "auth:" + mode);
    return brunoAuthSetting(
        mode, [block](std::string_view name) { return entry(block, std::string(name)); }, issues);
}

// The mode is the "auth" entry of the method block, or, in files that have none, the first "auth:"
// block; a request naming no mode at all inherits.
std::optional<AuthSetting> readAuth(const BruBlockMap& blocks, const BruDictionary* methodBlock,
                                    std::vector<ImportIssue>& issues) {
    // An entry that is present but empty still counts as a mode, so the search through the blocks
    // below runs only when the method block has no "auth" entry at all.
    std::optional<std::string> mode = entry(methodBlock, "auth");
    if (!mode) {
        for (const auto& [name, value] : blocks.blocks) {
            // rfind with position 0 tests for a prefix without searching further. The prefix is
            // five characters long, so "auth:basic" gives the mode "basic".
            if (name.rfind("auth:", 0) == 0) {
                mode = name.substr(5);
                break;
            }
        }
    }
    if (!mode) {
        return std::nullopt;
    }
    return authOfMode(blocks, *mode, issues);
}

} // namespace

// The index holds positions, not pointers, so it stays right when `entries` grows or the
// dictionary is copied. The returned pointer does not: adding an entry can invalidate it.
const std::string* BruDictionary::find(const std::string& key) const {
    const auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : &entries[it->second].second;
}

// The position is taken before the entry is appended, so it is the place the new entry gets. A
// repeated key keeps its first place and takes the later value: a=1, b=2, a=3 ends as a=3, b=2.
// Writing to `entries` directly would leave the index out of step.
void BruDictionary::set(const std::string& key, std::string value) {
    const auto [it, inserted] = m_index.emplace(key, entries.size());
    if (inserted) {
        entries.emplace_back(key, std::move(value));
    } else {
        entries[it->second].second = std::move(value);
    }
}

const BruBlockValue* BruBlockMap::find(const std::string& name) const {
    const auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : &blocks[it->second].second;
}

// Works like BruDictionary::set: a repeated block keeps its first place, which matters to readAuth
// when it picks the first "auth:" block.
void BruBlockMap::set(const std::string& name, BruBlockValue value) {
    const auto [it, inserted] = m_index.emplace(name, blocks.size());
    if (inserted) {
        blocks.emplace_back(name, std::move(value));
    } else {
        blocks[it->second].second = std::move(value);
    }
}

BruBlockMap BruFileParser::parse(const std::string& content) {
    const std::vector<std::string_view> lines = splitLines(content);
    BruBlockMap blocks;
    std::string name;
    char opener = 0;
    std::size_t i = 0;
    while (i < lines.size()) {
        // The line is trimmed first, so an indented header is recognised too. Lines inside a block
        // do not get here, because its reader has already moved `i` past them.
        if (!matchHeader(trim(lines[i]), name, opener)) {
            ++i; // anything outside a block is ignored
            continue;
        }
        ++i;
        // The opener is tested before the name, so "body [" becomes a list even though "body" is a
        // text block. The mismatch surfaces later, when textBlock is asked for it.
        if (opener == '[') {
            blocks.set(name, readList(lines, i));
        } else if (isTextBlock(name)) {
            blocks.set(name, readText(lines, i));
        } else if (name == "vars:secret") {
            blocks.set(name, readSecretNames(lines, i));
        } else {
            blocks.set(name, readDictionary(lines, i));
        }
    }
    return blocks;
}

const BruDictionary* BruFileParser::dictionaryBlock(const BruBlockMap& blocks, const std::string& name) {
    const BruBlockValue* value = blocks.find(name);
    if (value == nullptr) {
        return nullptr;
    }
    if (const auto* dictionary = std::get_if<BruDictionary>(value)) {
        return dictionary;
    }
    throw ImportTypeError("block \"" + name + "\" must be a dictionary, not " + kindName(*value));
}

// Unlike dictionaryBlock this does not throw: an "auth" block of another kind counts as setting no
// mode.
std::optional<std::string> BruFileParser::authMode(const BruBlockMap& blocks) {
    const BruBlockValue* auth = blocks.find("auth");
    const auto* dictionary = auth != nullptr ? std::get_if<BruDictionary>(auth) : nullptr;
    return entry(dictionary, "mode");
}

std::optional<AuthSetting> BruFileParser::scopeAuth(const BruBlockMap& blocks, std::vector<ImportIssue>& issues) {
    const std::optional<std::string> mode = authMode(blocks);
    if (!mode) {
        return std::nullopt;
    }
    return authOfMode(blocks, *mode, issues);
}

ParsedRequest BruFileParser::parseRequest(const std::string& content, std::vector<ImportIssue>* issues) {
    const BruBlockMap blocks = parse(content);
    ParsedRequest request;

    const BruDictionary* meta = dictionaryBlock(blocks, "meta");
    const std::string* name = meta != nullptr ? meta->find("name") : nullptr;
    // The default applies only when the entry is missing; an empty "name:" line gives an empty
    // name.
    request.name = name != nullptr ? *name : "Untitled";
    const std::string* seq = meta != nullptr ? meta->find("seq") : nullptr;
    // A missing, malformed or out-of-range "seq" sorts as 0 and does not fail the request.
    request.sortOrder = seq != nullptr ? parseInteger(*seq).value_or(0) : 0;

    request.method = "GET";
    const BruDictionary* methodBlock = nullptr;
    for (const std::string_view method : kMethodBlocks) {
        // The first method block found supplies both the verb and the URL, and is kept because its
        // "auth" entry names the mode. With no method block the request stays a GET with an empty
        // URL.
        if (const BruDictionary* block = dictionaryBlock(blocks, std::string(method))) {
            request.method = std::string(method);
            std::transform(request.method.begin(), request.method.end(), request.method.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            const std::string* url = block->find("url");
            request.url = url != nullptr ? *url : std::string();
            methodBlock = block;
            break;
        }
    }
    // A file that declares another kind of request (a WebSocket one has a "ws" block and no method
    // block) has nothing this product can send.
    const std::string* type = meta != nullptr ? meta->find("type") : nullptr;
    // The type is consulted only when there is no method block, so a file that has one is read as
    // HTTP whatever its "meta" says.
    if (methodBlock == nullptr && type != nullptr && *type != "http" && *type != "graphql") {
        throw UnsupportedRequestError(request.name, *type);
    }

    if (const BruDictionary* headers = dictionaryBlock(blocks, "headers")) {
        for (const auto& [key, value] : headers->entries) {
            // Disabled headers are carried along with their flag cleared, not dropped.
            request.headers.push_back({key, value, !headers->isDisabled(key)});
        }
    }

    // Stands in when the caller passes no list, since the helpers need one to write to. Its
    // contents are dropped on return.
    std::vector<ImportIssue> authIssues;
    request.auth = readAuth(blocks, methodBlock, issues != nullptr ? *issues : authIssues);

    // A body block of the wrong kind costs the request its body, not the whole file.
    try {
        for (const auto& [blockName, bodyType] : kBodyBlocks) {
            // The first block present in the order of kBodyBlocks wins and the others are ignored,
            // so "body" comes before "body:json" if a file has both.
            if (const std::string* body = textBlock(blocks, blockName)) {
                request.body = *body;
                request.bodyType = std::string(bodyType);
                request.structuredBody =
                    structuredBody(bodyType, *body, bodyType == "graphql" ? textBlock(blocks, "body:graphql:vars") : nullptr);
                break;
            }
        }
    } catch (const ImportTypeError& e) {
        (issues != nullptr ? *issues : authIssues).push_back(ImportIssue::unreadableBody(request.name, e.what()));
    }

    // This stands outside the try above, so a script block of the wrong kind fails the whole
    // request, unlike a body block.
    request.scripts = scripts(blocks);
    if (const BruBlockValue* block = blocks.find("assert")) {
        // A list in place of the text is passed over without an error, and the request then has no
        // assertions.
        if (const auto* text = std::get_if<std::string>(block)) {
            request.assertions = assertions(*text, request.name, issues != nullptr ? *issues : authIssues);
        }
    }
    return request;
}

std::vector<Assertion> BruFileParser::assertions(const std::string& block, const std::string& requestName,
                                                 std::vector<ImportIssue>& issues) {
    std::vector<Assertion> found;
    for (const std::string_view rawLine : splitLines(block)) {
        std::string_view line = trim(rawLine);
        if (line.empty()) {
            continue;
        }
        bool enabled = true;
        // The mark has to go before the colon is searched for, or it would become part of the
        // expression: "~res.status: eq 200" gives the expression "res.status", disabled.
        if (line.front() == '~') {
            enabled = false;
            line.remove_prefix(1);
        }
        // The expression ends at the first colon, as Bruno reads it; the value may hold more ("eq a: b").
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            // Kept as written, so nothing is lost: it fails when it runs, with the script engine's reason, until
            // the user fixes it.
            found.push_back(Assertion{std::string(line), "", "", enabled});
            issues.push_back(ImportIssue::warning("Request \"" + requestName + "\": the assert line \"" +
                                                  std::string(line) +
                                                  "\" has no \":\" between its expression and its operator; it is "
                                                  "kept as its expression and fails until it is fixed"));
            continue;
        }
        found.push_back(Assertion::fromRightSide(std::string(trim(line.substr(0, colon))), line.substr(colon + 1),
                                                 enabled));
    }
    return found;
}

std::vector<ParsedScript> BruFileParser::scripts(const BruBlockMap& blocks) {
    // The order of this table is the order of the result, not the order of the blocks in the file.
    // The second column is the type stored in ParsedScript.
    const std::pair<std::string_view, std::string_view> scriptBlocks[] = {
        {"script:pre-request", "pre-request"}, {"script:post-response", "post-response"}, {"tests", "test"}};
    std::vector<ParsedScript> found;
    for (const auto& [blockName, type] : scriptBlocks) {
        // A block that is present but empty still yields a script, with empty code; only an absent
        // block is skipped.
        if (const std::string* code = textBlock(blocks, blockName)) {
            found.push_back({std::string(type), *code});
        }
    }
    return found;
}

ParsedEnvironment BruFileParser::parseEnvironment(const std::string& content,
                                                  const std::optional<std::string>& fallbackName) {
    const BruBlockMap blocks = parse(content);
    ParsedEnvironment environment;

    const BruDictionary* meta = dictionaryBlock(blocks, "meta");
    const std::string* name = meta != nullptr ? meta->find("name") : nullptr;
    environment.name = name != nullptr ? *name : fallbackName.value_or("Imported Environment");

    if (const BruDictionary* vars = dictionaryBlock(blocks, "vars")) {
        for (const auto& [key, value] : vars->entries) {
            environment.variables.push_back({key, value, false, true});
        }
    }
    if (const BruBlockValue* secretBlock = blocks.find("vars:secret")) {
        // Both spellings, "vars:secret [" and "vars:secret {", arrive as a list, so another kind
        // is an error and not a variant to support.
        const auto* secretNames = std::get_if<std::vector<std::string>>(secretBlock);
        if (secretNames == nullptr) {
            throw ImportTypeError("block \"vars:secret\" must be a list, not " +
                                  std::string(kindName(*secretBlock)));
        }
        const std::unordered_set<std::string> secrets(secretNames->begin(), secretNames->end());
        std::unordered_set<std::string> listed;
        for (ParsedVariable& variable : environment.variables) {
            // Collects the names already present, so that the loop below adds only secrets that
            // "vars" does not hold.
            listed.insert(variable.key);
            if (secrets.count(variable.key) > 0) {
                variable.isSecret = true;
            }
        }
        // The files keep secret values out of the collection, so a secret is often only named here; it
        // arrives empty, marked secret, for the user to fill in.
        for (const std::string& secret : *secretNames) {
            // The insert succeeds once per name, which also removes repeats within the list. With
            // "host" in "vars" and the secrets token, host, token, "host" is marked secret above
            // and "token" is added a single time.
            if (listed.insert(secret).second) {
                environment.variables.push_back({secret, "", true, true});
            }
        }
    }
    return environment;
}

} // namespace vantiro
