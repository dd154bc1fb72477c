/*
 * Keeps one shared cookie jar for each workspace, beside the list last read from or written to the
 * repository. store needs an earlier jar call for the workspace, and comparing with that list
 * spares it needless writes. The mutex is held through the repository calls, so two first uses of
 * a workspace cannot build two jars.
 */
#include "execution/workspace_cookies.h"

#include "domain/repositories/cookie_repository.h"
#include "services/cookie_jar.h"

namespace vantiro {

WorkspaceCookies::WorkspaceCookies(CookieRepository& repository) : m_repository(repository) {}

WorkspaceCookies::~WorkspaceCookies() = default;

std::shared_ptr<CookieJar> WorkspaceCookies::jar(const std::string& workspaceId) {
    std::lock_guard guard(m_mutex);
    if (const auto found = m_entries.find(workspaceId); found != m_entries.end()) {
        return found->second.jar;
    }
    Entry entry;
    entry.stored = m_repository.getByWorkspaceId(workspaceId);
    entry.jar = std::make_shared<CookieJar>();
    for (const Cookie& cookie : entry.stored) {
        entry.jar->add(cookie);
    }
    // Cookies that expired while the app was closed are not in the jar, so the next store drops them from the file.
    return m_entries.emplace(workspaceId, std::move(entry)).first->second.jar;
}

bool WorkspaceCookies::store(const std::string& workspaceId) {
    std::lock_guard guard(m_mutex);
    const auto found = m_entries.find(workspaceId);
    if (found == m_entries.end()) {
        return false;
    }
    std::vector<Cookie> now = found->second.jar->cookies();
    if (now == found->second.stored) {
        return false;
    }
    m_repository.replaceAll(workspaceId, now);
    // Updated only after replaceAll returns: if that throws, the lists still differ and the next
    // call tries again.
    found->second.stored = std::move(now);
    return true;
}

} // namespace vantiro
