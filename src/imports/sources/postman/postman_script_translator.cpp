#include "imports/sources/postman/postman_script_translator.h"

#include <re2/re2.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace vantiro {

namespace {

struct TranslationPattern {
    std::unique_ptr<RE2> pattern;
    std::string replacement; // RE2 rewrite syntax: \1 is the first group
};

RE2::Options patternOptions() {
    RE2::Options options;
    options.set_log_errors(false);
    return options; // case-sensitive, "." does not match a line break, ^ and $ anchor the whole text
}

// The order matters: the argument-less json() call must be taken before the one-argument rewrite sees
// it, and variable calls inside a header-add call must already be rewritten when that call is.
const std::vector<TranslationPattern>& patternTable() {
    static const std::vector<TranslationPattern> table = [] {
        const std::pair<const char*, const char*> rows[] = {
            {R"(pm\.test\s*\(([^,]+),\s*function\s*\([^)]*\)\s*\{)", R"(test(\1, function() {)"},
            {R"(pm\.test\s*\(([^,]+),\s*\([^)]*\)\s*=>\s*\{)", R"(test(\1, () => {)"},
            {R"(pm\.response\.to\.have\.status\((\d+)\))", R"(expect(res.status).to.equal(\1))"},
            {R"(pm\.response\.code)", "res.status"},
            {R"(pm\.response\.json\(\))", "JSON.parse(res.body)"},
            {R"(pm\.response\.text\(\))", "res.body"},
            {R"(pm\.environment\.set\s*\()", "bru.setVar("},
            {R"(pm\.environment\.get\s*\()", "bru.getVar("},
            {R"(pm\.globals\.set\s*\()", "bru.setVar("},
            {R"(pm\.globals\.get\s*\()", "bru.getVar("},
            {R"(pm\.collectionVariables\.set\s*\()", "bru.setVar("},
            {R"(pm\.collectionVariables\.get\s*\()", "bru.getVar("},
            {R"(pm\.variables\.set\s*\()", "bru.setVar("},
            {R"(pm\.variables\.get\s*\()", "bru.getVar("},
            {R"(pm\.expect\s*\()", "expect("},
            {R"(pm\.response\.headers)", "res.headers"},
        };
        std::vector<TranslationPattern> built;
        for (const auto& [pattern, replacement] : rows) {
            built.push_back({std::make_unique<RE2>(pattern, patternOptions()), replacement});
        }
        return built;
    }();
    return table;
}

std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Length of a header-add closing ("});" or "}," + white space + ");") starting at pos, 0 when none.
std::size_t closingLengthAt(const std::string& text, std::size_t pos) {
    if (text.compare(pos, 3, "});") == 0) {
        return 3;
    }
    if (text.compare(pos, 2, "},") != 0) {
        return 0;
    }
    std::size_t end = pos + 2;
    while (end < text.size() && std::isspace(static_cast<unsigned char>(text[end])) != 0) {
        ++end;
    }
    return text.compare(end, 2, ");") == 0 ? end + 2 - pos : 0;
}

} // namespace

std::string PostmanScriptTranslator::translate(const std::string& code) {
    std::string result = code;
    for (const TranslationPattern& row : patternTable()) {
        RE2::GlobalReplace(&result, *row.pattern, row.replacement);
    }
    result = translateResponseJson(result);
    return translateHeadersAdd(result);
}

std::string PostmanScriptTranslator::translateResponseJson(const std::string& code) {
    static const RE2 pattern(R"(pm\.response\.json\s*\(([^)]+)\))", patternOptions());
    const re2::StringPiece input(code);
    re2::StringPiece groups[2];
    std::string out;
    std::size_t pos = 0;
    while (pos < input.size() && pattern.Match(input, pos, input.size(), RE2::UNANCHORED, groups, 2)) {
        const auto start = static_cast<std::size_t>(groups[0].data() - input.data());
        out.append(code, pos, start - pos);
        out += "JSON.parse(res.body, ";
        out += trimmed(std::string_view(groups[1].data(), groups[1].size()));
        out += ")";
        pos = start + groups[0].size();
    }
    out.append(code, pos, std::string::npos);
    return out;
}

std::string PostmanScriptTranslator::translateHeadersAdd(const std::string& code) {
    static const RE2 literalPattern(
        R"re(pm\.request\.headers\.add\(\s*\{[^}]*key:\s*['"]([^'"]+)['"][^}]*value:\s*['"]([^'"]+)['"][^}]*\}\s*\))re",
        patternOptions());
    std::string text = code;
    RE2::GlobalReplace(&text, literalPattern, R"(req.setHeader('\1', '\2'))");

    static constexpr std::string_view kOpening = "pm.request.headers.add({";
    static constexpr std::string_view kRewritten = "req.setHeader(";
    if (text.find(kOpening) == std::string::npos) {
        return text;
    }
    // First the openings, remembering where each rewritten one ends.
    std::string opened;
    std::vector<std::size_t> openingEnds;
    std::size_t from = 0;
    for (std::size_t at = text.find(kOpening); at != std::string::npos; at = text.find(kOpening, from)) {
        opened.append(text, from, at - from);
        opened += kRewritten;
        openingEnds.push_back(opened.size());
        from = at + kOpening.size();
    }
    opened.append(text, from, std::string::npos);

    // Then, for each opening, the first closing after it. Openings are in increasing order, so a closing
    // found for one opening also serves every later opening that lies before it: one forward scan.
    std::vector<std::pair<std::size_t, std::size_t>> closings; // start, length
    std::size_t scan = 0;
    for (const std::size_t openingEnd : openingEnds) {
        if (!closings.empty() && closings.back().first >= openingEnd) {
            continue;
        }
        scan = std::max(scan, openingEnd);
        std::optional<std::pair<std::size_t, std::size_t>> found;
        for (std::size_t at = opened.find('}', scan); at != std::string::npos; at = opened.find('}', at + 1)) {
            if (const std::size_t length = closingLengthAt(opened, at); length > 0) {
                found = std::make_pair(at, length);
                break;
            }
        }
        if (!found) {
            break; // no closing after this opening, hence none after any later one
        }
        closings.push_back(*found);
        scan = found->first + found->second;
    }

    std::string out;
    out.reserve(opened.size());
    std::size_t copied = 0;
    for (const auto& [start, length] : closings) {
        out.append(opened, copied, start - copied);
        out += ");";
        copied = start + length;
    }
    out.append(opened, copied, std::string::npos);
    return out;
}

} // namespace vantiro
