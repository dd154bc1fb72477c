/*
 * Runs a plan of stored and unsaved requests against an echo server and reads back the log rows
 * the history writer put in the database. It checks that sends of stored requests are recorded,
 * that they are marked as coming from the runner, and that the secret's value is masked in what is
 * kept.
 */
#include "runner/collection_runner.h"

#include "data/database/database_manager.h"
#include "data/database_test_support.h"
#include "data/repositories/sqlite_request_log_repository.h"
#include "execution/history_writer.h"
#include "execution/variable_catalog.h"
#include "services/http_service.h"
#include "support/echo_server.h"

#include <gtest/gtest.h>

namespace vantiro {
namespace {

TEST(RunHistory, EachSendOfAStoredRequest_IsRecordedAsTheRunnersWithSecretsMasked) {
    testing_support::TempDirectory dir;
    DatabaseManager manager(dir.path() / "support" / "vantiro");
    ::testing::internal::CaptureStderr();
    manager.initialize();
    ::testing::internal::GetCapturedStderr();
    manager.database().exec("INSERT INTO workspaces VALUES ('w', 'W', '2024-01-01T00:00:00')");
    manager.database().exec("INSERT INTO collections (id, workspace_id, name) VALUES ('c', 'w', 'C')");
    for (const char* id : {"first", "second"}) {
        manager.database().exec(std::string("INSERT INTO http_requests (id, collection_id, name) VALUES ('") + id +
                                "', 'c', 'R')");
    }

    test_support::EchoServer server;
    RunPlan plan;
    plan.collectionName = "C";
    for (const char* id : {"first", "second"}) {
        RunItem item;
        item.requestId = id;
        item.name = id;
        item.request.method = "GET";
        item.request.url = server.url(std::string("/echo/") + id);
        // The placeholder is filled from the environment's password when the request is sent, so
        // the real value goes out and only the log must hide it.
        item.request.headers = {{"X-Secret", "{{password}}"}};
        plan.items.push_back(item);
    }
    // A file read for a run has requests the database does not know: nothing is recorded for them.
    RunItem unsaved = plan.items.front();
    // The empty id is what marks the item as unknown to the database; otherwise it is the same as
    // the first one.
    unsaved.requestId.clear();
    plan.items.push_back(unsaved);

    HistoryWriter writer(manager.getDatabasePath());
    RunOptions options;
    // Three items run twice give the 6 results expected below.
    options.iterations = 2;
    options.environmentName = "Local";
    options.environment = {{"password", "hunter2-hunter2"}};
    options.history = RunHistory{&writer, "w", {"hunter2-hunter2"}, 3};
    HttpService http;
    CollectionRunner runner(http, nullptr);
    const RunSummary summary = runner.run(plan, options);
    ASSERT_EQ(summary.results.size(), 6U);
    // The rows have to be in the database before the repository reads them.
    writer.flush();

    SqliteRequestLogRepository logs(manager);
    const RequestLogPage first = logs.pageByRequest("first", std::nullopt, 10);
    ASSERT_EQ(first.rows.size(), 2U);
    EXPECT_TRUE(first.rows[0].fromRunner);
    EXPECT_EQ(first.rows[0].statusCode, 200);
    // Two stored requests sent twice make 4 rows; the unsaved item's two sends add none.
    EXPECT_EQ(logs.pageByWorkspace("w", {}, std::nullopt, 10).rows.size(), 4U);
    const RequestLog log = *logs.getById(first.rows[0].id);
    EXPECT_EQ(log.headersSent.back(), (std::pair<std::string, std::string>{"X-Secret", std::string(VariableCatalog::kMask)}));
    // Masking has to cover the response body too, not only the headers that were sent.
    EXPECT_EQ(log.responseBody->find("hunter2"), std::string::npos);
}

} // namespace
} // namespace vantiro
