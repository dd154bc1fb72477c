#pragma once

#include "imports/core/parsed_data.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace vantiro {

/// The entries of one "name {" block of a .bru file, in order of first appearance. A key written with a
/// leading "~" is recorded without it and marked disabled.
struct BruDictionary {
    std::vector<std::pair<std::string, std::string>> entries;
    std::unordered_set<std::string> disabledKeys;

    const std::string* find(const std::string& key) const;
    bool isDisabled(const std::string& key) const { return disabledKeys.count(key) > 0; }
    void set(const std::string& key, std::string value);

private:
    std::unordered_map<std::string, std::size_t> m_index;
};

/// A block is a dictionary, a raw text (body and script blocks) or a list ("name [" blocks, vars:secret).
using BruBlockValue = std::variant<BruDictionary, std::string, std::vector<std::string>>;

/// The blocks of a .bru file, in order of first appearance; a later block of a name replaces the earlier.
struct BruBlockMap {
    std::vector<std::pair<std::string, BruBlockValue>> blocks;

    const BruBlockValue* find(const std::string& name) const;
    void set(const std::string& name, BruBlockValue value);

private:
    std::unordered_map<std::string, std::size_t> m_index;
};

/// Reads the block format of Bruno request, environment, folder and collection files. Stateless.
class BruFileParser final {
public:
    /// Splits a file into blocks. Never fails: what it does not recognise is skipped.
    static BruBlockMap parse(const std::string& content);

    /// Throws ImportTypeError when a block it reads has another kind than expected (a "meta" list), and
    /// UnsupportedRequestError for a request of another kind than HTTP. The authentication becomes the
    /// request's setting; a mode without a counterpart adds a warning to `issues` when given.
    static ParsedRequest parseRequest(const std::string& content, std::vector<ImportIssue>* issues = nullptr);

    /// The "mode" entry of the "auth" block of a folder or collection file; none without one.
    static std::optional<std::string> authMode(const BruBlockMap& blocks);

    /// The authentication a folder or collection file sets (its "auth" block's mode and that mode's
    /// block); none when the file sets no mode.
    static std::optional<AuthSetting> scopeAuth(const BruBlockMap& blocks, std::vector<ImportIssue>& issues);

    /// The script blocks of a request, folder or collection file (pre-request, post-response, tests), in running
    /// order; ImportTypeError when one of them is not a text block.
    static std::vector<ParsedScript> scripts(const BruBlockMap& blocks);

    /// The lines of an "assert" block: `expression: operator value`, a leading "~" marking a disabled line. A line
    /// without a colon is kept whole as the expression, with a warning naming the request added to `issues`.
    static std::vector<Assertion> assertions(const std::string& block, const std::string& requestName,
                                             std::vector<ImportIssue>& issues);

    /// Throws ImportTypeError when "meta" or "vars" is not a dictionary.
    static ParsedEnvironment parseEnvironment(const std::string& content,
                                              const std::optional<std::string>& fallbackName);

    /// The dictionary block of that name, none when absent; ImportTypeError when it is of another kind.
    static const BruDictionary* dictionaryBlock(const BruBlockMap& blocks, const std::string& name);
};

} // namespace vantiro
