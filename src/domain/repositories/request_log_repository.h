#pragma once

#include "domain/entities/request_log.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantiro {

// Storage of the history of sends.
class RequestLogRepository {
public:
    virtual ~RequestLogRepository() = default;

    // Stores the send and keeps only the newest `keepPerRequest` sends of its request, in one transaction.
    virtual void add(const RequestLog& log, int keepPerRequest) = 0;
    // The request's sends, newest first, older than `before` when given.
    virtual RequestLogPage pageByRequest(const std::string& requestId, std::optional<std::int64_t> before,
                                         int limit) = 0;
    // The workspace's sends that pass the filter, newest first, older than `before` when given.
    virtual RequestLogPage pageByWorkspace(const std::string& workspaceId, const RequestLogFilter& filter,
                                           std::optional<std::int64_t> before, int limit) = 0;
    // The whole send; none when it no longer exists. Throws std::runtime_error naming what is damaged when the row
    // cannot be read.
    virtual std::optional<RequestLog> getById(const std::string& id) = 0;
    // Keeps the newest `keep` sends of the request.
    virtual void prune(const std::string& requestId, int keep) = 0;
    // Keeps the newest `keep` sends of every request, in one transaction.
    virtual void pruneAll(int keep) = 0;
    virtual void deleteByRequest(const std::string& requestId) = 0;
    virtual void deleteByWorkspace(const std::string& workspaceId) = 0;

protected:
    RequestLogRepository() = default;
    RequestLogRepository(const RequestLogRepository&) = default;
    RequestLogRepository& operator=(const RequestLogRepository&) = default;
};

} // namespace vantiro
