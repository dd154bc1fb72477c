#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

// One row of a URL-encoded or multipart form. A file row's value is the file's path.
struct FormField {
    enum class Type { text, file };

    std::string key;
    std::string value;
    bool enabled = true;
    Type type = Type::text;
    // Sent as the part's content type; only multipart file and text rows use it.
    std::optional<std::string> contentType;

    bool operator==(const FormField&) const = default;
};

// A GraphQL body. The variables stay the text the user typed, so half-written JSON survives a save;
// they are parsed only when the request is sent.
struct GraphqlBody {
    std::string query;
    std::string variables;

    bool operator==(const GraphqlBody&) const = default;
};

// A body streamed from a file at send time.
struct BinaryBody {
    std::string path;

    bool operator==(const BinaryBody&) const = default;
};

// The stored text of the structured body kinds, written and read only here:
//   forms:   [{"key": "", "value": "", "enabled": true, "type": "text"|"file", "contentType": ""?}, ...]
//   GraphQL: {"query": "", "variables": ""}
//   binary:  {"path": ""}
// Readers throw std::invalid_argument with a sentence saying what is wrong; they accept missing
// optional members (enabled defaults to true, type to text, variables to empty) so hand-written and
// older texts still open.
class BodyContent final {
public:
    static std::string writeFields(const std::vector<FormField>& fields);
    static std::vector<FormField> readFields(std::string_view text);

    static std::string writeGraphql(const GraphqlBody& body);
    static GraphqlBody readGraphql(std::string_view text);

    static std::string writeBinary(const BinaryBody& body);
    static BinaryBody readBinary(std::string_view text);
};

} // namespace vantiro
