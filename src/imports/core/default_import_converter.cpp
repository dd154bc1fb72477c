#include "imports/core/default_import_converter.h"

#include "domain/entities/body_type.h"
#include "domain/entities/http_method.h"
#include "domain/entities/script_type.h"
#include "domain/entities/text_utils.h"

#include <iterator>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantiro {

namespace {

// The entity factories' rule: Unicode white space, not only ASCII, so a name that is only a no-break
// space counts as blank here exactly as it does for the factory that would reject it.
std::string trimmed(std::string_view text) {
    return trimWhitespace(text);
}

// Links that would make a folder its own ancestor (possible only in records linked by name, such as a
// folder inside a folder of the same name) are dropped: that folder stays at the root. One pass up
// each chain, every folder visited once.
void breakCycles(std::vector<std::optional<std::size_t>>& parentOf) {
    enum class Mark : unsigned char { unvisited, onPath, done };
    std::vector<Mark> marks(parentOf.size(), Mark::unvisited);
    std::vector<std::size_t> path;
    for (std::size_t start = 0; start < parentOf.size(); ++start) {
        path.clear();
        for (std::optional<std::size_t> at = start; at && marks[*at] != Mark::done;) {
            marks[*at] = Mark::onPath;
            path.push_back(*at);
            const std::optional<std::size_t> next = parentOf[*at];
            if (next && marks[*next] == Mark::onPath) {
                parentOf[*at].reset();
                break;
            }
            at = next;
        }
        for (const std::size_t index : path) {
            marks[index] = Mark::done;
        }
    }
}

struct MappedBody {
    BodyType type = BodyType::none;
    std::optional<std::string> body;
};

// The source's kind names (Postman's raw languages, Bruno's block names) as stored kinds. A
// structured kind the parser could give no structure for (a raw body under a form content type)
// keeps its text as a text body; the header saying what it is stays with the request.
MappedBody mapBody(const ParsedRequest& parsed) {
    const std::optional<std::string>& kind = parsed.bodyType;
    if (!kind) {
        return {BodyType::none, parsed.body};
    }
    if (*kind == "json") {
        return {BodyType::json, parsed.body};
    }
    if (*kind == "xml") {
        return {BodyType::xml, parsed.body};
    }
    const std::pair<const char*, BodyType> structured[] = {{"form-urlencoded", BodyType::formUrlEncoded},
                                                           {"multipart-form", BodyType::multipartForm},
                                                           {"graphql", BodyType::graphql},
                                                           {"file", BodyType::binary},
                                                           {"binary", BodyType::binary}};
    for (const auto& [name, type] : structured) {
        if (*kind == name && parsed.structuredBody) {
            return {type, parsed.structuredBody};
        }
    }
    // text, html, javascript and every other raw language: text as written.
    return {parsed.body ? BodyType::text : BodyType::none, parsed.body};
}

// The scripts of one owner as stored, in their order; an empty one or one of an unknown kind is left out with a
// warning naming the owner ("collection \"Shop\"").
std::vector<Script> ownerScripts(const std::vector<ParsedScript>& parsed, const std::string& ownerName,
                                 const std::optional<std::string>& folderId,
                                 const std::optional<std::string>& collectionId, std::vector<ImportIssue>& issues) {
    std::vector<Script> scripts;
    for (const ParsedScript& script : parsed) {
        if (trimmed(script.code).empty()) {
            issues.push_back(ImportIssue::warning("Empty " + script.type + " script in " + ownerName + ", skipping"));
            continue;
        }
        try {
            Script stored = Script::create("", scriptTypeFromString(script.type), script.code);
            stored.folderId = folderId;
            stored.collectionId = collectionId;
            stored.sortOrder = static_cast<int>(scripts.size());
            scripts.push_back(std::move(stored));
        } catch (const std::invalid_argument&) {
            issues.push_back(
                ImportIssue::warning("Invalid script type \"" + script.type + "\" in " + ownerName + ", skipping"));
        }
    }
    return scripts;
}

} // namespace

ImportResult DefaultImportConverter::convert(const ParsedData& data, const std::string& workspaceId) const {
    ImportResult result;
    result.issues = data.issues;

    ImportedCollection imported;
    imported.collection = Collection::create(workspaceId, data.name);
    imported.auth = data.auth.value_or(AuthSetting::none());
    const std::string& collectionId = imported.collection.id;

    // Collection variables that break the key rule cannot be named by a placeholder: each is left out with a warning
    // rather than failing the whole import over one variable.
    for (const ParsedVariable& parsed : data.collectionVariables) {
        try {
            CollectionVariable variable = CollectionVariable::create(collectionId, parsed.key, parsed.value);
            variable.enabled = parsed.enabled;
            variable.secret = parsed.isSecret;
            variable.sortOrder = static_cast<int>(imported.variables.size());
            imported.variables.push_back(std::move(variable));
        } catch (const std::invalid_argument& error) {
            result.issues.push_back(ImportIssue::warning("Collection variable \"" + parsed.key +
                                                         "\" was not imported: " + error.what()));
        }
    }

    // Folders, first pass: every folder at the root. Each parsed folder is known by its position in the
    // list, never by its name: two folders of one name in different places stay two folders, each with
    // its own requests.
    imported.folders.reserve(data.folders.size());
    std::unordered_map<std::string, std::size_t> folderIndexByName; // only for records linked by name
    for (std::size_t i = 0; i < data.folders.size(); ++i) {
        imported.folders.push_back(Folder::create(collectionId, data.folders[i].name));
        imported.folders.back().sortOrder = data.folders[i].sortOrder;
        imported.folderAuth.push_back(data.folders[i].auth.value_or(AuthSetting::inherit()));
        imported.folderRequestsBefore.push_back(data.folders[i].requestsBefore);
        folderIndexByName[trimmed(data.folders[i].name)] = i; // a later folder of the same name wins
    }

    // Second pass: parent links, by position, or by name for a record that gives only the name.
    std::vector<std::optional<std::size_t>> parentOf(data.folders.size());
    for (std::size_t i = 0; i < data.folders.size(); ++i) {
        const ParsedFolder& parsed = data.folders[i];
        std::optional<std::size_t> parent;
        if (parsed.parentIndex) {
            if (*parsed.parentIndex < data.folders.size()) {
                parent = parsed.parentIndex;
            }
        } else if (parsed.parentName) {
            if (const auto found = folderIndexByName.find(trimmed(*parsed.parentName));
                found != folderIndexByName.end()) {
                parent = found->second;
            }
        } else {
            continue;
        }
        if (!parent) {
            result.issues.push_back(ImportIssue::warning("Parent folder \"" + parsed.parentName.value_or("") +
                                                         "\" not found for folder \"" + parsed.name + "\""));
            continue;
        }
        parentOf[i] = parent;
    }
    breakCycles(parentOf);
    for (std::size_t i = 0; i < parentOf.size(); ++i) {
        if (parentOf[i]) {
            imported.folders[i].parentFolderId = imported.folders[*parentOf[i]].id;
        }
    }

    // Scripts of the collection and its folders stay with their owners: each runs once around every request inside.
    imported.scripts =
        ownerScripts(data.scripts, "collection \"" + data.name + "\"", std::nullopt, collectionId, result.issues);
    for (std::size_t i = 0; i < data.folders.size(); ++i) {
        std::vector<Script> scripts = ownerScripts(data.folders[i].scripts, "folder \"" + data.folders[i].name + "\"",
                                                   imported.folders[i].id, std::nullopt, result.issues);
        std::move(scripts.begin(), scripts.end(), std::back_inserter(imported.scripts));
    }

    // Requests: the root ones first, then each folder's in folder order.
    const auto process = [&](const std::optional<std::string>& folderId, const ParsedRequest& parsed) {
        ProcessedRequest processed = processRequest(collectionId, folderId, parsed);
        imported.requests.push_back(std::move(processed.imported));
        result.issues.insert(result.issues.end(), processed.issues.begin(), processed.issues.end());
    };
    for (const ParsedRequest& parsed : data.requests) {
        process(std::nullopt, parsed);
    }
    for (std::size_t i = 0; i < data.folders.size(); ++i) {
        for (const ParsedRequest& parsed : data.folders[i].requests) {
            process(imported.folders[i].id, parsed);
        }
    }
    if (data.isCollection) {
        result.collections.push_back(std::move(imported));
    }

    // Environments share one variable per key across the whole conversion; a key's sort order is the
    // order in which it was first met.
    std::unordered_map<std::string, EnvironmentVariable> variablesByKey;
    for (const ParsedEnvironment& parsed : data.environments) {
        const std::string name = trimmed(parsed.name);
        ImportedEnvironment environment;
        environment.environment = Environment::create(workspaceId, name.empty() ? "Imported Environment" : name);
        for (const ParsedVariable& parsedVariable : parsed.variables) {
            auto found = variablesByKey.find(parsedVariable.key);
            if (found == variablesByKey.end()) {
                // A key the placeholders cannot name (a hyphen, a dot, a space) could never be used; it
                // is left out with a warning instead of costing the user the rest of the import.
                EnvironmentVariable variable;
                try {
                    variable = EnvironmentVariable::create(workspaceId, parsedVariable.key);
                } catch (const std::invalid_argument& e) {
                    result.issues.push_back(ImportIssue::warning("Variable \"" + parsedVariable.key +
                                                                 "\" in environment \"" + environment.environment.name +
                                                                 "\" skipped: " + e.what()));
                    continue;
                }
                variable.sortOrder = static_cast<int>(variablesByKey.size());
                found = variablesByKey.emplace(parsedVariable.key, std::move(variable)).first;
            }
            environment.variables.push_back(found->second);
            environment.values.push_back(EnvironmentVariableValue::create(
                found->second.id, environment.environment.id, parsedVariable.value, parsedVariable.isSecret));
        }
        result.environments.push_back(std::move(environment));
    }

    // Globals: the last value of a key wins, as when Postman reads the file; keys placeholders cannot name are
    // left out with a warning, like environment variables.
    std::unordered_map<std::string, std::size_t> globalByKey;
    for (const ParsedVariable& parsed : data.globals) {
        if (!parsed.enabled) {
            continue;
        }
        try {
            GlobalVariable variable = GlobalVariable::create(workspaceId, parsed.key, parsed.value, parsed.isSecret);
            if (const auto found = globalByKey.find(parsed.key); found != globalByKey.end()) {
                result.globals[found->second].value = variable.value;
                result.globals[found->second].isSecret = variable.isSecret;
                continue;
            }
            variable.sortOrder = static_cast<int>(result.globals.size());
            globalByKey.emplace(parsed.key, result.globals.size());
            result.globals.push_back(std::move(variable));
        } catch (const std::invalid_argument& e) {
            result.issues.push_back(ImportIssue::warning("Global variable \"" + parsed.key + "\" skipped: " + e.what()));
        }
    }
    return result;
}

DefaultImportConverter::ProcessedRequest DefaultImportConverter::processRequest(
    const std::string& collectionId, const std::optional<std::string>& folderId, const ParsedRequest& parsed) {
    ProcessedRequest processed;
    std::vector<ImportIssue>& issues = processed.issues;

    const bool blankName = trimmed(parsed.name).empty();
    const std::string name = blankName ? std::string("Untitled Request") : parsed.name;

    HttpMethod method = HttpMethod::get;
    try {
        method = httpMethodFromString(parsed.method);
    } catch (const std::invalid_argument&) {
        issues.push_back(ImportIssue::warning("Invalid HTTP method \"" + parsed.method + "\" for request \"" + name +
                                              "\", defaulting to GET"));
    }
    if (blankName) {
        issues.push_back(ImportIssue::warning("Request with empty name, using \"Untitled Request\""));
    }

    std::vector<Header> headers;
    headers.reserve(parsed.headers.size());
    for (const ParsedHeader& header : parsed.headers) {
        try {
            headers.push_back(Header::create(header.key, header.value, header.enabled));
        } catch (const std::invalid_argument&) {
            // A header without a key cannot be sent or edited; it is dropped without an issue.
        }
    }

    HttpRequest request = HttpRequest::create(collectionId, name);
    request.sortOrder = parsed.sortOrder;
    request.folderId = folderId;
    request.headers = headers;

    MappedBody body = mapBody(parsed);
    RequestVersion version = RequestVersion::create(request.id, method, parsed.url, std::move(body.body), body.type);
    version.auth = parsed.auth.value_or(AuthSetting::inherit());
    version.assertions = parsed.assertions;

    std::vector<Script> scripts;
    for (const ParsedScript& script : parsed.scripts) {
        if (trimmed(script.code).empty()) {
            issues.push_back(ImportIssue::warning("Empty script in request \"" + name + "\", skipping"));
            continue;
        }
        try {
            scripts.push_back(Script::create(request.id, scriptTypeFromString(script.type), script.code));
        } catch (const std::invalid_argument&) {
            issues.push_back(
                ImportIssue::warning("Invalid script type \"" + script.type + "\" in request \"" + name + "\", skipping"));
        }
    }

    processed.imported = ImportedRequest{std::move(request), std::move(version), std::move(scripts), std::move(headers)};
    return processed;
}

} // namespace vantiro
