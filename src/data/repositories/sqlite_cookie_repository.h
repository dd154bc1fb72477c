/*
 * Declares the SQLite store that loads or replaces the cookies of one workspace as a whole.
 */
#pragma once

#include "domain/repositories/cookie_repository.h"

namespace vantiro {

class DatabaseManager;

// Cookie jars in the `cookies` table.
class SqliteCookieRepository final : public CookieRepository {
public:
    explicit SqliteCookieRepository(DatabaseManager& databaseManager) : m_databaseManager(databaseManager) {}

    std::vector<Cookie> getByWorkspaceId(const std::string& workspaceId) override;
    void replaceAll(const std::string& workspaceId, const std::vector<Cookie>& cookies) override;

private:
    // Not owned; it must outlive this object.
    DatabaseManager& m_databaseManager;
};

} // namespace vantiro
