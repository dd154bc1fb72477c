/*
 * Declares the SQLite storage of saved requests, whose writes use a transaction where several
 * statements belong together. Headers are keyed by request, so the versions of one request share
 * them, while a version is saved under its own id.
 */
#pragma once

#include "domain/repositories/request_repository.h"

namespace vantiro {

class DatabaseManager;

// Saved requests in `http_requests`, their header lines in `request_headers` and their versions
// in `request_versions`.
class SqliteRequestRepository final : public RequestRepository {
public:
    explicit SqliteRequestRepository(DatabaseManager& databaseManager) : m_databaseManager(databaseManager) {}

    std::vector<HttpRequest> getByCollectionId(const std::string& collectionId) override;
    std::optional<HttpRequest> getById(const std::string& id) override;
    // Without a folderId, save leaves the row with no folder, while update keeps the stored one.
    void save(const HttpRequest& request) override;
    void update(const HttpRequest& request) override;
    void remove(const std::string& id) override;

    std::vector<Header> getRequestHeaders(const std::string& requestId) override;
    void saveRequestHeader(const std::string& requestId, const Header& header) override;
    void deleteAllRequestHeaders(const std::string& requestId) override;
    // An empty list removes the request's headers.
    void replaceRequestHeaders(const std::string& requestId, const std::vector<Header>& headers) override;

    std::vector<RequestVersion> getVersionsByRequestId(const std::string& requestId) override;
    void saveVersion(const RequestVersion& version) override;
    void updateVersion(const RequestVersion& version) override;
    void saveVersionWithHeaders(const RequestVersion& version, bool createVersion,
                                const std::vector<Header>& headers) override;

private:
    // Held by reference, so the manager has to outlive this repository.
    DatabaseManager& m_databaseManager;
};

} // namespace vantiro
