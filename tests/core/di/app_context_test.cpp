/*
 * Exercises the life cycle of the process-wide application context: asking for it too early,
 * opening it, opening it twice, and failing and trying again. The fixture resets that shared state
 * around each test, so each starts with no context. Tests give a support path inside a temporary
 * directory, then look at the returned context and at the files on disk.
 */
#include "core/di/app_context.h"

#include "data/database/database_manager.h"
#include "data/database_test_support.h"
#include "domain/errors/state_error.h"
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/workspace_repository.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vantiro {
namespace {

using testing_support::readBytes;
using testing_support::TempDirectory;
using testing_support::writeBytes;

class AppContextTest : public ::testing::Test {
protected:
    void SetUp() override { AppContext::resetForTesting(); }
    void TearDown() override { AppContext::resetForTesting(); }

    // Initializes with stderr captured. Googletest allows one stderr capture at a time, so both
    // the normal and the throwing path must end it; otherwise the second call in the retry test
    // would abort.
    AppContext& initializeQuietly(const std::filesystem::path& supportDir) {
        ::testing::internal::CaptureStderr();
        try {
            AppContext& context = AppContext::initialize(supportDir);
            ::testing::internal::GetCapturedStderr();
            return context;
        } catch (...) {
            ::testing::internal::GetCapturedStderr();
            throw;
        }
    }

    // As a fixture member it outlives TearDown, so the context is reset before the directory
    // object is destroyed.
    TempDirectory dir;
};

TEST_F(AppContextTest, InstanceBeforeInitialize_ThrowsStateError) {
    try {
        AppContext::instance();
        FAIL();
    } catch (const StateError& e) {
        EXPECT_STREQ(e.what(), "AppContext not initialized. Call AppContext.initialize() first.");
    }
    EXPECT_FALSE(AppContext::isInitialized());
}

TEST_F(AppContextTest, Initialize_OpensDatabaseBesideSupportDirAndPublishesContext) {
    AppContext& context = initializeQuietly(dir.path() / "support" / "vantiro");
    EXPECT_EQ(&AppContext::instance(), &context);
    EXPECT_TRUE(context.databaseManager().isInitialized());
    // The database is a sibling of the support directory, not inside it: support/vantiro gives
    // support/vantiro.db.
    EXPECT_EQ(context.databaseManager().getDatabasePath(), dir.path() / "support" / "vantiro.db");
    struct stat info {};
    ASSERT_EQ(::stat((dir.path() / "support" / "vantiro.db").c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(AppContextTest, SecondInitialize_ReturnsSameContextAndOpensNothingElse) {
    AppContext& first = initializeQuietly(dir.path() / "a" / "vantiro");
    AppContext& second = initializeQuietly(dir.path() / "b" / "vantiro");
    EXPECT_EQ(&first, &second);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "b" / "vantiro.db"));
}

TEST_F(AppContextTest, Repositories_ShareTheOneDatabase) {
    AppContext& context = initializeQuietly(dir.path() / "support" / "vantiro");
    const Workspace workspace = Workspace::create("Shared");
    context.workspaceRepository().save(workspace);
    context.collectionRepository().save(Collection::create(workspace.id, "API"));
    EXPECT_EQ(context.databaseManager().database().execAndGet("SELECT count(*) FROM workspaces").getInt(), 1);
    EXPECT_EQ(context.collectionRepository().getByWorkspaceId(workspace.id).size(), 1u);
}

// A file that is not a database must make initialization throw and keep its bytes, with no
// half-built context published. Once it is removed, the same path must work in the same process.
TEST_F(AppContextTest, FailedInitialize_PublishesNothingAndCanBeRetried) {
    const auto file = dir.path() / "support" / "vantiro.db";
    writeBytes(file, "garbage that is not a database");
    EXPECT_THROW(initializeQuietly(dir.path() / "support" / "vantiro"), std::runtime_error);
    EXPECT_FALSE(AppContext::isInitialized());
    EXPECT_THROW(AppContext::instance(), StateError);
    EXPECT_EQ(readBytes(file), "garbage that is not a database");

    std::filesystem::remove(file);
    EXPECT_NO_THROW(initializeQuietly(dir.path() / "support" / "vantiro"));
    EXPECT_TRUE(AppContext::isInitialized());
}

} // namespace
} // namespace vantiro
