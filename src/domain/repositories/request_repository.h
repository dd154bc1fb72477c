#pragma once

#include "domain/entities/header.h"
#include "domain/entities/http_request.h"
#include "domain/entities/request_version.h"

#include <optional>
#include <string>
#include <vector>

namespace vantiro {

// Storage of saved requests, their header lines and their versions. Operations throw the
// storage layer's errors unchanged; reading a row with an unknown method or body type, or a
// blank header key, throws std::invalid_argument and fails the whole read.
class RequestRepository {
public:
    virtual ~RequestRepository() = default;

    // The collection's requests by sort order, then name in byte order; headers always empty.
    virtual std::vector<HttpRequest> getByCollectionId(const std::string& collectionId) = 0;
    // The stored request with this id; nothing when there is none.
    virtual std::optional<HttpRequest> getById(const std::string& id) = 0;
    // Inserts or replaces the request row; the folder column is written only when set.
    virtual void save(const HttpRequest& request) = 0;
    // Rewrites the request row; a request without a folder keeps the stored folder.
    virtual void update(const HttpRequest& request) = 0;
    // Deletes the request with its headers, versions, scripts and logs, in one transaction.
    virtual void remove(const std::string& id) = 0;

    // The request's header lines in the order they were saved.
    virtual std::vector<Header> getRequestHeaders(const std::string& requestId) = 0;
    // Adds one header line (a new row each call, even for an identical header).
    virtual void saveRequestHeader(const std::string& requestId, const Header& header) = 0;
    virtual void deleteAllRequestHeaders(const std::string& requestId) = 0;
    // Replaces all of the request's header lines with these, in this order, in one transaction:
    // if any write fails, the previously stored headers are kept. Use this to save an edit.
    virtual void replaceRequestHeaders(const std::string& requestId, const std::vector<Header>& headers) = 0;

    // The request's versions by sort order; the first is the current one.
    virtual std::vector<RequestVersion> getVersionsByRequestId(const std::string& requestId) = 0;
    // Inserts, or replaces the stored version with the same id.
    virtual void saveVersion(const RequestVersion& version) = 0;
    // Rewrites the stored version with this id; nothing happens when it is not stored.
    virtual void updateVersion(const RequestVersion& version) = 0;

    // Stores an edit of a request as one transaction: the version (inserted or replaced when
    // `createVersion`, otherwise rewritten by id) and the request's header lines replaced by
    // `headers`, in this order. If any write fails, the stored version and headers are kept.
    virtual void saveVersionWithHeaders(const RequestVersion& version, bool createVersion,
                                        const std::vector<Header>& headers) = 0;

protected:
    RequestRepository() = default;
    RequestRepository(const RequestRepository&) = default;
    RequestRepository& operator=(const RequestRepository&) = default;
};

} // namespace vantiro
