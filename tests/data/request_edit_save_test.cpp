/*
 * Checks that saving a request's version and its header lines is a single step: both are stored,
 * or both stay as they were. The first test covers a create and then an update that succeed. The
 * parameterised test stores an earlier state, makes one kind of write fail through `failWrites`,
 * and compares the state after the failed save with a snapshot taken before it.
 */
#include "data/repositories/sqlite_request_repository.h"
#include "database_test_support.h"

#include <gtest/gtest.h>

namespace vantiro {
namespace {

using testing_support::DatabaseTest;

// An edit of a request stores its version and its header lines together, or nothing at all.
class RequestEditSaveTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        repo = std::make_unique<SqliteRequestRepository>(*manager);
    }

    std::unique_ptr<SqliteRequestRepository> repo;
};

TEST_F(RequestEditSaveTest, UpdateAndCreate_StoreVersionAndHeadersInOrder) {
    const RequestVersion created =
        RequestVersion::create("r", HttpMethod::post, "https://a.test/x", std::string("{}"), BodyType::json);
    // `true` creates the version, `false` further down updates it. "B" is put before "A", and "A"
    // is disabled, so a sorted list or a lost flag would show.
    repo->saveVersionWithHeaders(created, true, {Header::create("B", "2"), Header::create("A", "1", false)});
    ASSERT_EQ(repo->getVersionsByRequestId("r"), std::vector<RequestVersion>{created});
    EXPECT_EQ(repo->getRequestHeaders("r"),
              (std::vector<Header>{Header::create("B", "2"), Header::create("A", "1", false)}));

    RequestVersion edited = created;
    edited.method = HttpMethod::get;
    edited.url = "https://a.test/y";
    edited.body.reset();
    edited.bodyType = BodyType::none;
    // The single header replaces both earlier ones, and the cleared body must read back as absent.
    repo->saveVersionWithHeaders(edited, false, {Header::create("C", "3")});
    EXPECT_EQ(repo->getVersionsByRequestId("r"), std::vector<RequestVersion>{edited});
    EXPECT_EQ(repo->getRequestHeaders("r"), std::vector<Header>{Header::create("C", "3")});
}

// `versionStored` decides whether the save under test updates an existing version or creates one;
// `event`, `table` and `when` tell `failWrites` which write to break.
struct FailureCase {
    const char* name;
    bool versionStored;
    const char* event;
    const char* table;
    const char* when;
};

class RequestEditSaveFailureTest : public RequestEditSaveTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RequestEditSaveFailureTest, FailurePartWay_KeepsThePreviousVersionAndHeaders) {
    const FailureCase& c = GetParam();
    RequestVersion before =
        RequestVersion::create("r", HttpMethod::get, "https://a.test/old", std::nullopt, BodyType::none);
    if (c.versionStored) {
        repo->saveVersion(before);
    }
    // Stored in the create case as well, so there the request has old headers but no version yet.
    repo->saveRequestHeader("r", Header::create("Accept", "*/*"));
    repo->saveRequestHeader("r", Header::create("X-Old", "1"));
    // A snapshot serves both kinds of case: when no version was stored, the expected list is
    // simply empty.
    const auto versionsBefore = repo->getVersionsByRequestId("r");
    const auto headersBefore = repo->getRequestHeaders("r");

    // An update must carry the id of the stored version, so it starts as a copy; a create gets a
    // version of its own.
    RequestVersion next = c.versionStored ? before
                                          : RequestVersion::create("r", HttpMethod::put, "https://a.test/new",
                                                                   std::string("{}"), BodyType::json);
    next.url = "https://a.test/new";
    failWrites(c.event, c.table, c.when);
    // In the cases that fail on "Fails", "Accept" precedes it in the list, so the error arrives in
    // the middle of the headers and only a rollback can restore the old ones.
    EXPECT_THROW(repo->saveVersionWithHeaders(next, !c.versionStored,
                                              {Header::create("Accept", "text/html"), Header::create("Fails", "x"),
                                               Header::create("Never", "written")}),
                 SQLite::Exception);

    // Checked before the reads because a transaction left open would let them see uncommitted rows
    // and would swallow later writes.
    EXPECT_FALSE(manager->inTransaction());
    EXPECT_EQ(repo->getVersionsByRequestId("r"), versionsBefore);
    EXPECT_EQ(repo->getRequestHeaders("r"), headersBefore);
}

// The condition reads NEW for inserts but OLD for deletes, since a deleted row has no new values;
// "1" fails on whichever row comes first. "X-Old" is the second stored header, so that delete can
// fail after "Accept" has already gone.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestEditSaveFailureTest,
    ::testing::Values(
        FailureCase{"UpdateThenSecondHeaderFails", true, "INSERT", "request_headers", "NEW.key = 'Fails'"},
        FailureCase{"CreateThenSecondHeaderFails", false, "INSERT", "request_headers", "NEW.key = 'Fails'"},
        FailureCase{"UpdateFailsBeforeHeaders", true, "UPDATE", "request_versions", "1"},
        FailureCase{"OldHeadersCannotBeDeleted", true, "DELETE", "request_headers", "OLD.key = 'X-Old'"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantiro
