#pragma once

#include "domain/repositories/cookie_repository.h"

#include <map>
#include <string>
#include <vector>

namespace vantiro::test_support {

/// Cookie jars kept in memory; counts writes, so a test can tell an unchanged jar is not written again.
class MemoryCookieRepository final : public CookieRepository {
public:
    std::vector<Cookie> getByWorkspaceId(const std::string& workspaceId) override { return jars[workspaceId]; }
    void replaceAll(const std::string& workspaceId, const std::vector<Cookie>& cookies) override {
        ++writes;
        jars[workspaceId] = cookies;
    }

    std::map<std::string, std::vector<Cookie>> jars;
    int writes = 0;
};

} // namespace vantiro::test_support
