/*
 * Loads and saves the cookies of a workspace as one ordered list. Saving deletes the stored list
 * and inserts the new one in a single transaction, numbering rows by their position; loading sorts
 * by that number, so a list comes back in the order it was saved.
 */
#include "data/repositories/sqlite_cookie_repository.h"

#include "data/database/database_manager.h"
#include "domain/entities/uuid.h"

#include <SQLiteCpp/Statement.h>

#include <cstdint>

namespace vantiro {

std::vector<Cookie> SqliteCookieRepository::getByWorkspaceId(const std::string& workspaceId) {
    // The columns are listed in the order of the Cookie fields filled below. rowid breaks ties
    // between equal sort_order values.
    auto query = m_databaseManager.statement(
        "SELECT domain, include_subdomains, path, secure, http_only, expires, name, value FROM cookies "
        "WHERE workspace_id = ? ORDER BY sort_order, rowid");
    query->bind(1, workspaceId);
    std::vector<Cookie> cookies;
    while (query->executeStep()) {
        cookies.push_back(Cookie{query->getColumn(0).getString(), query->getColumn(1).getInt() == 1,
                                 query->getColumn(2).getString(), query->getColumn(3).getInt() == 1,
                                 query->getColumn(4).getInt() == 1, query->getColumn(5).getInt64(),
                                 query->getColumn(6).getString(), query->getColumn(7).getString()});
    }
    return cookies;
}

void SqliteCookieRepository::replaceAll(const std::string& workspaceId, const std::vector<Cookie>& cookies) {
    m_databaseManager.transaction([&] {
        // With an empty list this delete is the whole effect, which clears the workspace's
        // cookies.
        auto remove = m_databaseManager.statement("DELETE FROM cookies WHERE workspace_id = ?");
        remove->bind(1, workspaceId);
        remove->exec();
        int order = 0;
        for (const Cookie& cookie : cookies) {
            auto insert = m_databaseManager.statement(
                "INSERT INTO cookies (id, workspace_id, domain, include_subdomains, path, secure, http_only, expires, "
                "name, value, sort_order) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            // Ids are made anew on each save, so a cookie's row id does not last from one save to
            // the next.
            insert->bind(1, generateUuid());
            insert->bind(2, workspaceId);
            insert->bind(3, cookie.domain);
            insert->bind(4, cookie.includeSubdomains ? 1 : 0);
            insert->bind(5, cookie.path);
            insert->bind(6, cookie.secure ? 1 : 0);
            insert->bind(7, cookie.httpOnly ? 1 : 0);
            insert->bind(8, static_cast<int64_t>(cookie.expires));
            insert->bind(9, cookie.name);
            insert->bind(10, cookie.value);
            insert->bind(11, order++);
            insert->exec();
        }
    });
}

} // namespace vantiro
