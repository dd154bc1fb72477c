#pragma once

#include "domain/entities/script.h"

#include <string>
#include <vector>

namespace vantiro {

// Who a script belongs to.
struct ScriptOwner {
    enum class Kind { request, folder, collection };

    Kind kind = Kind::request;
    std::string id;

    bool operator==(const ScriptOwner&) const = default;
};

// A script with the name of its owner, for messages ("folder Auth").
struct OwnedScript {
    Script script;
    ScriptOwner owner;
    std::string ownerName;

    bool operator==(const OwnedScript&) const = default;
};

// Storage of the scripts of requests, folders and collections.
class ScriptRepository {
public:
    virtual ~ScriptRepository() = default;

    // Inserts, or replaces the stored script with the same id.
    virtual void save(const Script& script) = 0;

    // The owner's scripts of every type, by type then sort order.
    virtual std::vector<Script> getByOwner(const ScriptOwner& owner) = 0;

    // Makes `code` the owner's only script of that type, in one transaction; blank code removes them all.
    virtual void setScript(const ScriptOwner& owner, ScriptType type, const std::string& code) = 0;

    // Every script that runs around a send of the request, in running order: the collection's, each enclosing
    // folder's from the outermost in, then the request's own; within an owner by sort order.
    virtual std::vector<OwnedScript> getRunChain(const std::string& requestId) = 0;

protected:
    ScriptRepository() = default;
    ScriptRepository(const ScriptRepository&) = default;
    ScriptRepository& operator=(const ScriptRepository&) = default;
};

} // namespace vantiro
