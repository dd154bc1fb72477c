/*
 * Checks the history of sent requests: full read-back, limits per request, paging, filters,
 * damaged rows and clearing. The fixture inserts two workspaces with their collections and
 * requests, since a send must belong to a stored request. `send` builds log entries with rising
 * times, the repository stores them, and `urls` reduces a returned page to its URLs so that
 * content and order are compared at once. Tests about damaged or older rows write to the table
 * directly, going round the repository.
 */
#include "data/database/migration_scripts.h"
#include "data/repositories/sqlite_request_log_repository.h"
#include "database_test_support.h"
#include "support/param_name.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace vantiro {
namespace {

using testing_support::DatabaseTest;

class RequestLogRepositoryTest : public DatabaseTest {
protected:
    // Rows go in parent first: workspace, collection, request. "r1" and "r2" belong to "w1"
    // through "c-w1", and "r3" to "w2" through "c-w2", which the workspace tests rely on.
    void SetUp() override {
        DatabaseTest::SetUp();
        repo = std::make_unique<SqliteRequestLogRepository>(*manager);
        for (const char* workspace : {"w1", "w2"}) {
            db().exec(std::string("INSERT INTO workspaces VALUES ('") + workspace + "', 'W', '2024-01-01T00:00:00')");
            db().exec(std::string("INSERT INTO collections (id, workspace_id, name) VALUES ('c-") + workspace +
                      "', '" + workspace + "', 'C')");
        }
        for (const char* request : {"r1", "r2"}) {
            db().exec(std::string("INSERT INTO http_requests (id, collection_id, name) VALUES ('") + request +
                      "', 'c-w1', 'R')");
        }
        db().exec("INSERT INTO http_requests (id, collection_id, name) VALUES ('r3', 'c-w2', 'R')");
    }

    // A send of `request` whose URL tells it apart; later calls are later in time.
    RequestLog send(const std::string& request, const std::string& url, int status = 200,
                    const std::string& workspace = "w1") {
        // No id is given here; tests that later look a send up by id set one themselves.
        RequestLog log;
        log.requestId = request;
        log.workspaceId = workspace;
        // The counter rises before use, so the first send is at 10:00:01 and the second at
        // 10:00:02. Distinct times leave no ties in the newest-first order.
        log.timestamp = parseDateTime("2026-01-01T10:00:00") + std::chrono::seconds(++m_clock);
        log.method = "GET";
        log.url = url;
        log.statusCode = status;
        log.durationMs = 12;
        return log;
    }

    // Keeps the page's order, so comparing the result also checks the sorting.
    std::vector<std::string> urls(const RequestLogPage& page) {
        std::vector<std::string> out;
        for (const RequestLogSummary& row : page.rows) {
            out.push_back(row.url);
        }
        return out;
    }

    std::unique_ptr<SqliteRequestLogRepository> repo;
    // Starts at 0 in each test, because GoogleTest creates a new fixture object for each one.
    int m_clock = 0;
};

TEST_F(RequestLogRepositoryTest, StoredSend_ReadsBackWithEveryFieldAndHeaderOrder) {
    RequestLog log = send("r1", "https://api.test/é?q=1", 201);
    log.id = "l1";
    log.versionId = "v1";
    // "x-twice" appears with two values, so the headers have to be kept as an ordered list; a map
    // by name would lose one of them.
    log.headersSent = {{"accept", "*/*"}, {"x-twice", "a"}, {"x-twice", "b"}};
    log.bodySent = "{\"name\":\"ünï\"}";
    log.responseHeaders = {{"content-type", "application/json"}};
    log.responseBody = "{}";
    // The stored body is 2 bytes long while the response counted 5000, which is what makes
    // `responseTruncated` true below.
    log.responseBytes = 5000;
    log.fromRunner = true;
    // Holds the request with its placeholders still unfilled, separately from the URL and headers
    // that were really sent.
    log.edited = RequestLogEdit{"POST", "{{base}}/é", {{"Authorization", "Bearer {{token}}"}}, "{}", "json"};
    repo->add(log, 10);

    EXPECT_EQ(repo->getById("l1"), log);
    EXPECT_TRUE(repo->getById("l1")->responseTruncated());
    // An unknown id gives an empty optional, unlike a damaged row, which throws.
    EXPECT_EQ(repo->getById("missing"), std::nullopt);

    const RequestLogPage page = repo->pageByRequest("r1", std::nullopt, 10);
    ASSERT_EQ(page.rows.size(), 1U);
    EXPECT_EQ(page.rows[0].statusCode, 201);
    EXPECT_EQ(page.rows[0].responseBytes, 5000);
    EXPECT_TRUE(page.rows[0].fromRunner);
    EXPECT_EQ(page.rows[0].timestamp, log.timestamp);
    // The one row fits on the page, so there is no position to continue from.
    EXPECT_FALSE(page.nextBefore);
}

TEST_F(RequestLogRepositoryTest, AddBeyondTheLimit_KeepsOnlyTheNewestOfThatRequest) {
    for (int i = 1; i <= 5; ++i) {
        // The two requests alternate but have different limits. "r1" loses its first two sends at
        // a limit of 3, and those of "r2" neither count towards that limit nor get pruned by it.
        repo->add(send("r1", "r1-" + std::to_string(i)), 3);
        repo->add(send("r2", "r2-" + std::to_string(i)), 100);
    }
    EXPECT_EQ(urls(repo->pageByRequest("r1", std::nullopt, 10)), (std::vector<std::string>{"r1-5", "r1-4", "r1-3"}));
    EXPECT_EQ(repo->pageByRequest("r2", std::nullopt, 10).rows.size(), 5U);

    // Lowering the setting prunes every request at once; 0 keeps nothing.
    repo->pruneAll(2);
    // Here "r2" drops from five sends to two, and "r1" from three to two, without any new send
    // being added.
    EXPECT_EQ(urls(repo->pageByRequest("r2", std::nullopt, 10)), (std::vector<std::string>{"r2-5", "r2-4"}));
    EXPECT_EQ(urls(repo->pageByRequest("r1", std::nullopt, 10)), (std::vector<std::string>{"r1-5", "r1-4"}));
    repo->prune("r1", 0);
    EXPECT_TRUE(repo->pageByRequest("r1", std::nullopt, 10).rows.empty());
}

TEST_F(RequestLogRepositoryTest, SendOfARequestThatIsGone_IsRefusedAndLeavesNothing) {
    // No request has the id "deleted". The count that follows shows the refused add left no row
    // behind.
    EXPECT_THROW(repo->add(send("deleted", "x"), 10), std::runtime_error);
    EXPECT_EQ(scalar("SELECT count(*) FROM request_logs"), 0);
}

TEST_F(RequestLogRepositoryTest, WorkspacePages_CoverEverySendOnceNewestFirst) {
    // With 20 rows to a page, 45 sends make pages of 20, 20 and 5, hence the three pages expected
    // at the end.
    constexpr int kSends = 45;
    for (int i = 0; i < kSends; ++i) {
        // Even numbers go to "r1" and odd ones to "r2", so each page has to merge both requests by
        // time.
        repo->add(send(i % 2 == 0 ? "r1" : "r2", "u" + std::to_string(i)), 1000);
    }
    // This is the newest send of all, so it would head the first page if the workspace were not
    // respected.
    repo->add(send("r3", "other workspace", 200, "w2"), 1000);

    std::vector<std::string> seen;
    std::optional<std::int64_t> before;
    // The count also caps the loop at ten pages, so a position that never runs out fails the test
    // instead of hanging it.
    int pages = 0;
    do {
        // An empty `before` asks for the newest page; afterwards each page's `nextBefore` is
        // handed back to fetch the sends older than it, until it is empty.
        const RequestLogPage page = repo->pageByWorkspace("w1", {}, before, 20);
        const auto more = urls(page);
        seen.insert(seen.end(), more.begin(), more.end());
        before = page.nextBefore;
        ++pages;
    } while (before && pages < 10);

    std::vector<std::string> expected;
    for (int i = kSends - 1; i >= 0; --i) {
        expected.push_back("u" + std::to_string(i));
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(pages, 3);
}

struct FilterCase {
    std::string name;
    RequestLogFilter filter;
    // Listed newest first, because the comparison includes order.
    std::vector<std::string> urls;
};

class RequestLogFilterTest : public RequestLogRepositoryTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(RequestLogFilterTest, WorkspaceSearch_KeepsOnlyMatchingSends) {
    repo->add(send("r1", "https://api.test/users", 200), 100);
    // The path contains 404 but the status is 201, so a search for 404 has to look at the URL as
    // well as the status.
    repo->add(send("r1", "https://API.test/orders/404", 201), 100);
    repo->add(send("r2", "https://api.test/users/7", 404), 100);
    repo->add(send("r2", "https://api.test/50%_off", 503), 100);
    // Status 0 stands for a send that got no response and is found by the `failed` filter.
    repo->add(send("r2", "https://down.test/", 0), 100);
    repo->add(send("r2", "https://api.test/moved", 301), 100);

    EXPECT_EQ(urls(repo->pageByWorkspace("w1", GetParam().filter, std::nullopt, 100)), GetParam().urls);
}

using Status = RequestLogFilter::Status;
// The padded " 404 " must be trimmed before use, and finds "users/7" by its status and
// "orders/404" by its URL. Text and status combine with "and": "users" alone matches two sends,
// but just one of them is a client error.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestLogFilterTest,
    ::testing::Values(
        FilterCase{"PartOfTheUrlIgnoringCase", {"api.TEST/users", Status::any},
                   {"https://api.test/users/7", "https://api.test/users"}},
        FilterCase{"WildcardCharactersMatchLiterally", {"50%_", Status::any}, {"https://api.test/50%_off"}},
        FilterCase{"ThreeDigitsMatchStatusOrUrl", {" 404 ", Status::any},
                   {"https://api.test/users/7", "https://API.test/orders/404"}},
        FilterCase{"SuccessClass", {"", Status::success}, {"https://API.test/orders/404", "https://api.test/users"}},
        FilterCase{"RedirectClass", {"", Status::redirect}, {"https://api.test/moved"}},
        FilterCase{"ServerErrorClass", {"", Status::serverError}, {"https://api.test/50%_off"}},
        FilterCase{"NoResponse", {"", Status::failed}, {"https://down.test/"}},
        FilterCase{"TextAndStatusTogether", {"users", Status::clientError}, {"https://api.test/users/7"}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return test_support::paramName(info.param.name); });

TEST_F(RequestLogRepositoryTest, DamagedRows_AreSkippedAndCountedNeverEndingTheList) {
    RequestLog good = send("r1", "good");
    good.id = "good";
    repo->add(good, 100);
    // What a damaged file or another program could leave behind.
    db().exec("INSERT INTO request_logs (id, request_id, timestamp, method, url, duration_ms, workspace_id) VALUES "
              "('bad-time', 'r1', 'yesterday', 'GET', 'u', 1, 'w1')");
    // SQLite accepts text in a numeric column, so a row like this can exist; the next two hold
    // cut-off JSON and a number where the URL text belongs.
    db().exec("INSERT INTO request_logs (id, request_id, timestamp, method, url, duration_ms, status_code, "
              "workspace_id) VALUES ('bad-status', 'r1', '2026-01-01T09:00:00', 'GET', 'u', 1, 'teapot', 'w1')");
    db().exec("INSERT INTO request_logs (id, request_id, timestamp, method, url, duration_ms, headers_sent, "
              "workspace_id) VALUES ('bad-headers', 'r1', '2026-01-01T09:00:00', 'GET', 'u', 1, '[[1,2', 'w1')");
    db().exec("INSERT INTO request_logs (id, request_id, timestamp, method, url, duration_ms, request_as_edited, "
              "workspace_id) VALUES ('bad-edit', 'r1', '2026-01-01T09:00:00', 'GET', 'u', 1, '{\"url\":1}', 'w1')");

    const RequestLogPage page = repo->pageByRequest("r1", std::nullopt, 100);
    // A summary carries the time and the status, so the rows with a bad time and a bad status are
    // skipped. The other two damaged rows are still listed beside "good", which makes three.
    EXPECT_EQ(page.skipped, 2);
    EXPECT_EQ(page.rows.size(), 3U);
    EXPECT_EQ(repo->pageByWorkspace("w1", {}, std::nullopt, 100).skipped, 2);

    EXPECT_TRUE(repo->getById("good").has_value());
    for (const char* id : {"bad-time", "bad-status", "bad-headers", "bad-edit"}) {
        // Reading a single send decodes its headers and edited form too, so all four damaged rows
        // throw here, including the two that the list could show.
        EXPECT_THROW(repo->getById(id), std::runtime_error) << id;
    }
}

TEST_F(RequestLogRepositoryTest, ClearingAWorkspace_LeavesOtherWorkspacesAndTakesOlderRowsThroughTheirRequest) {
    repo->add(send("r1", "mine"), 100);
    repo->add(send("r3", "theirs", 200, "w2"), 100);
    // A row written before sends named their workspace.
    db().exec("INSERT INTO request_logs (id, request_id, timestamp, method, url, duration_ms) VALUES "
              "('old', 'r2', '2025-01-01T00:00:00', 'GET', 'old', 1)");

    // "mine" is found by its own workspace column. "old" has none and has to be traced from "r2"
    // through its collection to "w1". Just "theirs" remains.
    repo->deleteByWorkspace("w1");
    EXPECT_EQ(scalar("SELECT count(*) FROM request_logs"), 1);
    EXPECT_EQ(urls(repo->pageByWorkspace("w2", {}, std::nullopt, 10)), (std::vector<std::string>{"theirs"}));

    repo->deleteByRequest("r3");
    EXPECT_EQ(scalar("SELECT count(*) FROM request_logs"), 0);
}

} // namespace
} // namespace vantiro
