/*
 * Imports the same small collection from two source formats and checks that scripts are stored
 * with their owners and run in the order collection, outer folder, inner folder, request. Each
 * fixture is parsed and converted, then persisted to a fresh database. A run plan is loaded from
 * that database and another straight from the import, and both must list the same scripts for each
 * phase. A last test converts one source without a database and checks its warnings.
 */
#include "data/database/database_manager.h"
#include "data/repositories/sqlite_collection_repository.h"
#include "data/repositories/sqlite_environment_repository.h"
#include "data/repositories/sqlite_folder_repository.h"
#include "data/repositories/sqlite_request_repository.h"
#include "data/repositories/sqlite_script_repository.h"
#include "imports/core/default_import_converter.h"
#include "imports/core/import_service.h"
#include "imports/import_test_support.h"
#include "imports/sources/bruno/bruno_parser.h"
#include "imports/sources/postman/postman_parser.h"
#include "runner/run_plan_loader.h"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantiro {
namespace {

using testing::TempDir;
using testing::testData;

// The same small collection in both sources: scripts on the collection, on a folder Outer and on its folder Inner,
// a request Own inside Inner with a test of its own, and a request Root at the top without any.
struct OwnerFixture {
    const char* name;
    const char* path;
    std::vector<std::string> ownPreRequest; // the phases as Own runs them, by script name
    std::vector<std::string> ownPostResponse;
    std::vector<std::string> ownTests;
    // For Postman 2 for the collection, 1 each for Outer, Inner and Own, which makes 5. Bruno has
    // a post-response script on Outer as well, which makes 6.
    int storedScripts; // rows in the scripts table after the import
};

class OwnerScriptsImportTest : public ::testing::TestWithParam<OwnerFixture> {
protected:
    // The initializers follow the order of the members: the directory comes first because the
    // database path is built from it, and the database comes before the repositories that take it.
    OwnerScriptsImportTest()
        : m_database(m_dir.path() / "support"), m_collections(m_database), m_folders(m_database),
          m_requests(m_database), m_environments(m_database), m_scripts(m_database) {
        m_database.initialize();
        // Both parsers are registered for every fixture and the import is given only a path, so
        // finding the right format is part of what is tested. The list is filled with push_back
        // because unique_ptr can't be copied out of an initializer list.
        std::vector<std::unique_ptr<ImportParser>> parsers;
        parsers.push_back(std::make_unique<BrunoParser>());
        parsers.push_back(std::make_unique<PostmanParser>());
        m_service =
            std::make_unique<ImportService>(std::move(parsers), std::make_unique<DefaultImportConverter>(), m_database,
                                            m_collections, m_folders, m_requests, m_environments, m_scripts);
    }

    // Gives the converted result only; the test passes it to persist as a separate step and reuses
    // the same object for the in-memory plan.
    ImportResult import() { return m_service->importFromPath(testData(GetParam().path), "ws"); }

    // Returns a reference into the plan, so the plan must outlive it. A missing name throws, which
    // ends the test with the name in the message instead of dereferencing end().
    static const RunItem& itemNamed(const RunPlan& plan, const std::string& name) {
        const auto it = std::find_if(plan.items.begin(), plan.items.end(),
                                     [&name](const RunItem& item) { return item.name == name; });
        if (it == plan.items.end()) {
            throw std::runtime_error("no request " + name);
        }
        return *it;
    }

    // Keeps the order, so comparing the names also checks the order in which the scripts run.
    static std::vector<std::string> names(const std::vector<ScriptSource>& scripts) {
        std::vector<std::string> result;
        for (const ScriptSource& script : scripts) {
            result.push_back(script.name);
        }
        return result;
    }

    // Reads the first column of the first row without checking that there is one, so the query
    // must always give a row, as SELECT COUNT(*) does.
    int count(const std::string& sql) {
        SQLite::Statement query(m_database.database(), sql);
        query.executeStep();
        return query.getColumn(0).getInt();
    }

    // Declared first and so destroyed last, after the database that keeps its files in it.
    TempDir m_dir;
    DatabaseManager m_database;
    SqliteCollectionRepository m_collections;
    SqliteFolderRepository m_folders;
    SqliteRequestRepository m_requests;
    SqliteEnvironmentRepository m_environments;
    SqliteScriptRepository m_scripts;
    std::unique_ptr<ImportService> m_service;
};

TEST_P(OwnerScriptsImportTest, ScriptsAreStoredWithTheirOwnersAndRunCollectionFoldersRequest) {
    const ImportResult result = import();
    ASSERT_FALSE(result.hasErrors());
    ASSERT_EQ(result.collections.size(), 1U);
    m_service->persist(result);
    const ImportedCollection& imported = result.collections[0];
    const std::string& collectionId = imported.collection.id;

    // Each script is stored once, with its owner; no request holds a copy of the collection's or a folder's.
    EXPECT_EQ(count("SELECT COUNT(*) FROM scripts"), GetParam().storedScripts);
    // The collection has one script for the pre-request phase and one for the tests, both named
    // "collection Owners".
    EXPECT_EQ(m_scripts.getByOwner({ScriptOwner::Kind::collection, collectionId}).size(), 2U);
    // Root owns nothing although it runs the collection's scripts: what a request inherits is put
    // together when the plan is loaded, not when it is stored.
    for (const ImportedRequest& request : imported.requests) {
        const std::vector<Script> own = m_scripts.getByOwner({ScriptOwner::Kind::request, request.request.id});
        EXPECT_EQ(own.size(), request.request.name == "Own" ? 1U : 0U) << request.request.name;
    }

    // The app's order (from the database) and a run of the file in memory agree.
    const RunPlan stored = RunPlanLoader::fromDatabase(m_database, collectionId);
    const RunPlan inMemory = RunPlanLoader::fromImport(imported);
    for (const RunPlan* plan : {&stored, &inMemory}) {
        const RunItem& own = itemNamed(*plan, "Own");
        // Outer has no test script and Inner has only that, so each folder shows up in the phases
        // it has a script for and is passed over in the others.
        EXPECT_EQ(names(own.preRequest), GetParam().ownPreRequest);
        EXPECT_EQ(names(own.postResponse), GetParam().ownPostResponse);
        EXPECT_EQ(names(own.tests), GetParam().ownTests);
        const RunItem& root = itemNamed(*plan, "Root");
        // Root lies outside both folders, so only the collection's scripts reach it.
        EXPECT_EQ(names(root.preRequest), std::vector<std::string>{"collection Owners"});
        EXPECT_EQ(names(root.tests), std::vector<std::string>{"collection Owners"});
    }
    // Compares the whole script sources and not just their names, so a script that changed on its
    // way through the database would be noticed.
    for (const char* name : {"Own", "Root"}) {
        EXPECT_EQ(itemNamed(stored, name).preRequest, itemNamed(inMemory, name).preRequest) << name;
        EXPECT_EQ(itemNamed(stored, name).postResponse, itemNamed(inMemory, name).postResponse) << name;
        EXPECT_EQ(itemNamed(stored, name).tests, itemNamed(inMemory, name).tests) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, OwnerScriptsImportTest,
                         ::testing::Values(OwnerFixture{"Postman",
                                                        "postman/owners.postman_collection.json",
                                                        {"collection Owners", "folder Outer"},
                                                        {},
                                                        {"collection Owners", "folder Inner", "request Own"},
                                                        5},
                                           OwnerFixture{"Bruno",
                                                        "bruno/owners-bru",
                                                        {"collection Owners", "folder Outer"},
                                                        {"folder Outer"},
                                                        {"collection Owners", "folder Inner", "request Own"},
                                                        6}),
                         [](const ::testing::TestParamInfo<OwnerFixture>& info) {
                             return std::string(info.param.name);
                         });

// Outer's empty test event is left out, named with its folder, and costs no other script.
TEST(OwnerScriptsImportWarnings, EmptyFolderEvent_WarnedOnceWithItsFolder) {
    std::vector<std::unique_ptr<ImportParser>> parsers;
    parsers.push_back(std::make_unique<PostmanParser>());
    const ImportResult result =
        convertImportPath(parsers, DefaultImportConverter(), testData("postman/owners.postman_collection.json"), "ws");
    // The whole list is compared, so a second warning, or the same one twice, fails the test too.
    EXPECT_EQ(result.issues,
              (std::vector<ImportIssue>{ImportIssue::warning("Empty test script in folder \"Outer\", skipping")}));
}

} // namespace
} // namespace vantiro
