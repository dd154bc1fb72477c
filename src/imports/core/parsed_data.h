#pragma once

#include "auth/model/auth_setting.h"
#include "domain/entities/assertion.h"
#include "imports/core/import_issue.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantiro {

// Neutral records that every source parser produces and the converter reads. They hold the source's
// texts as found (method in any case, body type as the source names it) so that all validation
// happens in one place, the converter.

struct ParsedHeader {
    std::string key;
    std::string value;
    bool enabled = true;

    bool operator==(const ParsedHeader&) const = default;
};

struct ParsedScript {
    std::string type;
    std::string code;

    bool operator==(const ParsedScript&) const = default;
};

struct ParsedRequest {
    std::string name;
    std::string method;
    std::string url;
    std::optional<std::string> body;
    std::optional<std::string> bodyType;
    // For the structured kinds (forms, GraphQL, a file), the body in its stored form (BodyContent),
    // keeping what the neutral `body` text cannot: disabled rows, file rows, variables as typed.
    std::optional<std::string> structuredBody;
    std::vector<ParsedHeader> headers;
    std::vector<ParsedScript> scripts;
    int sortOrder = 0;
    // Absent when the source says nothing: the request inherits.
    std::optional<AuthSetting> auth;
    // Bruno's assert lines, disabled ones included, in the file's order.
    std::vector<Assertion> assertions = {};

    bool operator==(const ParsedRequest&) const = default;
};

struct ParsedFolder {
    std::string name;
    std::optional<std::string> parentName;
    std::vector<ParsedRequest> requests;
    // Where the enclosing folder stands in ParsedData::folders. Names need not be unique in a tree, so
    // the parsers link folders by position; a record with only a parent name is linked by that name.
    std::optional<std::size_t> parentIndex = std::nullopt;
    // Absent when the source says nothing: the folder inherits.
    std::optional<AuthSetting> auth = std::nullopt;
    // How many requests of the enclosing level come before it in the source: a collection run keeps a file's own
    // order of folders among requests. 0 (folders first) for sources without one.
    int requestsBefore = 0;
    // The folder's own scripts, run around every request inside it (after the collection's, before the request's).
    std::vector<ParsedScript> scripts = {};
    // Where the folder stands among the folders beside it, as the source orders them.
    int sortOrder = 0;

    bool operator==(const ParsedFolder&) const = default;
};

struct ParsedVariable {
    std::string key;
    std::string value;
    bool isSecret = false;
    bool enabled = true;

    bool operator==(const ParsedVariable&) const = default;
};

struct ParsedEnvironment {
    std::string name;
    std::vector<ParsedVariable> variables;

    bool operator==(const ParsedEnvironment&) const = default;
};

/// Everything one parser read from one file or directory.
struct ParsedData {
    std::string name;
    std::vector<ParsedFolder> folders;
    std::vector<ParsedRequest> requests;
    std::vector<ParsedEnvironment> environments;
    std::vector<ImportIssue> issues;
    // The collection's own authentication; absent means none.
    std::optional<AuthSetting> auth;
    // Postman's collection "variable" list, Bruno's collection-level vars.
    std::vector<ParsedVariable> collectionVariables;
    // The collection's own scripts, run around every request of it before the folders' and the request's.
    std::vector<ParsedScript> scripts;
    // A Postman globals file's values: variables of the whole workspace.
    std::vector<ParsedVariable> globals;
    /// False for a file that holds environments only: it becomes no collection.
    bool isCollection = true;

    bool operator==(const ParsedData&) const = default;
};

} // namespace vantiro
