/*
 * Checks scripts and variables that belong to a collection, a folder or a request. SetUp inserts a
 * small tree by hand, after which `put` sets scripts through the repository. One group of tests
 * reads scripts back by owner, or as the chain that applies to a request; the other sets
 * collection variables one at a time over a list stored with `replaceAll`. Owners outside the
 * tested path exist to show that their scripts and values stay out.
 */
#include "data/repositories/sqlite_collection_variable_repository.h"
#include "data/repositories/sqlite_script_repository.h"
#include "database_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vantiro {
namespace {

using testing_support::DatabaseTest;

// A collection "Shop" with folders Outer > Inner, the request "Buy" inside Inner, and a request elsewhere.
class ScriptOwnerTest : public DatabaseTest {
protected:
    // The ids matter to the tests below: "r" lies in "inner", which lies in "outer", while "side"
    // is a sibling of "outer" and "r2" sits in "c2" with no folder.
    void SetUp() override {
        DatabaseTest::SetUp();
        scripts = std::make_unique<SqliteScriptRepository>(*manager);
        variables = std::make_unique<SqliteCollectionVariableRepository>(*manager);
        db().exec("INSERT INTO collections (id, workspace_id, name) VALUES ('c', 'w', 'Shop'), ('c2', 'w', 'Other')");
        db().exec("INSERT INTO folders (id, collection_id, parent_folder_id, name) VALUES "
                  "('outer', 'c', NULL, 'Outer'), ('inner', 'c', 'outer', 'Inner'), ('side', 'c', NULL, 'Side')");
        db().exec("INSERT INTO http_requests (id, collection_id, name, folder_id) VALUES "
                  "('r', 'c', 'Buy', 'inner'), ('r2', 'c2', 'Else', NULL)");
    }

    // Setting goes by owner and type, so a second call with the same pair replaces the script, and
    // blank code removes it.
    void put(ScriptOwner::Kind kind, const std::string& id, ScriptType type, const std::string& code) {
        scripts->setScript(ScriptOwner{kind, id}, type, code);
    }

    std::unique_ptr<SqliteScriptRepository> scripts;
    std::unique_ptr<SqliteCollectionVariableRepository> variables;
};

TEST_F(ScriptOwnerTest, RunChain_IsCollectionThenFoldersOuterToInnerThenRequest) {
    // Set in an order unlike the expected one, so the chain has to come from the folder tree.
    // "inner" holds a test script and the rest are pre-request ones, which shows that the chain
    // covers both types.
    put(ScriptOwner::Kind::request, "r", ScriptType::preRequest, "request");
    put(ScriptOwner::Kind::folder, "inner", ScriptType::test, "inner");
    put(ScriptOwner::Kind::collection, "c", ScriptType::preRequest, "collection");
    put(ScriptOwner::Kind::folder, "outer", ScriptType::preRequest, "outer");
    // This and the next two belong to a sibling folder, another collection and another request,
    // and must not appear in the chain of "r".
    put(ScriptOwner::Kind::folder, "side", ScriptType::preRequest, "not on the path");
    put(ScriptOwner::Kind::collection, "c2", ScriptType::preRequest, "other collection");
    put(ScriptOwner::Kind::request, "r2", ScriptType::preRequest, "other request");

    std::vector<std::string> order;
    for (const OwnedScript& owned : scripts->getRunChain("r")) {
        order.push_back(owned.ownerName + ":" + owned.script.code);
    }
    // Each entry carries its owner's name as well as the script, so this checks the pairing along
    // with the order.
    EXPECT_EQ(order, (std::vector<std::string>{"Shop:collection", "Outer:outer", "Inner:inner", "Buy:request"}));
}

TEST_F(ScriptOwnerTest, SetScript_ReplacesTheOwnersScriptOfThatTypeAndBlankRemovesIt) {
    put(ScriptOwner::Kind::folder, "inner", ScriptType::test, "first");
    put(ScriptOwner::Kind::folder, "inner", ScriptType::preRequest, "kept");
    put(ScriptOwner::Kind::folder, "inner", ScriptType::test, "second");
    std::vector<Script> stored = scripts->getByOwner(ScriptOwner{ScriptOwner::Kind::folder, "inner"});
    // Three calls leave two scripts, as "second" replaced "first". The index below relies on the
    // pre-request script being listed before the test script.
    ASSERT_EQ(stored.size(), 2U);
    EXPECT_EQ(stored[1].code, "second");
    // A script belonging to a folder names that folder and leaves its request id empty.
    EXPECT_EQ(stored[1].folderId, std::optional<std::string>("inner"));
    EXPECT_TRUE(stored[1].requestId.empty());

    // Code made only of blanks and a line break counts as empty, so the script goes; the
    // pre-request one of the same folder stays.
    put(ScriptOwner::Kind::folder, "inner", ScriptType::test, "  \n ");
    stored = scripts->getByOwner(ScriptOwner{ScriptOwner::Kind::folder, "inner"});
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored[0].code, "kept");
}

TEST_F(ScriptOwnerTest, DeletingAnOwner_DeletesItsScriptsOnly) {
    // SQLite enforces foreign keys per connection and only while they are switched on. The folder
    // is deleted straight from its table, so removing its script is left to the database, not to
    // repository code.
    db().exec("PRAGMA foreign_keys = ON");
    put(ScriptOwner::Kind::folder, "inner", ScriptType::test, "folder");
    put(ScriptOwner::Kind::collection, "c2", ScriptType::test, "collection");
    db().exec("DELETE FROM folders WHERE id = 'inner'");
    // The remaining script is the one of "c2".
    EXPECT_EQ(scalar("SELECT count(*) FROM scripts"), 1);
}

TEST_F(ScriptOwnerTest, CollectionVariables_SetAddsAtTheEndUpdatesInPlaceAndRemoves) {
    variables->replaceAll("c", {CollectionVariable::create("c", "base", "https://a.test"),
                                CollectionVariable::create("ignored", "page", "1")});
    // "token" is new and goes to the end, whereas the next call changes "base" where it stands, so
    // "base" stays first.
    variables->setValue("c", "token", std::string("t1"));
    variables->setValue("c", "base", std::string("https://b.test"));
    // An empty optional removes "page" from "c"; the "page" set in "c2" below must not show up in
    // the list of "c".
    variables->setValue("c", "page", std::nullopt);
    variables->setValue("c2", "page", std::string("other"));

    std::vector<std::string> listed;
    for (const CollectionVariable& variable : variables->getByCollectionId("c")) {
        listed.push_back(variable.key + "=" + variable.value);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"base=https://b.test", "token=t1"}));
    // A key with a space is refused with an exception.
    EXPECT_THROW(variables->setValue("c", "bad key", std::string("x")), std::invalid_argument);
}

// What the collection's Variables tab edits comes back as stored, and a script's new value keeps the flags.
TEST_F(ScriptOwnerTest, CollectionVariables_KeepEnabledAndSecretAcrossAValueSetByAScript) {
    CollectionVariable token = CollectionVariable::create("c", "token", "t0");
    // One variable is secret and the other disabled, so each flag is seen to survive in a row
    // where it was changed.
    token.secret = true;
    CollectionVariable off = CollectionVariable::create("c", "off", "x");
    off.enabled = false;
    // Places "off" after "token", so the order of the final comparison does not hang on a tie.
    off.sortOrder = 1;
    variables->replaceAll("c", {token, off});
    variables->setValue("c", "token", std::string("t1"));
    // Only the value changes in the expected copy; the comparison would fail if setting it had
    // reset the secret flag or moved the row.
    token.value = "t1";
    EXPECT_EQ(variables->getByCollectionId("c"), (std::vector<CollectionVariable>{token, off}));
}

} // namespace
} // namespace vantiro
