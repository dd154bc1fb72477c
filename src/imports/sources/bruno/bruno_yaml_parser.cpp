#include "imports/sources/bruno/bruno_yaml_parser.h"

#include "imports/sources/bruno/bruno_auth.h"
#include "imports/core/import_file_reader.h"
#include "imports/core/import_type_error.h"
#include "imports/core/nesting_guard.h"
#include "imports/sources/bruno/bruno_form_fields.h"
#include "imports/sources/bruno/unsupported_request_error.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace vantiro {

namespace {

YAML::Node load(const std::string& content) {
    if (content.size() > BrunoYamlParser::kMaxContentBytes) {
        throw std::runtime_error(
            ImportFileReader::tooLargeMessage(content.size(), BrunoYamlParser::kMaxContentBytes, "YAML files"));
    }
    // The YAML reader takes a raw NUL inside a plain scalar for an escape sequence and changes the text.
    if (const std::size_t line = ImportFileReader::nulCharacterLine(content); line > 0) {
        throw std::runtime_error("YAML text contains a NUL character (line " + std::to_string(line) + ")");
    }
    NestingGuard::checkYaml(content);
    YAML::Node root = YAML::Load(content);
    if (!root.IsMap()) {
        throw ImportTypeError("the top level of a Bruno YAML file must be a mapping");
    }
    return root;
}

bool isAbsent(const YAML::Node& node) {
    return !node.IsDefined() || node.IsNull();
}

// The member as a mapping, or an empty node when it is anything else.
YAML::Node asMap(const YAML::Node& parent, const char* key) {
    const YAML::Node node = parent[key];
    return node.IsDefined() && node.IsMap() ? node : YAML::Node(YAML::NodeType::Map);
}

// Every YAML scalar reads as its text (the reader keeps no distinction between 8080 and "8080");
// collections and mappings where a text belongs fail the file.
std::optional<std::string> text(const YAML::Node& node, const char* what) {
    if (isAbsent(node)) {
        return std::nullopt;
    }
    if (!node.IsScalar()) {
        throw ImportTypeError(std::string("\"") + what + "\" must be a text");
    }
    return node.Scalar();
}

std::string textOr(const YAML::Node& node, const char* what, std::string fallback) {
    return text(node, what).value_or(std::move(fallback));
}

int sequenceNumber(const YAML::Node& node) {
    const std::optional<std::string> value = text(node, "seq");
    if (!value) {
        return 0;
    }
    const char* begin = value->c_str();
    char* end = nullptr;
    const double number = std::strtod(begin, &end);
    if (end == begin || *end != '\0' || std::isnan(number)) {
        throw ImportTypeError("\"seq\" must be a number");
    }
    const double truncated = std::trunc(number);
    if (truncated < static_cast<double>(INT_MIN) || truncated > static_cast<double>(INT_MAX)) {
        return 0;
    }
    return static_cast<int>(truncated);
}

// Only an unquoted true counts; a quoted "true" is a text.
bool isTrue(const YAML::Node& node) {
    if (!node.IsDefined() || !node.IsScalar() || node.Tag() == "!") {
        return false;
    }
    const std::string& value = node.Scalar();
    return value == "true" || value == "True" || value == "TRUE";
}

YAML::Node entryAt(const YAML::Node& sequence, std::size_t index) {
    const YAML::Node entry = sequence[index];
    return entry.IsMap() ? entry : YAML::Node(YAML::NodeType::Map);
}

// Form bodies list their fields as {name, value} entries; they become "name: value" lines, the text the
// block format gives the same body.
std::string formFieldsText(const YAML::Node& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const YAML::Node field = entryAt(fields, i);
        if (i > 0) {
            out += '\n';
        }
        out += textOr(field["name"], "name", "") + ": " + textOr(field["value"], "value", "");
    }
    return out;
}

// The rows of a YAML form: entries of "name", "value" (a text, or "@file(...)"), "disabled", and
// optionally "type: file" with a path or a list of paths and a "contentType".
std::string formFieldsStored(const YAML::Node& fields) {
    std::vector<FormField> rows;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const YAML::Node field = entryAt(fields, i);
        const std::string name = textOr(field["name"], "name", "");
        const bool enabled = !isTrue(field["disabled"]) && field["enabled"].as<std::string>("true") != "false";
        const std::optional<std::string> contentType = text(field["contentType"], "contentType");
        const YAML::Node value = field["value"];
        if (textOr(field["type"], "type", "") == "file") {
            std::vector<std::string> paths;
            if (value.IsDefined() && value.IsSequence()) {
                for (std::size_t p = 0; p < value.size(); ++p) {
                    paths.push_back(textOr(value[p], "value", ""));
                }
            } else {
                paths.push_back(textOr(value, "value", ""));
            }
            for (const std::string& path : paths) {
                for (FormField row : BrunoFormFields::fromEntry(
                         name, path.rfind("@file(", 0) == 0 ? path : "@file(" + path + ")", enabled)) {
                    if (contentType && !contentType->empty()) {
                        row.contentType = contentType;
                    }
                    rows.push_back(std::move(row));
                }
            }
            continue;
        }
        for (FormField row : BrunoFormFields::fromEntry(name, textOr(value, "value", ""), enabled)) {
            if (contentType && !contentType->empty()) {
                row.contentType = contentType;
            }
            rows.push_back(std::move(row));
        }
    }
    return BodyContent::writeFields(rows);
}

// The YAML layout names its script kinds after its events; the stored kinds are the request phases.
std::string scriptType(const std::string& type) {
    if (type == "before-request") {
        return "pre-request";
    }
    if (type == "after-response") {
        return "post-response";
    }
    if (type == "tests") {
        return "test";
    }
    return type;
}

// "auth" is "inherit", "none" or a mapping of "type" and that type's members; absent, the request
// inherits.
std::optional<AuthSetting> readAuth(const YAML::Node& auth, std::vector<ImportIssue>& issues) {
    if (!auth.IsDefined() || auth.IsNull()) {
        return std::nullopt;
    }
    if (auth.IsScalar()) {
        return brunoAuthSetting(
            auth.Scalar(), [](std::string_view) { return std::optional<std::string>(); }, issues);
    }
    if (!auth.IsMap()) {
        return std::nullopt;
    }
    const std::string type = textOr(auth["type"], "type", "none");
    return brunoAuthSetting(
        type,
        [&auth](std::string_view name) -> std::optional<std::string> {
            const YAML::Node value = auth[std::string(name)];
            if (!value.IsDefined() || !value.IsScalar()) {
                return std::nullopt;
            }
            return value.Scalar();
        },
        issues);
}

void readScripts(const YAML::Node& section, std::vector<ParsedScript>& to) {
    if (const YAML::Node scripts = section["scripts"]; scripts.IsDefined() && scripts.IsSequence()) {
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            const YAML::Node entry = entryAt(scripts, i);
            to.push_back({scriptType(textOr(entry["type"], "type", "")), textOr(entry["code"], "code", "")});
        }
    }
}

// "assertions" entries: an expression, an operator, a value (absent for the operators that take none) and
// "disabled". Bruno joins operator and value into the text its block format writes, so a value under an operator
// that is not one of its operators reads as that whole text compared with eq, as it does there.
void readAssertions(const YAML::Node& section, std::vector<Assertion>& to) {
    const YAML::Node assertions = section["assertions"];
    if (!assertions.IsDefined() || !assertions.IsSequence()) {
        return;
    }
    for (std::size_t i = 0; i < assertions.size(); ++i) {
        const YAML::Node entry = entryAt(assertions, i);
        const std::string operatorName = textOr(entry["operator"], "operator", "");
        const std::string value = textOr(entry["value"], "value", "");
        const bool enabled = !isTrue(entry["disabled"]) && entry["enabled"].as<std::string>("true") != "false";
        const std::string rightSide = operatorName.empty() ? value : value.empty() ? operatorName : operatorName + " " + value;
        to.push_back(Assertion::fromRightSide(textOr(entry["expression"], "expression", ""), rightSide, enabled));
    }
}

void readStructuredBody(const YAML::Node& body, ParsedRequest& request) {
    const YAML::Node data = body["data"];
    if (request.bodyType == "form-urlencoded" || request.bodyType == "multipart-form") {
        request.structuredBody = data.IsDefined() && data.IsSequence() ? formFieldsStored(data)
                                                                      : BodyContent::writeFields({});
    } else if (request.bodyType == "graphql") {
        const bool isMap = data.IsDefined() && data.IsMap();
        request.structuredBody =
            BodyContent::writeGraphql({isMap ? textOr(data["query"], "query", "") : request.body.value_or(""),
                                       isMap ? textOr(data["variables"], "variables", "") : std::string()});
    } else if (request.bodyType == "file") {
        std::string path;
        if (data.IsDefined() && data.IsSequence()) {
            const std::string stored = formFieldsStored(data);
            for (const FormField& row : BodyContent::readFields(stored)) {
                if (row.enabled) {
                    path = row.value;
                    break;
                }
            }
        } else {
            path = textOr(data, "data", "");
            if (path.rfind("@file(", 0) == 0) {
                path = BrunoFormFields::fromEntry("", path, true).front().value;
            }
        }
        request.structuredBody = BodyContent::writeBinary({path});
    }
}

void readGraphqlRequest(const YAML::Node& section, ParsedRequest& request,
                                         std::vector<ImportIssue>* issues) {
    request.method = textOr(section["method"], "method", "POST");
    std::transform(request.method.begin(), request.method.end(), request.method.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    request.url = textOr(section["url"], "url", "");
    if (const YAML::Node headers = section["headers"]; headers.IsDefined() && headers.IsSequence()) {
        for (std::size_t i = 0; i < headers.size(); ++i) {
            const YAML::Node entry = entryAt(headers, i);
            request.headers.push_back({textOr(entry["name"], "name", ""), textOr(entry["value"], "value", ""),
                                       !isTrue(entry["disabled"])});
        }
    }
    std::vector<ImportIssue> authIssues;
    request.auth = readAuth(section["auth"], issues != nullptr ? *issues : authIssues);
    try {
        const YAML::Node body = section["body"];
        const bool isMap = body.IsDefined() && body.IsMap();
        const std::string query = isMap ? textOr(body["query"], "query", "") : "";
        const std::string variables = isMap ? textOr(body["variables"], "variables", "") : "";
        request.bodyType = "graphql";
        request.body = query;
        request.structuredBody = BodyContent::writeGraphql({query, variables});
    } catch (const std::exception& e) {
        request.body.reset();
        request.bodyType.reset();
        request.structuredBody.reset();
        (issues != nullptr ? *issues : authIssues).push_back(ImportIssue::unreadableBody(request.name, e.what()));
    }
}

} // namespace

ParsedRequest BrunoYamlParser::parseRequest(const std::string& content, std::vector<ImportIssue>* issues) {
    const YAML::Node root = load(content);
    const YAML::Node info = asMap(root, "info");
    const YAML::Node http = asMap(root, "http");
    const YAML::Node runtime = asMap(root, "runtime");

    ParsedRequest request;
    request.name = textOr(info["name"], "name", "Untitled");
    request.sortOrder = sequenceNumber(info["seq"]);
    // GraphQL requests keep their address and query in a "graphql" section: sent as a POST with a
    // GraphQL body unless they name another method. WebSocket and other requests have nothing this
    // product can send.
    const YAML::Node graphqlSection = root["graphql"];
    const bool isGraphql = graphqlSection.IsDefined() && graphqlSection.IsMap();
    if (const YAML::Node section = root["http"]; (!section.IsDefined() || !section.IsMap()) && !isGraphql) {
        throw UnsupportedRequestError(request.name, textOr(info["type"], "type", ""));
    }
    if (isGraphql && !(root["http"].IsDefined() && root["http"].IsMap())) {
        readGraphqlRequest(graphqlSection, request, issues);
        readScripts(runtime, request.scripts);
        readAssertions(runtime, request.assertions);
        return request;
    }
    request.method = textOr(http["method"], "method", "GET");
    std::transform(request.method.begin(), request.method.end(), request.method.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    request.url = textOr(http["url"], "url", "");

    if (const YAML::Node headers = http["headers"]; headers.IsDefined() && headers.IsSequence()) {
        for (std::size_t i = 0; i < headers.size(); ++i) {
            const YAML::Node entry = entryAt(headers, i);
            request.headers.push_back({textOr(entry["name"], "name", ""), textOr(entry["value"], "value", ""),
                                       !isTrue(entry["disabled"])});
        }
    }
    std::vector<ImportIssue> authIssues;
    request.auth = readAuth(http["auth"], issues != nullptr ? *issues : authIssues);
    if (const YAML::Node body = http["body"]; body.IsDefined() && body.IsMap()) {
        // A body that cannot be read costs the request its body, not the whole file.
        try {
            request.bodyType = text(body["type"], "type");
            const YAML::Node data = body["data"];
            request.body = data.IsDefined() && data.IsSequence() ? formFieldsText(data) : text(data, "data");
            readStructuredBody(body, request);
        } catch (const std::exception& e) {
            request.body.reset();
            request.bodyType.reset();
            request.structuredBody.reset();
            (issues != nullptr ? *issues : authIssues).push_back(ImportIssue::unreadableBody(request.name, e.what()));
        }
    }
    readScripts(runtime, request.scripts);
    readAssertions(runtime, request.assertions);
    return request;
}

ParsedEnvironment BrunoYamlParser::parseEnvironment(const std::string& content,
                                                    const std::optional<std::string>& fallbackName) {
    const YAML::Node root = load(content);
    ParsedEnvironment environment;

    // Environment files written by the collection tool itself keep the list under "variables" and the
    // name at the top level; both layouts are read.
    // (Never assign one yaml-cpp node to another here: that would rewrite the document, not the handle.)
    const YAML::Node listed = root["vars"];
    const YAML::Node vars = listed.IsDefined() && listed.IsSequence() ? listed : root["variables"];
    if (vars.IsDefined() && vars.IsSequence()) {
        for (std::size_t i = 0; i < vars.size(); ++i) {
            const YAML::Node entry = entryAt(vars, i);
            ParsedVariable variable;
            variable.key = textOr(entry["name"], "name", "");
            const YAML::Node value = entry["value"];
            // A typed value is a mapping of "type" and "data"; the data is the value.
            variable.value = value.IsDefined() && value.IsMap() ? textOr(value["data"], "data", "")
                                                                 : textOr(value, "value", "");
            variable.isSecret = isTrue(entry["secret"]);
            environment.variables.push_back(std::move(variable));
        }
    }

    const YAML::Node info = asMap(root, "info");
    std::optional<std::string> name = text(info["name"], "name");
    if (!name) {
        name = text(root["name"], "name");
    }
    environment.name = name ? *name : fallbackName.value_or("Imported Environment");
    return environment;
}

BrunoCollectionConfig BrunoYamlParser::parseCollectionConfig(const std::string& content) {
    const YAML::Node root = load(content);
    const YAML::Node info = asMap(root, "info");
    BrunoCollectionConfig config{text(info["name"], "name"), text(info["type"], "type")};
    // Folder files keep their scripts under "runtime" as requests do; the collection file under "request", the
    // defaults it gives every request.
    readScripts(asMap(root, "runtime"), config.scripts);
    readScripts(asMap(root, "request"), config.scripts);
    if (info["seq"].IsDefined() && !info["seq"].IsNull()) {
        try {
            config.sequence = sequenceNumber(info["seq"]);
        } catch (const ImportTypeError&) {
            // The order is a nicety: a folder with an odd "seq" still imports, among the unordered ones.
        }
    }
    return config;
}

} // namespace vantiro
