/*
 * Checks that WorkspaceCookies keeps one jar per workspace and that store() writes to the
 * repository only when there is something new to write. An in-memory repository supplies the
 * cookies and counts the writes, and the test alternates between changing a jar and storing it.
 */
#include "execution/workspace_cookies.h"

#include "domain/repositories/cookie_repository.h"
#include "services/cookie_jar.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>

namespace vantiro {
namespace {

// Counts writes, so a test can tell an unchanged jar is not written again.
class MemoryCookies final : public CookieRepository {
public:
    // operator[] creates an empty jar for an unknown workspace, so a read can add a map entry
    // without counting as a write.
    std::vector<Cookie> getByWorkspaceId(const std::string& workspaceId) override { return jars[workspaceId]; }
    void replaceAll(const std::string& workspaceId, const std::vector<Cookie>& cookies) override {
        ++writes;
        jars[workspaceId] = cookies;
    }

    std::map<std::string, std::vector<Cookie>> jars;
    int writes = 0;
};

TEST(WorkspaceCookies, ReadsEachWorkspacesJarOnceAndWritesItOnlyWhenItChanged) {
    const std::int64_t nextYear = std::time(nullptr) + 365 * 24 * 3600;
    MemoryCookies repository;
    // Expiry times are seconds since 1970: nextYear lies 365 days ahead, while 1000 is long past.
    repository.jars["w1"] = {Cookie{"a.test", false, "/", false, false, nextYear, "kept", "1"},
                             Cookie{"a.test", false, "/", false, false, 1000, "expired", "2"}};
    WorkspaceCookies cookies(repository);

    const auto jar = cookies.jar("w1");
    EXPECT_EQ(cookies.jar("w1"), jar) << "one jar per workspace";
    EXPECT_NE(cookies.jar("w2"), jar);
    ASSERT_EQ(jar->cookies().size(), 1U) << "a cookie that expired while the app was closed is gone";

    EXPECT_TRUE(cookies.store("w1")) << "the expired cookie leaves the file";
    EXPECT_EQ(repository.jars["w1"].size(), 1U);
    // Nothing has changed since the store above, and "never-used" was never asked for; the write
    // count stays at 1.
    EXPECT_FALSE(cookies.store("w1"));
    EXPECT_FALSE(cookies.store("w2"));
    EXPECT_FALSE(cookies.store("never-used"));
    EXPECT_EQ(repository.writes, 1);

    // An expiry of 0 marks a session cookie, and it is stored like the others: the jar grows from
    // 1 to 2.
    jar->add(Cookie{"b.test", true, "/", true, true, 0, "session", "s"});
    EXPECT_TRUE(cookies.store("w1"));
    EXPECT_EQ(repository.jars["w1"].size(), 2U);
    EXPECT_TRUE(repository.jars["w2"].empty());
}

} // namespace
} // namespace vantiro
