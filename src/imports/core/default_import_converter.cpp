#include "imports/core/default_import_converter.h"

#include "domain/entities/body_type.h"
#include "domain/entities/http_method.h"
#include "domain/entities/script_type.h"

#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace vantiro {

namespace {

std::string trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// Only JSON is a body type of its own; every other source kind keeps its text with no type.
BodyType mapBodyType(const std::optional<std::string>& bodyType) {
    return bodyType == "json" ? BodyType::json : BodyType::none;
}

} // namespace

ImportResult DefaultImportConverter::convert(const ParsedData& data, const std::string& workspaceId) const {
    ImportResult result;
    result.issues = data.issues;

    ImportedCollection imported;
    imported.collection = Collection::create(workspaceId, data.name);
    const std::string& collectionId = imported.collection.id;

    // Folders, first pass: every folder at the root, remembered by its trimmed name (a later folder of
    // the same name takes the name over).
    std::unordered_map<std::string, std::string> folderIdByName;
    imported.folders.reserve(data.folders.size());
    for (const ParsedFolder& parsed : data.folders) {
        imported.folders.push_back(Folder::create(collectionId, parsed.name));
        folderIdByName[trimmed(parsed.name)] = imported.folders.back().id;
    }
    std::unordered_map<std::string, std::size_t> folderIndexById;
    for (std::size_t i = 0; i < imported.folders.size(); ++i) {
        folderIndexById.emplace(imported.folders[i].id, i);
    }

    // Second pass: parent links by name.
    for (const ParsedFolder& parsed : data.folders) {
        if (!parsed.parentName) {
            continue;
        }
        const auto parent = folderIdByName.find(trimmed(*parsed.parentName));
        if (parent == folderIdByName.end()) {
            result.issues.push_back(ImportIssue::warning("Parent folder \"" + *parsed.parentName +
                                                         "\" not found for folder \"" + parsed.name + "\""));
            continue;
        }
        const std::string& folderId = folderIdByName.at(trimmed(parsed.name));
        // A folder nested in a folder of the same name would otherwise be linked to itself: the name
        // map gives both the same id. A folder that is its own parent is a cycle no tree can show.
        if (parent->second == folderId) {
            continue;
        }
        imported.folders[folderIndexById.at(folderId)].parentFolderId = parent->second;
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
    for (const ParsedFolder& folder : data.folders) {
        const std::string& folderId = folderIdByName.at(trimmed(folder.name));
        for (const ParsedRequest& parsed : folder.requests) {
            process(folderId, parsed);
        }
    }
    result.collections.push_back(std::move(imported));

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
                EnvironmentVariable variable = EnvironmentVariable::create(workspaceId, parsedVariable.key);
                variable.sortOrder = static_cast<int>(variablesByKey.size());
                found = variablesByKey.emplace(parsedVariable.key, std::move(variable)).first;
            }
            environment.variables.push_back(found->second);
            environment.values.push_back(EnvironmentVariableValue::create(
                found->second.id, environment.environment.id, parsedVariable.value, parsedVariable.isSecret));
        }
        result.environments.push_back(std::move(environment));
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

    RequestVersion version =
        RequestVersion::create(request.id, method, parsed.url, parsed.body, mapBodyType(parsed.bodyType));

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
