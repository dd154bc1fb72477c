/*
 * Builds the plan of a run from an imported collection or from the database. Both ways load
 * folders and requests, let orderTree fix the running order, and then fill one item per request
 * with its folders, sendable request, authentication, scripts and, last, its assertions. The
 * shared helpers work with indexes into the caller's vectors, so those must not be reordered or
 * resized between the ordering and the loop that uses it. The result holds requests in running
 * order, and folders in the matching depth-first order.
 */
#include "runner/run_plan_loader.h"

#include "auth/model/auth_inheritance.h"
#include "data/repositories/sqlite_auth_settings_repository.h"
#include "data/repositories/sqlite_collection_repository.h"
#include "data/repositories/sqlite_collection_variable_repository.h"
#include "data/repositories/sqlite_folder_repository.h"
#include "data/repositories/sqlite_request_repository.h"
#include "data/repositories/sqlite_script_repository.h"
#include "execution/assertion_script.h"
#include "imports/core/import_result.h"

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace vantiro {
namespace {

// Requests and folders as both sources hold them: each in a level (the root, or a folder), ordered by sort order,
// ties kept in the order given.
struct TreeRequest {
    // Without a value the request lies at the root.
    std::optional<std::string> folderId;
    int sortOrder = 0;
};

// Holds positions instead of copies, so each is valid only for the vectors that were passed to
// orderTree.
struct TreeOrder {
    std::vector<std::size_t> requests; // indexes into the requests given, in running order
    std::vector<std::size_t> folders;  // indexes into the folders given, in the same depth-first order
};

// Depth-first with an explicit stack: the nesting depth comes from the file, and a folder met twice (a cycle in
// stored rows) is not entered again. At each level the requests go by sort order, and each folder before the
// request that has `requestsBefore[folder]` requests ahead of it (without those counts: every folder first).
TreeOrder orderTree(const std::vector<Folder>& folders, const std::vector<TreeRequest>& requests,
                    const std::vector<int>& requestsBefore = {}) {
    std::unordered_map<std::string, std::size_t> folderAt;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        folderAt.emplace(folders[i].id, i);
    }
    // A missing parent, or an id that no given folder has, maps to the empty string, which is the
    // key of the root level. A request whose folder is unknown therefore still runs, at the root.
    const auto levelOf = [&folderAt](const std::optional<std::string>& folderId) -> std::string {
        return folderId && folderAt.contains(*folderId) ? *folderId : std::string();
    };
    std::unordered_map<std::string, std::vector<std::size_t>> subfolders;
    std::unordered_map<std::string, std::vector<std::size_t>> leaves;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        subfolders[levelOf(folders[i].parentFolderId)].push_back(i);
    }
    for (std::size_t i = 0; i < requests.size(); ++i) {
        leaves[levelOf(requests[i].folderId)].push_back(i);
    }
    // A folder beyond the end of the counts gets 0, which puts it ahead of the level's requests.
    const auto place = [&requestsBefore](std::size_t folder) {
        return folder < requestsBefore.size() ? requestsBefore[folder] : 0;
    };
    for (auto& [level, list] : subfolders) {
        // The position among the requests decides first, and the folder's own sort order breaks
        // ties. The merge in pushLevel takes folders strictly from the front, so it depends on
        // positions that rise. The stable sort keeps the given order for what is still equal.
        std::stable_sort(list.begin(), list.end(), [&](std::size_t a, std::size_t b) {
            return place(a) != place(b) ? place(a) < place(b) : folders[a].sortOrder < folders[b].sortOrder;
        });
    }
    for (auto& [level, list] : leaves) {
        std::stable_sort(list.begin(), list.end(), [&requests](std::size_t a, std::size_t b) {
            return requests[a].sortOrder < requests[b].sortOrder;
        });
    }

    // The index points into the folders or the requests, depending on isFolder.
    struct Step {
        bool isFolder = false;
        std::size_t index = 0;
    };
    TreeOrder order;
    std::unordered_set<std::size_t> entered;
    std::vector<Step> stack;
    // A level's items in running order, pushed so that the first comes off the stack first.
    const auto pushLevel = [&](const std::string& level) {
        // Stands in for a level without folders or without requests. With find and this empty
        // vector, looking up a level adds no entries to the maps and copies no list.
        static const std::vector<std::size_t> kNone;
        const auto foundFolders = subfolders.find(level);
        const auto foundLeaves = leaves.find(level);
        const std::vector<std::size_t>& levelFolders = foundFolders == subfolders.end() ? kNone : foundFolders->second;
        const std::vector<std::size_t>& levelLeaves = foundLeaves == leaves.end() ? kNone : foundLeaves->second;
        std::vector<Step> items;
        items.reserve(levelFolders.size() + levelLeaves.size());
        std::size_t nextFolder = 0;
        // Merges both lists, with one extra round after the last request for the folders still
        // waiting. Take requests A, B, C and folders X with count 0 and Y with count 2. Round 0
        // adds X and A, round 1 adds B, round 2 adds Y and C, so the level runs X, A, B, Y, C. A
        // count larger than the number of requests puts the folder at the end.
        for (std::size_t r = 0; r <= levelLeaves.size(); ++r) {
            while (nextFolder < levelFolders.size() &&
                   (r == levelLeaves.size() || place(levelFolders[nextFolder]) <= static_cast<int>(r))) {
                items.push_back({true, levelFolders[nextFolder++]});
            }
            if (r < levelLeaves.size()) {
                items.push_back({false, levelLeaves[r]});
            }
        }
        // A stack hands back the last item first, hence the reversed order. Because a folder's
        // content is pushed on top of its later siblings, it is finished before they start.
        stack.insert(stack.end(), items.rbegin(), items.rend());
    };
    pushLevel("");
    while (!stack.empty()) {
        // Copied, because the step is popped at once and pushLevel may then reallocate the stack.
        const Step step = stack.back();
        stack.pop_back();
        if (!step.isFolder) {
            order.requests.push_back(step.index);
            continue;
        }
        // insert reports false for a folder already entered; its content is not pushed a second
        // time, so the loop ends.
        if (!entered.insert(step.index).second) {
            continue;
        }
        order.folders.push_back(step.index);
        pushLevel(folders[step.index].id);
    }
    return order;
}

// The enclosing folders of a level from the root down; stops at a folder met twice.
std::vector<std::size_t> folderChain(const std::vector<Folder>& folders,
                                     const std::unordered_map<std::string, std::size_t>& folderAt,
                                     const std::optional<std::string>& folderId) {
    std::vector<std::size_t> chain;
    std::unordered_set<std::size_t> seen;
    // Climbs from the innermost folder through the parents, so the chain is collected inside out
    // and reversed at the end. An unknown id ends the climb, which gives a request with an unknown
    // folder an empty chain, in line with its place at the root in orderTree.
    for (auto at = folderId; at;) {
        const auto found = folderAt.find(*at);
        if (found == folderAt.end() || !seen.insert(found->second).second) {
            break;
        }
        chain.push_back(found->second);
        at = folders[found->second].parentFolderId;
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Code made of white space alone is not added, so it does not count as a script in
// RunPlan::hasScripts either.
void addScript(std::vector<ScriptSource>& to, std::string name, const std::string& code) {
    if (code.find_first_not_of(" \t\r\n") != std::string::npos) {
        to.push_back(ScriptSource{std::move(name), code});
    }
}

// Sorts a script into the item's list for its phase. Within a list the scripts keep the order of
// these calls, so callers must go from the collection inwards to the request.
void addScript(RunItem& item, ScriptType type, std::string name, const std::string& code) {
    switch (type) {
    case ScriptType::preRequest:
        addScript(item.preRequest, std::move(name), code);
        break;
    case ScriptType::postResponse:
        addScript(item.postResponse, std::move(name), code);
        break;
    case ScriptType::test:
        addScript(item.tests, std::move(name), code);
        break;
    }
}

// The request as the editor sends it: enabled headers, a later header of the same name replacing an earlier one.
HttpService::Request sendable(const RequestVersion& version, const std::vector<Header>& headers) {
    HttpService::Request request;
    request.method = std::string(toValue(version.method));
    request.url = version.url;
    for (const Header& header : headers) {
        if (!header.enabled || header.key.empty()) {
            continue;
        }
        // Names are compared exactly, including case. The replacing value takes the earlier
        // header's place: A: 1, B: 2, A: 3 is sent as A: 3, B: 2.
        const auto same = std::find_if(request.headers.begin(), request.headers.end(),
                                       [&header](const auto& pair) { return pair.first == header.key; });
        if (same != request.headers.end()) {
            same->second = header.value;
        } else {
            request.headers.emplace_back(header.key, header.value);
        }
    }
    request.body = version.body;
    request.bodyType = std::string(toValue(version.bodyType));
    request.followRedirects = version.followRedirects;
    return request;
}

// The request's assertions run as its last test, after every test script of the chain, as Bruno checks them.
void addAssertions(RunItem& item, const RequestVersion& version) {
    if (std::optional<ScriptSource> source = AssertionScript::build(version.assertions, "request " + item.name)) {
        item.tests.push_back(std::move(*source));
    }
}

// Fills only what both sources share: ids, names, folders and the request itself. Authentication
// and scripts are left to the caller, which obtains them in its own way. The chain must run from
// the root down, as folderChain returns it, because the item's folder lists keep that order.
RunItem itemFor(const HttpRequest& request, const RequestVersion& version, const std::vector<Header>& headers,
                const std::vector<Folder>& folders, const std::vector<std::size_t>& chain) {
    RunItem item;
    item.requestId = request.id;
    item.name = request.name;
    for (const std::size_t at : chain) {
        item.folderIds.push_back(folders[at].id);
        item.folderNames.push_back(folders[at].name);
    }
    item.request = sendable(version, headers);
    return item;
}

} // namespace

RunPlan RunPlanLoader::fromImport(const ImportedCollection& collection) {
    RunPlan plan;
    plan.collectionId = collection.collection.id;
    plan.collectionName = collection.collection.name;
    // Disabled variables are left out; of several enabled ones with the same key, the last one
    // stays.
    for (const CollectionVariable& variable : collection.variables) {
        if (variable.enabled) {
            plan.collectionVariables[variable.key] = variable.value;
        }
    }
    std::unordered_map<std::string, std::size_t> folderAt;
    for (std::size_t i = 0; i < collection.folders.size(); ++i) {
        folderAt.emplace(collection.folders[i].id, i);
    }
    std::vector<TreeRequest> tree;
    for (const ImportedRequest& imported : collection.requests) {
        // One entry per request in the same order, so that an index in the resulting order also
        // fits collection.requests.
        tree.push_back({imported.request.folderId, imported.request.sortOrder});
    }
    const TreeOrder order = orderTree(collection.folders, tree, collection.folderRequestsBefore);
    for (const std::size_t at : order.folders) {
        plan.folders.emplace_back(collection.folders[at].id, collection.folders[at].name);
    }
    std::vector<Script> collectionScripts;
    std::unordered_map<std::string, std::vector<Script>> folderScripts;
    for (const Script& script : collection.scripts) {
        // The folder is checked first, so a script with both ids counts as the folder's. A script
        // with neither is not taken over.
        if (script.folderId) {
            folderScripts[*script.folderId].push_back(script);
        } else if (script.collectionId) {
            collectionScripts.push_back(script);
        }
    }
    const AuthScope collectionScope{AuthSourceKind::collection, collection.collection.id, collection.collection.name,
                                    collection.auth};
    for (const std::size_t at : order.requests) {
        const ImportedRequest& imported = collection.requests[at];
        const std::vector<std::size_t> chain = folderChain(collection.folders, folderAt, imported.request.folderId);
        RunItem item = itemFor(imported.request, imported.version, imported.headers, collection.folders, chain);
        // Authentication is looked up from the nearest scope outwards, so the chain is walked
        // backwards here and the collection follows last. For a request in folder B inside folder
        // A, the scopes are B, A, collection.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const AuthSetting auth =
                *it < collection.folderAuth.size() ? collection.folderAuth[*it] : AuthSetting::inherit();
            item.auth.scopes.push_back(
                {AuthSourceKind::folder, collection.folders[*it].id, collection.folders[*it].name, auth});
            // Adds an empty entry for each scope, which keeps this list as long as the scopes.
            item.auth.inheritedHeaders.emplace_back();
        }
        item.auth.scopes.push_back(collectionScope);
        item.auth.inheritedHeaders.emplace_back();
        // Comes after the collection's scope was added, since the request's own setting is
        // resolved against the full list.
        item.auth.effective = resolveEffectiveAuth(imported.version.auth, imported.version.id, item.auth.scopes);
        // The order a stored collection runs in: the collection's scripts, each folder's from the outermost in, then
        // the request's own; within an owner by sort order.
        const auto addOwned = [&item](std::vector<Script> scripts, const std::string& name) {
            std::stable_sort(scripts.begin(), scripts.end(),
                             [](const Script& a, const Script& b) { return a.sortOrder < b.sortOrder; });
            for (const Script& script : scripts) {
                addScript(item, script.type, name, script.code);
            }
        };
        addOwned(collectionScripts, "collection " + collection.collection.name);
        for (const std::size_t folder : chain) {
            const auto found = folderScripts.find(collection.folders[folder].id);
            if (found != folderScripts.end()) {
                addOwned(found->second, "folder " + collection.folders[folder].name);
            }
        }
        addOwned(imported.scripts, "request " + item.name);
        addAssertions(item, imported.version);
        plan.items.push_back(std::move(item));
    }
    return plan;
}

RunPlan RunPlanLoader::fromDatabase(DatabaseManager& database, const std::string& collectionId) {
    SqliteCollectionRepository collections(database);
    const std::optional<Collection> collection = collections.getById(collectionId);
    // An unknown id stops here, before the other tables are read.
    if (!collection) {
        throw std::invalid_argument("Collection not found: " + collectionId);
    }
    SqliteFolderRepository folderRepository(database);
    SqliteRequestRepository requests(database);
    SqliteScriptRepository scripts(database);
    SqliteCollectionVariableRepository variables(database);
    SqliteAuthSettingsRepository settings(database);

    RunPlan plan;
    plan.collectionId = collection->id;
    plan.collectionName = collection->name;
    for (const CollectionVariable& variable : variables.getByCollectionId(collectionId)) {
        if (variable.enabled) {
            plan.collectionVariables[variable.key] = variable.value;
        }
    }
    const std::vector<Folder> folders = folderRepository.getByCollectionId(collectionId);
    std::unordered_map<std::string, std::size_t> folderAt;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        folderAt.emplace(folders[i].id, i);
    }
    const std::vector<HttpRequest> stored = requests.getByCollectionId(collectionId);
    std::vector<TreeRequest> tree;
    for (const HttpRequest& request : stored) {
        tree.push_back({request.folderId, request.sortOrder});
    }
    // No counts are passed, so at each level the folders run before the requests.
    const TreeOrder order = orderTree(folders, tree);
    for (const std::size_t at : order.folders) {
        plan.folders.emplace_back(folders[at].id, folders[at].name);
    }
    for (const std::size_t at : order.requests) {
        const HttpRequest& request = stored[at];
        const std::vector<RequestVersion> versions = requests.getVersionsByRequestId(request.id);
        // A request without a stored version still gets an item, built from a default
        // RequestVersion.
        const RequestVersion version = versions.empty() ? RequestVersion{} : versions.front();
        RunItem item = itemFor(request, version, requests.getRequestHeaders(request.id), folders,
                               folderChain(folders, folderAt, request.folderId));
        item.auth = RequestAuthorizer::load(settings, collectionId, request.folderId, version.auth, version.id);
        // The scripts are added in the order getRunChain returns them. Nothing is sorted here,
        // unlike in fromImport, where the owners are put together by hand.
        for (const OwnedScript& owned : scripts.getRunChain(request.id)) {
            const char* kind = owned.owner.kind == ScriptOwner::Kind::collection ? "collection "
                               : owned.owner.kind == ScriptOwner::Kind::folder   ? "folder "
                                                                                 : "request ";
            // The owner's kind and name form the script's label, such as "folder Users", in the
            // same form that fromImport uses.
            addScript(item, owned.script.type, kind + owned.ownerName, owned.script.code);
        }
        addAssertions(item, version);
        plan.items.push_back(std::move(item));
    }
    return plan;
}

} // namespace vantiro
