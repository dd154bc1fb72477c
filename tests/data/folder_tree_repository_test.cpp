/*
 * Tests the folder tree of a collection through SqliteFolderRepository: creating, renaming, moving
 * and removing folders, moving requests, and reading summaries and paths. A fixture seeds one
 * small tree, and level() prints one level of it as a string, so an expectation shows ids,
 * collections and order at once. Three parameterized suites reuse that tree for refused input, for
 * moves and for writes that fail part-way. The last two kinds of failure test compare the state
 * before and after and check that no transaction stays open, because an operation here spans
 * several tables and must apply wholly or not at all.
 */
#include "data/repositories/sqlite_collection_repository.h"
#include "data/repositories/sqlite_folder_repository.h"
#include "data/repositories/sqlite_request_repository.h"
#include "database_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

namespace vantiro {
namespace {

using testing_support::DatabaseTest;

// Two collections; in "a": folders f1 { f2 { f3 } } and g at the root, requests r0 (root), r1, r2 (in f1),
// r3 (in f2), r4 (in f3); "b" is empty. Ids are the names, so the expectations read as the tree.
class FolderTreeTest : public DatabaseTest {
protected:
    // Collections are saved before the folders and requests that name them. The last argument of
    // each helper call is the position within its level, counted from 0.
    void SetUp() override {
        DatabaseTest::SetUp();
        folders = std::make_unique<SqliteFolderRepository>(*manager);
        requests = std::make_unique<SqliteRequestRepository>(*manager);
        SqliteCollectionRepository collections(*manager);
        for (const char* id : {"a", "b"}) {
            Collection collection = Collection::create("w", id);
            // Replaces the generated id with the readable one; the same text also serves as the
            // collection's name.
            collection.id = id;
            collections.save(collection);
        }
        folder("f1", "a", std::nullopt, 0);
        folder("g", "a", std::nullopt, 1);
        folder("f2", "a", "f1", 0);
        folder("f3", "a", "f2", 0);
        request("r0", std::nullopt, 0);
        request("r1", "f1", 0);
        request("r2", "f1", 1);
        request("r3", "f2", 0);
        request("r4", "f3", 0);
    }

    // Stores the row as given, without the checks that create() makes. Tests rely on this to store
    // a folder whose parent does not exist yet, which is how they build cycles.
    void folder(const std::string& id, const std::string& collectionId, std::optional<std::string> parent, int order) {
        folders->save(Folder{id, collectionId, std::move(parent), "Folder " + id, order});
    }

    // Places the request in collection "a" and gives it one version and one header, so tests can
    // tell whether these follow a move and disappear with a removal.
    void request(const std::string& id, std::optional<std::string> folderId, int order) {
        HttpRequest r = HttpRequest::create("a", "Request " + id);
        r.id = id;
        r.folderId = std::move(folderId);
        r.sortOrder = order;
        requests->save(r);
        requests->saveVersion(
            RequestVersion::create(id, HttpMethod::get, "https://x/" + id, std::nullopt, BodyType::none));
        requests->saveRequestHeader(id, Header::create("Authorization", "token-" + id, true));
    }

    // "id@collection/parent#order" for each row of a level, in the stored order.
    std::string level(const std::string& table, const std::string& parentColumn, const std::string& parent) {
        // IS, unlike =, also matches NULL with NULL, so one statement serves both folders and the
        // root. Table and column names cannot be bound as parameters and are joined into the text.
        // There is no filter on the collection, so the root level lists collections "a" and "b"
        // together; the id breaks ties to keep the output stable.
        SQLite::Statement rows(db(), "SELECT id, collection_id, sort_order FROM " + table + " WHERE " + parentColumn +
                                         " IS ? ORDER BY sort_order, id");
        if (parent.empty()) {
            // Binding without a value binds NULL, which selects the rows at the root.
            rows.bind(1);
        } else {
            rows.bind(1, parent);
        }
        std::string out;
        while (rows.executeStep()) {
            // Each entry ends with a space, the last one too, so expected strings need that
            // trailing space.
            out += rows.getColumn(0).getString() + "@" + rows.getColumn(1).getString() + "#" +
                   std::to_string(rows.getColumn(2).getInt()) + " ";
        }
        return out;
    }
    // An empty folderId means the root level, here and in foldersIn.
    std::string requestsIn(const std::string& folderId) { return level("http_requests", "folder_id", folderId); }
    std::string foldersIn(const std::string& folderId) { return level("folders", "parent_folder_id", folderId); }

    std::unique_ptr<SqliteFolderRepository> folders;
    std::unique_ptr<SqliteRequestRepository> requests;
};

TEST_F(FolderTreeTest, Create_TrimsTheNameAndPlacesTheFolderLastInItsLevel) {
    // f1 already holds f2 at position 0, so the new folder gets 1.
    const Folder created = folders->create("a", std::string("f1"), "  Auth  ");
    EXPECT_EQ(created.name, "Auth");
    EXPECT_EQ(created.parentFolderId, std::optional<std::string>("f1"));
    EXPECT_EQ(foldersIn("f1"), "f2@a#0 " + created.id + "@a#1 ");
    // Collection "b" has no folders, so its numbering starts at 0 whatever the root of "a" holds.
    const Folder root = folders->create("b", std::nullopt, "First");
    EXPECT_EQ(root.sortOrder, 0);
}

// One call that must be refused, with the exact text of the std::invalid_argument it throws.
struct BadInputCase {
    const char* name;
    std::function<void(FolderRepository&)> operation;
    const char* message;
};

class FolderTreeBadInputTest : public FolderTreeTest, public testing::WithParamInterface<BadInputCase> {};

TEST_P(FolderTreeBadInputTest, IsRefusedWithItsMessageAndChangesNothing) {
    // Taken before the call; the same five levels are printed again afterwards, so a row added,
    // moved or renumbered in them makes the strings differ.
    const std::string before = foldersIn("") + foldersIn("f1") + foldersIn("f2") + requestsIn("") + requestsIn("f1");
    try {
        GetParam().operation(*folders);
        FAIL() << "not refused";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
    EXPECT_FALSE(manager->inTransaction());
    EXPECT_EQ(foldersIn("") + foldersIn("f1") + foldersIn("f2") + requestsIn("") + requestsIn("f1"), before);
    // level() does not print names, so a rename that slipped through has to be caught separately.
    EXPECT_EQ(scalar("SELECT count(*) FROM folders WHERE name = 'Folder f1'"), 1);
}

// The final function turns the name field into the test's name, so googletest needs each one to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderTreeBadInputTest,
    testing::Values(
        BadInputCase{"CreateBlank", [](FolderRepository& f) { f.create("a", std::nullopt, " \t "); },
                     "Folder name cannot be empty"},
        BadInputCase{"CreateInFolderOfOtherCollection", [](FolderRepository& f) { f.create("b", "f1", "x"); },
                     "Folder not found"},
        BadInputCase{"CreateInMissingCollection", [](FolderRepository& f) { f.create("zz", std::nullopt, "x"); },
                     "Collection not found"},
        BadInputCase{"RenameBlank", [](FolderRepository& f) { f.rename("f1", "   "); }, "Folder name cannot be empty"},
        BadInputCase{"RenameMissing", [](FolderRepository& f) { f.rename("nope", "x"); }, "Folder not found"},
        BadInputCase{"MoveFolderIntoItself",
                     [](FolderRepository& f) {
                         // The braces give the target collection, the target folder and the index
                         // within that level.
                         f.moveFolder("f1", {"a", "f1", 0});
                     },
                     "A folder cannot be moved into itself"},
        BadInputCase{"MoveFolderBelowItself",
                     [](FolderRepository& f) {
                         // f3 lies two levels below f1, by way of f2, so comparing only with f1
                         // itself or its direct children would let this cycle through.
                         f.moveFolder("f1", {"a", "f3", 0});
                     },
                     "A folder cannot be moved into itself"},
        BadInputCase{"MoveMissingFolder",
                     [](FolderRepository& f) {
                         f.moveFolder("nope", {"a", std::nullopt, 0});
                     },
                     "Folder not found"},
        BadInputCase{"MoveRequestToFolderOfOtherCollection",
                     [](FolderRepository& f) {
                         // f1 exists but belongs to "a", while the target names "b"; the mismatch
                         // is reported like a missing folder.
                         f.moveRequest("r0", {"b", "f1", 0});
                     },
                     "Folder not found"},
        BadInputCase{"MoveMissingRequest",
                     [](FolderRepository& f) {
                         f.moveRequest("nope", {"a", "f1", 0});
                     },
                     "Request not found"}),
    [](const testing::TestParamInfo<BadInputCase>& info) { return std::string(info.param.name); });

TEST_F(FolderTreeTest, GetByCollectionId_OrdersBySortOrderThenName) {
    // z ties with f1, f2 and f3 at sort order 0. Renamed to "A first", it sorts ahead of their
    // names, which begin with "Folder".
    folder("z", "a", std::nullopt, 0);
    folders->rename("z", "A first");
    std::vector<std::string> ids;
    for (const Folder& f : folders->getByCollectionId("a")) {
        ids.push_back(f.id);
    }
    // The order runs over the whole collection, not level by level: all folders at 0 come first,
    // and g at 1 ends the list although it is at the root.
    EXPECT_EQ(ids, (std::vector<std::string>{"z", "f1", "f2", "f3", "g"}));
}

TEST_F(FolderTreeTest, Rename_TrimsAndKeepsThePlace) {
    folders->rename("f2", "  Users ");
    const std::vector<Folder> stored = folders->getByCollectionId("a");
    const auto renamed = std::find_if(stored.begin(), stored.end(), [](const Folder& f) { return f.id == "f2"; });
    // Guards the dereferences below, which would be undefined on the end iterator.
    ASSERT_NE(renamed, stored.end());
    EXPECT_EQ(renamed->name, "Users");
    EXPECT_EQ(foldersIn("f1"), "f2@a#0 ");
}

TEST_F(FolderTreeTest, RemoveWithContents_DeletesTheSubtreeWithEverythingOfItsRequestsAndNothingElse) {
    // r1 and r2 in f1, r3 in f2 and r4 in f3 make 4; r0 at the root is outside the subtree.
    EXPECT_EQ(folders->countRequestsWithin("f1"), 4);
    std::vector<std::string> removed = folders->removeWithContents("f1");
    // Sorted because the order of the returned ids is not part of what is tested.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{"r1", "r2", "r3", "r4"}));
    // g keeps position 1: removing f1 leaves a gap and does not renumber the remaining siblings.
    EXPECT_EQ(foldersIn(""), "g@a#1 ");
    EXPECT_EQ(scalar("SELECT count(*) FROM folders"), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM http_requests"), 1);
    for (const char* table : {"request_headers", "request_versions"}) {
        // Headers and versions are counted on their own, since rows left without a request would
        // not show in the counts above. The seed gives r0 one of each, and both must survive.
        EXPECT_EQ(scalar(std::string("SELECT count(*) FROM ") + table + " WHERE request_id != 'r0'"), 0) << table;
        EXPECT_EQ(scalar(std::string("SELECT count(*) FROM ") + table + " WHERE request_id = 'r0'"), 1) << table;
    }
}

TEST_F(FolderTreeTest, RemoveWithContents_EndsOnAStoredCycleOfParents) {
    // x names y as parent and y names x, so a walk down the tree comes back to its start. It must
    // end, count rx once and still delete both folders.
    folder("x", "a", "y", 0);
    folder("y", "a", "x", 0);
    request("rx", "x", 0);
    EXPECT_EQ(folders->countRequestsWithin("y"), 1);
    EXPECT_EQ(folders->removeWithContents("y"), std::vector<std::string>{"rx"});
    EXPECT_EQ(scalar("SELECT count(*) FROM folders WHERE id IN ('x', 'y')"), 0);
}

// One move and the level expected afterwards. Only the level the item lands in is compared, not
// the one it left.
struct MoveCase {
    const char* name;
    bool folder; // moves a folder, else a request
    const char* id;
    // Target collection, target folder (none for the root) and index in that level.
    TreePlace place;
    // The level the item lands in, as requestsIn / foldersIn print it.
    const char* landedParent;
    const char* landed;
};

class FolderTreeMoveTest : public FolderTreeTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(FolderTreeMoveTest, RewritesPlaceAndTheOrderOfTheLevelItLandsIn) {
    // For a folder the expected string is printed from the folders table, for a request from
    // http_requests; the two are numbered independently.
    const MoveCase& c = GetParam();
    if (c.folder) {
        folders->moveFolder(c.id, c.place);
        EXPECT_EQ(foldersIn(c.landedParent), c.landed);
    } else {
        folders->moveRequest(c.id, c.place);
        EXPECT_EQ(requestsIn(c.landedParent), c.landed);
        // Its version and headers go with it.
        EXPECT_EQ(scalar("SELECT count(*) FROM request_versions WHERE request_id = ?", c.id), 1);
        EXPECT_EQ(scalar("SELECT count(*) FROM request_headers WHERE request_id = ?", c.id), 1);
    }
}

// The index applies once the item has been taken out of its level: r1 moved to index 1 of f1
// leaves r2 alone, then lands behind it, giving r2, r1. An index past the end, such as 99,
// appends. In RequestToOtherCollection both r0 and r1 show #0, because the printed root covers two
// collections that are numbered separately.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderTreeMoveTest,
    testing::Values(MoveCase{"RequestReorderedDown", false, "r1", {"a", "f1", 1}, "f1", "r2@a#0 r1@a#1 "},
                    MoveCase{"RequestReorderedUp", false, "r2", {"a", "f1", 0}, "f1", "r2@a#0 r1@a#1 "},
                    MoveCase{"RequestIntoFolderBetween", false, "r0", {"a", "f1", 1}, "f1", "r1@a#0 r0@a#1 r2@a#2 "},
                    MoveCase{"RequestPastTheEndAppends", false, "r3", {"a", "f1", 99}, "f1", "r1@a#0 r2@a#1 r3@a#2 "},
                    MoveCase{"RequestToRoot", false, "r4", {"a", std::nullopt, 0}, "", "r4@a#0 r0@a#1 "},
                    MoveCase{"RequestToOtherCollection", false, "r1", {"b", std::nullopt, 0}, "", "r0@a#0 r1@b#0 "},
                    MoveCase{"FolderReordered", true, "g", {"a", std::nullopt, 0}, "", "g@a#0 f1@a#1 "},
                    MoveCase{"FolderIntoSibling", true, "g", {"a", "f1", 0}, "f1", "g@a#0 f2@a#1 "},
                    MoveCase{"FolderOutToRoot", true, "f3", {"a", std::nullopt, 1}, "", "f1@a#0 f3@a#1 g@a#2 "}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(FolderTreeTest, MoveFolderToOtherCollection_TakesItsSubfoldersAndRequests) {
    folders->moveFolder("f2", {"b", std::nullopt, 0});
    // f2 starts at 0 in "b" and is printed between f1 and g, since the level is sorted by position
    // and then id.
    EXPECT_EQ(foldersIn(""), "f1@a#0 f2@b#0 g@a#1 ");
    // f3 keeps f2 as its parent and changes only its collection; requests r3 and r4 do the same.
    EXPECT_EQ(foldersIn("f2"), "f3@b#0 ");
    EXPECT_EQ(requestsIn("f2"), "r3@b#0 ");
    EXPECT_EQ(requestsIn("f3"), "r4@b#0 ");
    EXPECT_EQ(requestsIn("f1"), "r1@a#0 r2@a#1 ");
}

TEST_F(FolderTreeTest, RequestSummaries_CarryTheFirstVersionAndStayInTheWorkspace) {
    RequestVersion later =
        RequestVersion::create("r1", HttpMethod::delete_, "https://later", std::nullopt, BodyType::none);
    later.sortOrder = -1; // the first by order, though saved last
    requests->saveVersion(later);
    // A request without versions must still be listed, with an empty method.
    HttpRequest bare = HttpRequest::create("b", "No versions");
    requests->save(bare);
    Collection elsewhere = Collection::create("other-workspace", "Elsewhere");
    SqliteCollectionRepository(*manager).save(elsewhere);
    // Lies in a collection of another workspace and must not appear among the summaries of "w".
    requests->save(HttpRequest::create(elsewhere.id, "Not here"));

    std::map<std::string, RequestSummary> byId;
    for (const RequestSummary& summary : folders->getRequestSummaries("w")) {
        byId[summary.id] = summary;
    }
    // Five seeded requests and the bare one make 6. Checking the size first matters because
    // operator[] below would silently add an empty summary for a missing id.
    ASSERT_EQ(byId.size(), 6u);
    EXPECT_EQ(byId["r1"].method, "DELETE");
    EXPECT_EQ(byId["r1"].url, "https://later");
    EXPECT_EQ(byId["r1"].folderId, std::optional<std::string>("f1"));
    EXPECT_EQ(byId["r2"].url, "https://x/r2");
    EXPECT_EQ(byId[bare.id].method, "");
    EXPECT_EQ(byId[bare.id].collectionId, "b");
    EXPECT_EQ(folders->getByWorkspaceId("w").size(), 4u);
    EXPECT_TRUE(folders->getByWorkspaceId("other-workspace").empty());
}

TEST_F(FolderTreeTest, FindRequestPlace_GivesTheFoldersFromTheRootDown) {
    // The expected fields are collection id, folder ids, collection name and folder names, with
    // both folder lists running from the outermost folder inwards.
    EXPECT_EQ(folders->findRequestPlace("r4"),
              (RequestPlace{"a", {"f1", "f2", "f3"}, "a", {"Folder f1", "Folder f2", "Folder f3"}}));
    EXPECT_EQ(folders->findRequestPlace("r0"), (RequestPlace{"a", {}, "a", {}}));
    EXPECT_EQ(folders->findRequestPlace("nope"), std::nullopt);
    folder("x", "a", "y", 0);
    folder("y", "a", "x", 0);
    request("rx", "x", 0);
    // Going up from x leads to y and then back to x, where the walk must stop. Each folder appears
    // once, and the outermost one reached, y, comes first.
    EXPECT_EQ(folders->findRequestPlace("rx"), (RequestPlace{"a", {"y", "x"}, "a", {"Folder y", "Folder x"}}));
}

// A write forced to fail part-way through each operation leaves the file exactly as it was.
struct FailureCase {
    const char* name;
    std::function<void(FolderRepository&)> operation;
    // The event, table and condition are handed to failWrites and choose which write fails. The
    // condition is SQL over the OLD and NEW row; "1" holds for every row.
    const char* event;
    const char* table;
    const char* when;
};

class FolderTreeFailureTest : public FolderTreeTest, public testing::WithParamInterface<FailureCase> {
protected:
    // Joins every column of every row in the four tables, in rowid order, so a change in a field
    // that level() leaves out is noticed as well.
    std::string snapshot() {
        std::string out;
        for (const char* table : {"folders", "http_requests", "request_headers", "request_versions"}) {
            SQLite::Statement rows(db(), std::string("SELECT * FROM ") + table + " ORDER BY rowid");
            while (rows.executeStep()) {
                for (int i = 0; i < rows.getColumnCount(); ++i) {
                    out += rows.getColumn(i).getString() + "|";
                }
                out += ";";
            }
            out += "\n";
        }
        return out;
    }
};

TEST_P(FolderTreeFailureTest, FailurePartWay_LeavesTheOldPlace) {
    const std::string before = snapshot();
    // Set up after the seeding and the first snapshot, so that only the operation under test can
    // run into it.
    failWrites(GetParam().event, GetParam().table, GetParam().when);
    try {
        GetParam().operation(*folders);
        FAIL() << "the injected failure did not fire";
    } catch (const SQLite::Exception& e) {
        // Checks the text too, because some other SQLite error would otherwise pass for the
        // planned one.
        EXPECT_NE(std::string(e.what()).find("injected failure"), std::string::npos) << e.what();
    }
    // The rollback must be complete when the exception reaches the caller: no open transaction,
    // and the tables equal to the first snapshot.
    EXPECT_FALSE(manager->inTransaction());
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderTreeFailureTest,
    testing::Values(
        // The requests and their versions are gone by the time the folders are deleted.
        FailureCase{"RemoveWithContents", [](FolderRepository& f) { f.removeWithContents("f1"); }, "DELETE", "folders",
                    "1"},
        // The request has its new place; renumbering its new siblings fails.
        FailureCase{"MoveRequest",
                    [](FolderRepository& f) {
                        // Inserting r0 at 0 pushes r1 to 1 and r2 to 2, so failing on r2 strikes
                        // after earlier writes have been made.
                        f.moveRequest("r0", {"a", "f1", 0});
                    },
                    "UPDATE", "http_requests", "OLD.id = 'r2'"},
        // The subtree's requests and folders have changed collection; placing the folder fails.
        FailureCase{"MoveFolderAcrossCollections",
                    [](FolderRepository& f) {
                        // The update that takes f1 from "a" to "b" has different OLD and NEW
                        // collections and passes the condition. The later one, which sets its
                        // place, leaves the collection unchanged and fails.
                        f.moveFolder("f1", {"b", std::nullopt, 0});
                    },
                    "UPDATE", "folders", "OLD.id = 'f1' AND NEW.collection_id = OLD.collection_id"},
        FailureCase{"CreateFolder", [](FolderRepository& f) { f.create("a", std::nullopt, "New"); }, "INSERT",
                    "folders", "1"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantiro
