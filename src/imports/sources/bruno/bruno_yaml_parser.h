#pragma once

#include "imports/core/parsed_data.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantiro {

/// The "info" of a Bruno YAML collection or folder file, and the scripts it runs around every request inside.
struct BrunoCollectionConfig {
    std::optional<std::string> name;
    std::optional<std::string> type;
    std::vector<ParsedScript> scripts = {};
    // A folder file's place among the folders beside it; none when it gives none or an unreadable one.
    std::optional<int> sequence = std::nullopt;
};

/// Reads the YAML files of a Bruno collection: requests, environments, and collection or folder files.
/// Invalid YAML throws the YAML reader's error; a top level that is not a mapping or a member of another
/// kind than expected throws ImportTypeError; nesting deeper than the guard allows throws
/// std::runtime_error before the YAML reader sees the text, and so does a text larger than
/// kMaxContentBytes or one holding a NUL character.
class BrunoYamlParser final {
public:
    // The YAML reader holds a couple of hundred times a document's size while it reads it, so YAML files
    // get a limit of their own far below the general import limit; real request and folder files are a
    // few kilobytes.
    static constexpr std::size_t kMaxContentBytes = 2 * 1024 * 1024;

    /// A file without an "http" section throws UnsupportedRequestError. Bearer, basic and header API-key
    /// authentication become headers; every other type adds a warning to `issues` when given.
    static ParsedRequest parseRequest(const std::string& content, std::vector<ImportIssue>* issues = nullptr);
    static ParsedEnvironment parseEnvironment(const std::string& content,
                                              const std::optional<std::string>& fallbackName);
    static BrunoCollectionConfig parseCollectionConfig(const std::string& content);
};

} // namespace vantiro
