/*
 * Declares the SQLite-backed history of sends, with paged summaries, single full entries and
 * deletion by count, request or workspace. A page's nextBefore goes back in as before to fetch the
 * older rows.
 */
#pragma once

#include "domain/repositories/request_log_repository.h"

namespace vantiro {

class DatabaseManager;

// The history of sends in the `request_logs` table.
class SqliteRequestLogRepository final : public RequestLogRepository {
public:
    explicit SqliteRequestLogRepository(DatabaseManager& databaseManager) : m_databaseManager(databaseManager) {}

    void add(const RequestLog& log, int keepPerRequest) override;
    RequestLogPage pageByRequest(const std::string& requestId, std::optional<std::int64_t> before, int limit) override;
    RequestLogPage pageByWorkspace(const std::string& workspaceId, const RequestLogFilter& filter,
                                   std::optional<std::int64_t> before, int limit) override;
    std::optional<RequestLog> getById(const std::string& id) override;
    void prune(const std::string& requestId, int keep) override;
    void pruneAll(int keep) override;
    void deleteByRequest(const std::string& requestId) override;
    void deleteByWorkspace(const std::string& workspaceId) override;

private:
    // A reference, not owned: the manager has to live longer than this repository.
    DatabaseManager& m_databaseManager;
};

} // namespace vantiro
