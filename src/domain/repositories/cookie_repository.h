#pragma once

#include "domain/entities/cookie.h"

#include <string>
#include <vector>

namespace vantiro {

// Storage of each workspace's cookie jar.
class CookieRepository {
public:
    virtual ~CookieRepository() = default;

    // The workspace's cookies in the order they were stored.
    virtual std::vector<Cookie> getByWorkspaceId(const std::string& workspaceId) = 0;
    // Makes `cookies` the workspace's whole jar, in one transaction.
    virtual void replaceAll(const std::string& workspaceId, const std::vector<Cookie>& cookies) = 0;

protected:
    CookieRepository() = default;
    CookieRepository(const CookieRepository&) = default;
    CookieRepository& operator=(const CookieRepository&) = default;
};

} // namespace vantiro
