// The desktop app and vantiro-cli on one database file: a process killed right after a write leaves the file whole
// with the write in it (or, killed during an import, all or nothing of the import), and the two programs writing at
// the same time both succeed.

#include "data/database/database_manager.h"
#include "data/repositories/sqlite_collection_repository.h"
#include "data/repositories/sqlite_request_repository.h"
#include "data/repositories/sqlite_workspace_repository.h"
#include "test_paths.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

namespace vantiro {
namespace {

namespace fs = std::filesystem;

constexpr int kImportedRequests = 1500;

// A Postman collection with many requests, each with headers and a body, so its import is one long write.
std::string largeCollection() {
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < kImportedRequests; ++i) {
        items.push_back({{"name", "Request " + std::to_string(i)},
                         {"request",
                          {{"method", "POST"},
                           {"url", "https://api.test/items/" + std::to_string(i) + "?page=1"},
                           {"header",
                            {{{"key", "X-Index"}, {"value", std::to_string(i)}},
                             {{"key", "Content-Type"}, {"value", "application/json"}}}},
                           {"body", {{"mode", "raw"}, {"raw", "{\"id\": " + std::to_string(i) + "}"}}}}}});
    }
    const nlohmann::json collection = {
        {"info",
         {{"name", "Large"}, {"schema", "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}}},
        {"item", items}};
    return collection.dump();
}

class SharedDatabaseTest : public ::testing::Test {
protected:
    SharedDatabaseTest() {
        std::random_device device;
        m_dir = fs::temp_directory_path() / ("vantiro-shared-db-" + std::to_string(device()));
        fs::create_directories(m_dir);
        m_collectionFile = m_dir / "large.postman_collection.json";
        std::ofstream(m_collectionFile) << largeCollection();
    }
    ~SharedDatabaseTest() override {
        std::error_code error;
        fs::remove_all(m_dir, error);
    }

    fs::path databaseFile(const std::string& name = "vantiro.db") const { return m_dir / name; }

    // Starts `vantiro-cli import` of the large collection into `file`, its output thrown away.
    pid_t startImport(const fs::path& file) const {
        const pid_t child = ::fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execl(VANTIRO_CLI_PATH, VANTIRO_CLI_PATH, "import", m_collectionFile.c_str(), "--db", file.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return child;
    }

    static int waitFor(pid_t child) {
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    }

    // Opens the file as the app does after a crash: the open must succeed and the whole file check pass.
    static std::unique_ptr<DatabaseManager> reopen(const fs::path& file) {
        auto manager = std::make_unique<DatabaseManager>(DatabaseManager::DatabaseFile{file});
        ::testing::internal::CaptureStderr();
        manager->initialize();
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(manager->database().execAndGet("PRAGMA integrity_check").getString(), "ok");
        return manager;
    }

    static long long count(DatabaseManager& manager, const std::string& table) {
        return manager.database().execAndGet("SELECT count(*) FROM " + table).getInt64();
    }

    // Rows of every table an import writes to (the receiving workspace aside).
    static std::map<std::string, long long> importedRows(DatabaseManager& manager) {
        std::map<std::string, long long> rows;
        for (const char* table : {"collections", "collection_headers", "folders", "http_requests", "request_headers",
                                  "request_versions", "scripts", "environments", "environment_variables",
                                  "environment_variable_values"}) {
            rows[table] = count(manager, table);
        }
        return rows;
    }

    fs::path m_dir;
    fs::path m_collectionFile;
};

TEST_F(SharedDatabaseTest, KilledRightAfterASave_TheSaveIsThereAndTheFileIsWhole) {
    const fs::path file = databaseFile();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DatabaseManager manager(DatabaseManager::DatabaseFile{file});
        manager.initialize();
        const Workspace workspace = Workspace::create("W");
        SqliteWorkspaceRepository(manager).save(workspace);
        const Collection collection = Collection::create(workspace.id, "C");
        SqliteCollectionRepository(manager).save(collection);
        HttpRequest request = HttpRequest::create(collection.id, "R");
        request.id = "saved-request";
        SqliteRequestRepository requests(manager);
        requests.save(request);
        requests.saveVersionWithHeaders(RequestVersion::create(request.id, HttpMethod::put, "https://a.test/x", std::nullopt, BodyType::none), true,
                                        {Header::create("X-Token", "t")});
        ::raise(SIGKILL);
    }
    const int status = waitFor(child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(fs::exists(file.string() + "-wal")) << "killed with its log open, not closed cleanly";

    auto manager = reopen(file);
    SqliteRequestRepository requests(*manager);
    const auto versions = requests.getVersionsByRequestId("saved-request");
    ASSERT_EQ(versions.size(), 1U);
    EXPECT_EQ(versions.front().url, "https://a.test/x");
    EXPECT_EQ(requests.getRequestHeaders("saved-request").size(), 1U);
}

// Wherever the kill lands (before, during or after the write), the import is in the file whole or not at all.
TEST_F(SharedDatabaseTest, ImportKilledAtAnyMoment_LeavesAllOrNothingOfIt) {
    const fs::path reference = databaseFile("reference.db");
    ASSERT_EQ(waitFor(startImport(reference)), 0);
    const std::map<std::string, long long> whole = importedRows(*reopen(reference));
    ASSERT_EQ(whole.at("http_requests"), kImportedRequests);
    std::map<std::string, long long> nothing = whole;
    for (auto& [table, rows] : nothing) {
        rows = 0;
    }

    for (const int delayMs : {0, 30, 80, 150, 300, 600}) {
        SCOPED_TRACE("killed after " + std::to_string(delayMs) + " ms");
        const fs::path file = databaseFile("killed-" + std::to_string(delayMs) + ".db");
        const pid_t child = startImport(file);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(child, SIGKILL);
        waitFor(child);
        if (!fs::exists(file)) {
            continue; // killed before it created the file
        }
        const auto rows = importedRows(*reopen(file));
        EXPECT_TRUE(rows == whole || rows == nothing) << "requests: " << rows.at("http_requests");
    }
}

// The app keeps saving (as its autosave does) while the command-line tool imports into the same file: neither fails.
TEST_F(SharedDatabaseTest, AppSavingWhileTheToolImports_BothWritesLand) {
    const fs::path file = databaseFile();
    DatabaseManager app(DatabaseManager::DatabaseFile{file});
    ::testing::internal::CaptureStderr();
    app.initialize();
    ::testing::internal::GetCapturedStderr();
    const Workspace workspace = Workspace::create("W");
    SqliteWorkspaceRepository(app).save(workspace);
    const Collection collection = Collection::create(workspace.id, "Mine");
    SqliteCollectionRepository(app).save(collection);
    const HttpRequest request = HttpRequest::create(collection.id, "Edited");
    SqliteRequestRepository requests(app);
    requests.save(request);
    RequestVersion version = RequestVersion::create(request.id, HttpMethod::get, "https://a.test/0", std::nullopt, BodyType::none);
    requests.saveVersionWithHeaders(version, true, {});

    const pid_t child = startImport(file);
    ASSERT_GT(child, 0);
    int saves = 0;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        version.url = "https://a.test/" + std::to_string(++saves);
        ASSERT_NO_THROW(requests.saveVersionWithHeaders(version, false, {Header::create("X-Save", std::to_string(saves))}));
        // Read what the tool has written so far, as the sidebar does, between saves.
        ASSERT_NO_THROW(SqliteCollectionRepository(app).getByWorkspaceId(workspace.id));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(saves, 0);

    EXPECT_EQ(requests.getVersionsByRequestId(request.id).front().url, "https://a.test/" + std::to_string(saves));
    EXPECT_EQ(count(app, "collections"), 2);
    EXPECT_EQ(count(app, "http_requests"), kImportedRequests + 1);
    EXPECT_EQ(app.database().execAndGet("PRAGMA integrity_check").getString(), "ok");
}

} // namespace
} // namespace vantiro
