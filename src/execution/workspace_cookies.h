#pragma once

#include "domain/entities/cookie.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vantiro {

class CookieJar;
class CookieRepository;

/// Each workspace's cookie jar: read from the file when the workspace first sends, carried by its sends, and written
/// back when a send or an edit changed it, so a login's session cookie is still there after a restart.
class WorkspaceCookies final {
public:
    explicit WorkspaceCookies(CookieRepository& repository);
    ~WorkspaceCookies();
    WorkspaceCookies(const WorkspaceCookies&) = delete;
    WorkspaceCookies& operator=(const WorkspaceCookies&) = delete;
    WorkspaceCookies(WorkspaceCookies&&) = delete;
    WorkspaceCookies& operator=(WorkspaceCookies&&) = delete;

    /// The workspace's jar, read from the file on first use. Throws what the repository throws, and then reads again
    /// on the next call.
    std::shared_ptr<CookieJar> jar(const std::string& workspaceId);
    /// Writes the jar to the file when its cookies differ from what was last read or written; true when it wrote.
    /// Expired cookies are not written. Throws what the repository throws; the jar keeps its cookies either way.
    bool store(const std::string& workspaceId);

private:
    struct Entry {
        std::shared_ptr<CookieJar> jar;
        std::vector<Cookie> stored;
    };

    CookieRepository& m_repository;
    std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;
};

} // namespace vantiro
