#pragma once

#include "auth/send/request_authorizer.h"
#include "execution/script_host.h"
#include "execution/variable_scopes.h"
#include "services/http_service.h"

#include <string>
#include <vector>

namespace vantiro {

// One request of a collection run, ready to send: the request as stored (placeholders unresolved), the scripts of
// its collection, folders and itself for each phase, and the authentication around it.
struct RunItem {
    std::string requestId;
    std::string name;
    // The enclosing folders from the collection's root down, by id and by name.
    std::vector<std::string> folderIds;
    std::vector<std::string> folderNames;
    HttpService::Request request;
    std::vector<ScriptSource> preRequest;
    std::vector<ScriptSource> postResponse;
    std::vector<ScriptSource> tests;
    RequestAuthContext auth;
};

// What a collection run goes through: every request depth-first in stored order (at each level the folders, then
// the requests; a file read for the run keeps its own order of folders among requests), with the collection's
// variables.
struct RunPlan {
    std::string collectionId;
    std::string collectionName;
    std::vector<RunItem> items;
    // Every folder of the collection by id and name, so a run can be narrowed to folders that hold no request.
    std::vector<std::pair<std::string, std::string>> folders;
    VariableScopes::Values collectionVariables;

    // Keeps the requests that lie (at any depth) in a folder of one of these names, in collection order. Throws
    // std::invalid_argument naming the first name no folder has.
    void keepFolders(const std::vector<std::string>& names);
    // The first request of that name; -1 when there is none.
    [[nodiscard]] int indexOf(const std::string& name) const;
    [[nodiscard]] bool hasScripts() const;
};

} // namespace vantiro
