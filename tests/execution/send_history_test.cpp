/*
 * Checks what a send leaves in the history: which parts are kept, how secrets are masked and how
 * long bodies are cut. The first tests call masked and makeLog directly on hand-made responses.
 * The fixture then runs a real send through SendPipeline to an echo server, passes the outcome to
 * send_history::record and on to a HistoryWriter, and reads the result back from SQLite. Tests
 * must flush the writer before they look at the database or at the reported outcomes. The last
 * test gives the writer a path it cannot open.
 */
#include "execution/send_history.h"

#include "data/database/database_manager.h"
#include "data/database_test_support.h"
#include "data/repositories/sqlite_request_log_repository.h"
#include "execution/history_writer.h"
#include "execution/send_pipeline.h"
#include "execution/variable_catalog.h"
#include "support/echo_server.h"
#include "support/param_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace vantiro {
namespace {

using testing_support::TempDirectory;

// Held as std::string so that the expected texts can be joined with +.
const std::string kMask(VariableCatalog::kMask);

// shortest is the least length a secret needs in order to be masked. With 4, the secret "42" stays
// in the text; with 1, anything but an empty secret is replaced.
struct MaskCase {
    std::string name;
    std::string text;
    std::vector<std::string> secrets;
    std::size_t shortest;
    std::string expected;
};

class MaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskTest, SecretsAreReplacedWherePresent) {
    EXPECT_EQ(send_history::masked(GetParam().text, GetParam().secrets, GetParam().shortest), GetParam().expected);
}

// Secrets are also found in their form-encoded spelling: "p@ss word" appears as "p%40ss+word".
// Longer secrets must go first: replacing "abc" before "tok-abcdef" would break the longer one up
// and leave "tok-" and "def" readable.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskTest,
    ::testing::Values(MaskCase{"EveryOccurrence", "a=s3cr3t&b=s3cr3t", {"s3cr3t"}, 1, "a=" + kMask + "&b=" + kMask},
                      MaskCase{"FormEncodedSpelling", "q=p%40ss+word", {"p@ss word"}, 1, "q=" + kMask},
                      MaskCase{"LongerSecretFirst", "tok-abcdef", {"abc", "tok-abcdef"}, 1, kMask},
                      MaskCase{"ShortSecretLeftInResponse", "ok: 42", {"42"}, 4, "ok: 42"},
                      MaskCase{"EmptySecretIgnored", "text", {""}, 1, "text"},
                      MaskCase{"NoSecrets", "plain", {}, 1, "plain"}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return test_support::paramName(info.param.name); });

HttpService::Request requestOf(std::string url) {
    HttpService::Request request;
    request.method = "POST";
    request.url = std::move(url);
    request.bodyType = "json";
    return request;
}

TEST(SendHistory, LargeResponseBody_IsCutToTheCapOnACharacterBoundaryWithItsFullSize) {
    HttpResponse response;
    response.statusCode = 200;
    // "é" is two bytes; the cap falls in the middle of one.
    response.body = std::string(send_history::kBodyCap - 1, 'a') + "é" + std::string(10, 'b');
    const RequestLog log = send_history::makeLog({"r", std::nullopt, "w", false}, requestOf("http://x"), {}, response,
                                                 {}, currentDateTime());
    EXPECT_EQ(log.responseBytes, static_cast<std::int64_t>(response.body->size()));
    EXPECT_EQ(log.responseBody, std::string(send_history::kBodyCap - 1, 'a'));
    EXPECT_TRUE(log.responseTruncated());
}

TEST(SendHistory, SecretStraddlingTheCap_LeavesNoHalfBehind) {
    HttpResponse response;
    response.statusCode = 200;
    const std::string secret = "topsecretvalue";
    // The secret starts five bytes before the cap. Cutting first would leave "topse", which no
    // longer equals the secret and so could not be masked; masking therefore has to see the text
    // before the cut.
    response.body = std::string(send_history::kBodyCap - 5, 'a') + secret;
    const RequestLog log = send_history::makeLog({"r", std::nullopt, "w", false}, requestOf("http://x"), {}, response,
                                                 {secret}, currentDateTime());
    EXPECT_EQ(log.responseBody->find("topse"), std::string::npos);
}

// No request went out, so makeLog fills in the placeholders itself from the variables it is given.
// The log then holds two versions: the resolved one with secrets masked, and the edited one with
// its placeholders as typed.
TEST(SendHistory, SendThatNeverLeft_RecordsWhatItWouldHaveSentAndWhy) {
    HttpService::Request request = requestOf("{{base}}/users");
    request.headers = {{"Authorization", "Bearer {{token}}"}};
    request.body = R"({"id":"{{id}}"})";
    HttpResponse response;
    response.failure = HttpFailure{HttpFailure::Kind::ScriptError, "boom"};
    const RequestLog log = send_history::makeLog({"r", "v", "w", true}, request,
                                                 {{"base", "https://api.test"}, {"token", "t0ken!"}, {"id", "7"}},
                                                 response, {"t0ken!"}, currentDateTime());
    EXPECT_EQ(log.url, "https://api.test/users");
    // The token is first put in place of its placeholder and then masked, so the word "Bearer"
    // stays readable.
    EXPECT_EQ(log.headersSent, (HeaderList{{"Authorization", "Bearer " + kMask}}));
    EXPECT_EQ(log.bodySent, R"({"id":"7"})");
    // No response came, so the status stays 0 and the failure text carries the reason.
    EXPECT_EQ(log.statusCode, 0);
    EXPECT_EQ(log.failure, "boom");
    ASSERT_TRUE(log.edited.has_value());
    EXPECT_EQ(log.edited->url, "{{base}}/users");
    EXPECT_EQ(log.edited->headers, (HeaderList{{"Authorization", "Bearer {{token}}"}}));
    EXPECT_EQ(log.edited->bodyType, "json");
    EXPECT_TRUE(log.fromRunner);
}

// Sends through the real pipeline to a local server that echoes what it got, records them through the writer and
// looks at the database file itself.
class SendHistoryFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = std::make_unique<DatabaseManager>(dir.path() / "support" / "vantiro");
        ::testing::internal::CaptureStderr();
        manager->initialize();
        ::testing::internal::GetCapturedStderr();
        // Parents go in before children: the collection names the workspace, and the request names
        // the collection. Only request "r" exists, which the test with the id "gone" relies on.
        manager->database().exec("INSERT INTO workspaces VALUES ('w', 'W', '2024-01-01T00:00:00')");
        manager->database().exec("INSERT INTO collections (id, workspace_id, name) VALUES ('c', 'w', 'C')");
        manager->database().exec("INSERT INTO http_requests (id, collection_id, name) VALUES ('r', 'c', 'R')");
        // Created after initialize(), when the database and its tables are in place, and pointed
        // at the path the manager itself reports.
        writer = std::make_unique<HistoryWriter>(manager->getDatabasePath());
        writer->setListener([this](const HistoryWriter::Written& written) {
            // The lock lets the writer report from another thread while a test reads the outcomes;
            // tests take the same mutex.
            const std::lock_guard lock(mutex);
            outcomes.push_back(written);
        });
    }

    // Performs one send with the secret placed in the URL, a header and the body, then queues its
    // record under the given request id. It does not flush, so several sends can wait in the
    // writer together.
    SendOutcome sendWithSecrets(const std::string& requestId) {
        SendPlan plan;
        plan.requestName = "Echo";
        plan.request = requestOf(server.url("/echo?key={{apiKey}}"));
        plan.request.headers = {{"X-Api-Key", "{{apiKey}}"}};
        plan.request.body = R"({"key":"{{apiKey}}"})";
        SendPipeline pipeline(http, nullptr);
        // What a bearer auth setting adds after the scripts.
        pipeline.setAuthStep([](HttpService::Request& request, const VariableScopes&) -> std::vector<std::string> {
            request.headers.emplace_back("Authorization", "Bearer " + kBearer);
            return {};
        });
        // Declared outside the run call because record needs the resolved variables once the send
        // is over.
        VariableScopes scopes(runtime, "Local", {{"apiKey", kSecret}}, {});
        SendOutcome outcome = pipeline.run(std::move(plan), scopes);
        // Only kSecret is listed here. The bearer value added by the auth step is not, so its
        // absence from the file shows that it gets masked without the caller naming it.
        send_history::record(*writer, {requestId, std::nullopt, "w", false}, outcome, scopes.resolved(), {kSecret},
                             send_history::kDefaultKeepPerRequest);
        return outcome;
    }

    static inline const std::string kSecret = "sk_live_9f8e7d6c";
    static inline const std::string kBearer = "eyJhbGciOiJIUzI1NiJ9.tok";

    // Members are destroyed in reverse order: the writer goes before the manager, and the
    // directory object goes last, after both have let go of the database.
    TempDirectory dir;
    std::unique_ptr<DatabaseManager> manager;
    test_support::EchoServer server;
    HttpService http;
    RuntimeVariables runtime;
    std::unique_ptr<HistoryWriter> writer;
    std::mutex mutex;
    std::vector<HistoryWriter::Written> outcomes;
};

TEST_F(SendHistoryFileTest, SecretValues_NeverReachTheDatabaseFileEvenWhenTheServerEchoesThem) {
    const SendOutcome outcome = sendWithSecrets("r");
    ASSERT_EQ(outcome.response.statusCode, 200);
    // The server did get the secrets, and echoed them back.
    ASSERT_NE(outcome.response.body->find(kSecret), std::string::npos);
    ASSERT_NE(outcome.response.body->find(kBearer), std::string::npos);
    // Records are written in the background, so without this wait the query below could run before
    // the row exists.
    writer->flush();

    SqliteRequestLogRepository logs(*manager);
    const RequestLogPage page = logs.pageByRequest("r", std::nullopt, 10);
    // ASSERT protects the access to rows[0] on the next line.
    ASSERT_EQ(page.rows.size(), 1U);
    const RequestLog log = *logs.getById(page.rows[0].id);
    EXPECT_EQ(log.statusCode, 200);
    EXPECT_EQ(log.method, "POST");
    EXPECT_NE(log.url.find("key=" + kMask), std::string::npos) << log.url;
    EXPECT_NE(log.bodySent->find(kMask), std::string::npos);
    // The edited form keeps the placeholder, which shows what the user typed without revealing the
    // value.
    EXPECT_EQ(log.edited->url, server.url("/echo?key={{apiKey}}"));

    // The writer has to close first: SQLite folds the log back when the last connection closes,
    // and only then does the main file hold everything.
    writer.reset();
    manager.reset(); // folds the write-ahead log back into the file
    const std::string bytes = testing_support::readBytes(dir.path() / "support" / "vantiro.db");
    // Searching the raw bytes covers the entire file, not just the columns that the repository
    // reads back.
    EXPECT_EQ(bytes.find(kSecret), std::string::npos);
    EXPECT_EQ(bytes.find(kBearer), std::string::npos);
    EXPECT_NE(bytes.find("/echo?key="), std::string::npos); // the record itself is there
}

TEST_F(SendHistoryFileTest, RecordThatCannotBeStored_IsReportedAndTheOthersOfItsBatchStillLand) {
    // No request has this id, so its record cannot be stored. It is queued first to prove that the
    // failure does not take the valid record after it down too.
    sendWithSecrets("gone");
    sendWithSecrets("r");
    writer->flush();

    const std::lock_guard lock(mutex);
    ASSERT_EQ(outcomes.size(), 2U);
    // Outcomes arrive in the order the records were queued, which is why the failed one is
    // expected at index 0.
    EXPECT_EQ(outcomes[0].requestId, "gone");
    EXPECT_TRUE(outcomes[0].error.has_value());
    EXPECT_FALSE(outcomes[1].error.has_value());
    SqliteRequestLogRepository logs(*manager);
    EXPECT_EQ(logs.pageByRequest("r", std::nullopt, 10).rows.size(), 1U);
    EXPECT_TRUE(logs.pageByRequest("gone", std::nullopt, 10).rows.empty());
}

// SQLite cannot open a directory as a database, so nothing can be stored. The record must still
// produce an outcome carrying an error, and flush must return instead of waiting for a write that
// cannot happen.
TEST(HistoryWriter, UnopenableDatabase_ReportsEveryRecordAndNeverThrows) {
    TempDirectory dir;
    // A folder where the file should be.
    std::filesystem::create_directories(dir.path() / "vantiro.db");
    HistoryWriter writer(dir.path() / "vantiro.db");
    std::vector<HistoryWriter::Written> outcomes;
    std::mutex mutex;
    // Set before the first record, so the failure cannot be reported while no listener is in
    // place.
    writer.setListener([&](const HistoryWriter::Written& written) {
        const std::lock_guard lock(mutex);
        outcomes.push_back(written);
    });
    RequestLog log;
    log.requestId = "r";
    ::testing::internal::CaptureStderr();
    writer.record(log, 10);
    writer.flush();
    ::testing::internal::GetCapturedStderr();
    // Declared last and therefore released first, before the writer is destroyed at the end of the
    // test.
    const std::lock_guard lock(mutex);
    ASSERT_EQ(outcomes.size(), 1U);
    EXPECT_TRUE(outcomes[0].error.has_value());
}

} // namespace
} // namespace vantiro
