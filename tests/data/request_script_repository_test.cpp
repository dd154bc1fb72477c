/*
 * Checks how requests, their headers, their versions and a script are stored in SQLite. Most tests
 * write and read through the repository; others insert rows by hand to see how odd stored text is
 * read, or query the tables to see what reads do not show. Headers are kept apart from the request
 * itself: they have their own save, replace and read calls, and saving or listing a request leaves
 * them out.
 */
#include "data/repositories/sqlite_request_repository.h"
#include "data/repositories/sqlite_script_repository.h"
#include "database_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vantiro {
namespace {

using testing_support::DatabaseTest;

class RequestRepositoryTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        repo = std::make_unique<SqliteRequestRepository>(*manager);
    }

    // Asks the table itself, so a NULL folder can be told from text without relying on the
    // repository's own reading. The request must be stored: with no row, `getColumn` throws.
    std::optional<std::string> storedFolder(const std::string& requestId) {
        SQLite::Statement q(db(), "SELECT folder_id FROM http_requests WHERE id = ?");
        q.bind(1, requestId);
        q.executeStep();
        return q.getColumn(0).isNull() ? std::nullopt : std::optional<std::string>(q.getColumn(0).getString());
    }

    // The method is quoted here, but the body type is pasted in as SQL, so callers bring their own
    // quotes, as in "'json'".
    void insertVersionRow(const std::string& method, const std::string& bodyTypeSql) {
        db().exec("INSERT INTO request_versions (id, request_id, version_name, method, url, body_type) VALUES "
                  "('v', 'r', 'v1', '" +
                  method + "', 'u', " + bodyTypeSql + ")");
    }

    std::unique_ptr<SqliteRequestRepository> repo;
};

TEST_F(RequestRepositoryTest, List_OrdersBySortOrderThenNameAndCarriesNoHeaders) {
    HttpRequest late = HttpRequest::create("c", "aaa");
    // "aaa" would come first by name; sort order 2 sends it behind the three that keep the
    // default.
    late.sortOrder = 2;
    repo->save(late);
    for (const char* name : {"beta", "Beta", "alpha"}) {
        repo->save(HttpRequest::create("c", name));
    }
    repo->save(HttpRequest::create("other", "Other"));
    // With a header really stored, the empty lists below show that listing leaves headers out, not
    // that there are none.
    repo->saveRequestHeader(late.id, Header::create("Accept", "*/*"));
    std::vector<std::string> names;
    for (const HttpRequest& r : repo->getByCollectionId("c")) {
        names.push_back(r.name);
        EXPECT_TRUE(r.headers.empty());
    }
    // Names compare by byte value, so the capital "B" comes before the lower-case "a".
    EXPECT_EQ(names, (std::vector<std::string>{"Beta", "alpha", "beta", "aaa"}));
}

TEST_F(RequestRepositoryTest, SavedRequest_ReadsBackWithHeadersLeftOut) {
    HttpRequest r = HttpRequest::create("c", "Users");
    r.historyEnabled = true;
    r.folderId = "f";
    r.headers = {Header::create("X", "1")};
    repo->save(r);
    // The headers set on the object are neither written by `save` nor returned, so the expected
    // copy drops them.
    HttpRequest expected = r;
    expected.headers.clear();
    EXPECT_EQ(repo->getByCollectionId("c"), std::vector<HttpRequest>{expected});
    EXPECT_EQ(scalar("SELECT count(*) FROM request_headers"), 0);
}

TEST_F(RequestRepositoryTest, FolderColumn_SaveReplacesButUpdateWithoutFolderKeepsIt) {
    HttpRequest r = HttpRequest::create("c", "R");
    r.folderId = "folder-1";
    repo->save(r);
    HttpRequest renamed = r;
    renamed.name = "Renamed";
    renamed.folderId = std::nullopt;
    // An update with no folder leaves the column alone, so it cannot take a request out of its
    // folder; here it takes a `save` to do that.
    repo->update(renamed);
    EXPECT_EQ(storedFolder(r.id), "folder-1");
    EXPECT_EQ(repo->getByCollectionId("c").at(0).name, "Renamed");

    renamed.folderId = "folder-2";
    repo->update(renamed);
    EXPECT_EQ(storedFolder(r.id), "folder-2");

    renamed.folderId = std::nullopt;
    repo->save(renamed); // a save replaces the whole row
    EXPECT_EQ(storedFolder(r.id), std::nullopt);
}

TEST_F(RequestRepositoryTest, Delete_TakesVersionsAndHeadersWithItAndAnUnknownIdChangesNothing) {
    const HttpRequest r = HttpRequest::create("c", "Doomed");
    repo->save(r);
    repo->saveVersion(RequestVersion::create(r.id, HttpMethod::get, "u", std::nullopt, BodyType::none));
    repo->saveRequestHeader(r.id, Header::create("A", "1"));
    // Equal to `r` even though a header is stored by now, so reading by id leaves headers out too.
    EXPECT_EQ(repo->getById(r.id), r);
    // An unknown id neither throws nor touches the rows of other requests.
    repo->remove("never-stored");
    EXPECT_EQ(scalar("SELECT count(*) FROM request_versions WHERE request_id = ?", r.id), 1);
    repo->remove(r.id);
    EXPECT_TRUE(repo->getByCollectionId("c").empty());
    EXPECT_EQ(repo->getById(r.id), std::nullopt);
    // Counted in the tables, since rows left without their request would not appear in a list of
    // requests.
    EXPECT_EQ(scalar("SELECT count(*) FROM request_versions WHERE request_id = ?", r.id), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM request_headers WHERE request_id = ?", r.id), 0);
}

TEST_F(RequestRepositoryTest, HeadersSavedOneByOne_ReadBackInSavedOrder) {
    // Adding and clearing a header first checks that new ones are ordered properly after a list
    // has been emptied.
    repo->saveRequestHeader("r", Header::create("Old", "gone"));
    repo->deleteAllRequestHeaders("r");
    // Deliberately not alphabetical, with blanks around a value, a disabled line and an empty
    // value, all of which must survive unchanged.
    const std::vector<Header> headers = {Header::create("Zeta", " spaced "), Header::create("Accept", "*/*", false),
                                         Header::create("Middle", "")};
    for (const Header& h : headers) {
        repo->saveRequestHeader("r", h);
    }
    repo->saveRequestHeader("other", Header::create("Elsewhere", "x"));
    EXPECT_EQ(repo->getRequestHeaders("r"), headers);
}

// A repeated header is legitimate in HTTP, so a save adds a row and never merges by key and value.
TEST_F(RequestRepositoryTest, SameHeaderSavedTwice_StoresTwoRows) {
    const Header h = Header::create("Dup", "1");
    repo->saveRequestHeader("r", h);
    repo->saveRequestHeader("r", h);
    EXPECT_EQ(repo->getRequestHeaders("r"), (std::vector<Header>{h, h}));
}

TEST_F(RequestRepositoryTest, ReplaceRequestHeaders_SwapsWholeListInOrder) {
    repo->replaceRequestHeaders("r", {Header::create("A", "1"), Header::create("B", "2")});
    // "A" is in both lists but moves to second place and becomes disabled, so keeping its old row
    // would be noticed.
    const std::vector<Header> next = {Header::create("C", "3"), Header::create("A", "1", false)};
    repo->replaceRequestHeaders("r", next);
    EXPECT_EQ(repo->getRequestHeaders("r"), next);
    // An empty list is a valid replacement and clears the headers.
    repo->replaceRequestHeaders("r", {});
    EXPECT_TRUE(repo->getRequestHeaders("r").empty());
}

TEST_F(RequestRepositoryTest, HeaderRow_KeyTrimmedAgainAndEnabledOnlyWhenOne) {
    // Inserted by hand to skip the trimming done when a header is created. On reading, the key is
    // trimmed but the value keeps its blanks, and an enabled value of 2 counts as off.
    db().exec("INSERT INTO request_headers (id, request_id, key, value, enabled) VALUES "
              "('1', 'r', '  Padded  ', ' v ', 1), ('2', 'r', 'Two', 'x', 2)");
    EXPECT_EQ(repo->getRequestHeaders("r"),
              (std::vector<Header>{Header{"Padded", " v ", true}, Header{"Two", "x", false}}));
}

TEST_F(RequestRepositoryTest, Version_RoundTripsEveryField) {
    // One version has its optional parts filled and the next leaves them empty, so both present
    // and absent values are tested.
    RequestVersion v = RequestVersion::create("r", HttpMethod::patch, "{{host}}/x", "{\"a\":1}", BodyType::json, true);
    v.markdown = "notes";
    v.historyEnabled = false;
    repo->saveVersion(v);
    RequestVersion bare = RequestVersion::create("r", HttpMethod::options, "", std::nullopt, BodyType::none);
    bare.sortOrder = 1;
    repo->saveVersion(bare);
    EXPECT_EQ(repo->getVersionsByRequestId("r"), (std::vector<RequestVersion>{v, bare}));
    // An unset history flag is stored as NULL. Only `bare` leaves it unset; the explicit false in
    // `v` must not turn into NULL, or the count would be 2.
    EXPECT_EQ(scalar("SELECT count(*) FROM request_versions WHERE history_enabled IS NULL"), 1);
}

TEST_F(RequestRepositoryTest, UpdateVersion_RewritesOnlyThatVersion) {
    RequestVersion v = RequestVersion::create("r", HttpMethod::get, "a", "body", BodyType::json);
    repo->saveVersion(v);
    v.method = HttpMethod::delete_;
    v.body = std::nullopt;
    v.bodyType = BodyType::none;
    repo->updateVersion(v);
    // This version was never saved. Updating it adds no row, so the list below still holds `v`
    // alone.
    repo->updateVersion(RequestVersion::create("r", HttpMethod::put, "ghost", std::nullopt, BodyType::none));
    EXPECT_EQ(repo->getVersionsByRequestId("r"), std::vector<RequestVersion>{v});
}

// Rows written by other tools or older releases: lenient where a reading rule exists, strict
// (the whole read fails with the factory's message) where the text names nothing we know.
struct VersionRowCase {
    const char* label;
    std::string method;
    std::string bodyTypeSql;
    // Left empty when the read is expected to throw; `error` is then the start of the message.
    std::optional<HttpMethod> expectedMethod;
    BodyType expectedBodyType;
    std::string error;
};

class VersionRowTest : public RequestRepositoryTest, public ::testing::WithParamInterface<VersionRowCase> {};

// Cases with an expected method must read one row, and the others must throw
// `std::invalid_argument`.
TEST_P(VersionRowTest, ReadsOrFailsAsTheRowDeserves) {
    insertVersionRow(GetParam().method, GetParam().bodyTypeSql);
    if (GetParam().expectedMethod) {
        const auto versions = repo->getVersionsByRequestId("r");
        ASSERT_EQ(versions.size(), 1u);
        EXPECT_EQ(versions[0].method, *GetParam().expectedMethod);
        EXPECT_EQ(versions[0].bodyType, GetParam().expectedBodyType);
    } else {
        try {
            repo->getVersionsByRequestId("r");
            // Without this, a read that wrongly succeeds would let the test pass. FAIL records the
            // failure and returns, so the handler below does not see it.
            FAIL() << "read an invalid row";
        } catch (const std::invalid_argument& e) {
            // Searching backwards from position 0 can match only there, so this tests for a prefix
            // and leaves the rest of the message open.
            EXPECT_EQ(std::string(e.what()).rfind(GetParam().error, 0), 0u) << e.what();
        }
    }
}

// Methods and body types are both read without regard to case. They part ways on unknown text: a
// strange or blank method fails the read, while a strange or blank body type opens as none.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionRowTest,
    ::testing::Values(
        VersionRowCase{"LowerCaseMethod", "post", "'json'", HttpMethod::post, BodyType::json, ""},
        VersionRowCase{"UpperCaseBodyType", "PUT", "'JSON'", HttpMethod::put, BodyType::json, ""},
        VersionRowCase{"UnknownMethod", "FETCH", "'none'", std::nullopt, BodyType::none,
                       "Invalid HTTP method: \"FETCH\". Valid methods are: GET, POST"},
        VersionRowCase{"BlankMethod", "", "'none'", std::nullopt, BodyType::none, "Invalid HTTP method: \"\""},
        VersionRowCase{"UpperCaseNewerKind", "POST", "'Multipart-Form'", HttpMethod::post, BodyType::multipartForm,
                       ""},
        // Unknown kinds open as "none" with the kind kept aside: see UnknownBodyKind_OpensAndIsWrittenBackAsStored.
        VersionRowCase{"UnknownBodyType", "GET", "'protobuf'", HttpMethod::get, BodyType::none, ""},
        VersionRowCase{"BlankBodyType", "GET", "''", HttpMethod::get, BodyType::none, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RequestRepositoryTest, UnknownBodyKind_OpensAndIsWrittenBackAsStored) {
    // The space after \x01 also ends the escape; without it the "b" of "body" would be taken as
    // another hex digit.
    db().exec("INSERT INTO request_versions (id, request_id, version_name, method, url, body, body_type) VALUES "
              "('v', 'r', 'v1', 'POST', 'u', 'opaque \x01 body', 'protobuf')");
    std::vector<RequestVersion> versions = repo->getVersionsByRequestId("r");
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].unknownBodyType, "protobuf");
    EXPECT_EQ(versions[0].body, "opaque \x01 body");
    EXPECT_EQ(versions[0].url, "u");

    versions[0].url = "edited";
    // Only the URL was changed, yet the update rewrites the row, so the kind kept aside has to be
    // written back; storing "none" would lose what the body is.
    repo->updateVersion(versions[0]);
    EXPECT_EQ(db().execAndGet("SELECT body_type || '|' || body || '|' || url FROM request_versions").getString(),
              "protobuf|opaque \x01 body|edited");
}

TEST_F(RequestRepositoryTest, BlankHeaderKeyRow_FailsTheRead) {
    // Three blanks become an empty key once trimmed, and the exception ends the whole read instead
    // of skipping the row.
    db().exec("INSERT INTO request_headers (id, request_id, key, value) VALUES ('1', 'r', '   ', 'v')");
    try {
        repo->getRequestHeaders("r");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Header key cannot be empty");
    }
}

// Runs on the plain database fixture, as it needs no request repository or stored request.
TEST_F(DatabaseTest, ScriptSave_StoresTypeByValueAndReplacesById) {
    SqliteScriptRepository scripts(*manager);
    Script s = Script::create("r", ScriptType::postResponse, "\n  pm.test()\n");
    scripts.save(s);
    s.code = "changed";
    // The same object keeps its id, so the second save overwrites the first and one row remains.
    scripts.save(s);
    EXPECT_EQ(scalar("SELECT count(*) FROM scripts"), 1);
    EXPECT_EQ(db().execAndGet("SELECT type || '|' || code FROM scripts").getString(), "post-response|changed");
}

} // namespace
} // namespace vantiro
