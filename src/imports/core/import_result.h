#pragma once

#include "domain/entities/collection.h"
#include "domain/entities/collection_variable.h"
#include "domain/entities/environment.h"
#include "domain/entities/global_variable.h"
#include "domain/entities/environment_variable.h"
#include "domain/entities/environment_variable_value.h"
#include "domain/entities/folder.h"
#include "domain/entities/header.h"
#include "domain/entities/http_request.h"
#include "domain/entities/request_version.h"
#include "domain/entities/script.h"
#include "imports/core/import_issue.h"

#include <vector>

namespace vantiro {

// The converted records of one import: new entities with fresh identifiers, ready to be written.

struct ImportedRequest {
    HttpRequest request; // its header list already set
    RequestVersion version;
    std::vector<Script> scripts;
    std::vector<Header> headers; // the same list as the request's

    bool operator==(const ImportedRequest&) const = default;
};

struct ImportedCollection {
    Collection collection;
    std::vector<Folder> folders;
    std::vector<ImportedRequest> requests;
    AuthSetting auth = AuthSetting::none();
    // Parallel to `folders`: each folder's authentication (inherit unless the source set one).
    std::vector<AuthSetting> folderAuth;
    // Parallel to `folders`: how many requests of the folder's level come before it in the source (0: before all).
    std::vector<int> folderRequestsBefore;
    std::vector<CollectionVariable> variables;
    // The collection's own scripts and its folders' (each with its owner's id set, not a request's), by owner in
    // running order.
    std::vector<Script> scripts;

    bool operator==(const ImportedCollection&) const = default;
};

struct ImportedEnvironment {
    Environment environment;
    std::vector<EnvironmentVariable> variables;
    std::vector<EnvironmentVariableValue> values;

    bool operator==(const ImportedEnvironment&) const = default;
};

/// What an import would write, with every issue met on the way; shown as a preview before persisting.
struct ImportResult {
    std::vector<ImportedCollection> collections;
    std::vector<ImportedEnvironment> environments;
    // Merged into the workspace's globals by exact key, values overwritten.
    std::vector<GlobalVariable> globals;
    std::vector<ImportIssue> issues;

    bool hasIssues() const { return !issues.empty(); }
    bool hasErrors() const;

    bool operator==(const ImportResult&) const = default;
};

inline bool ImportResult::hasErrors() const {
    for (const ImportIssue& issue : issues) {
        if (issue.severity == ImportIssueSeverity::error) {
            return true;
        }
    }
    return false;
}

} // namespace vantiro
