/*
 * Imports real Postman and Bruno collections into a temporary database and tries each request
 * script they contain on the script runtime. A script is first compiled; if that works, it runs
 * once with its own variables and report, and with a canned response unless it is a pre-request
 * script. Counters gathered over the nested loops separate unsupported async scripts, runs that
 * used an unknown name and runs that ended otherwise. The test then prints a summary and requires
 * a minimum share of runs without a ReferenceError.
 */
#include "data/database/database_manager.h"
#include "data/repositories/sqlite_collection_repository.h"
#include "data/repositories/sqlite_environment_repository.h"
#include "data/repositories/sqlite_folder_repository.h"
#include "data/repositories/sqlite_request_repository.h"
#include "data/repositories/sqlite_script_repository.h"
#include "imports/core/default_import_converter.h"
#include "imports/core/import_service.h"
#include "imports/sources/bruno/bruno_parser.h"
#include "imports/sources/postman/postman_parser.h"
#include "imports/import_test_support.h"
#include "scripting/script_runtime.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace vantiro {
namespace {

namespace fs = std::filesystem;

// VANTIRO_CORPUS in the environment points a worktree that has no corpus beside it at one elsewhere.
const fs::path kCorpus = std::getenv("VANTIRO_CORPUS") != nullptr ? fs::path(std::getenv("VANTIRO_CORPUS"))
                                                                   : fs::path(VANTIRO_CORPUS_DIR);

// A response most API scripts can read without failing for lack of data: JSON with the usual members.
HttpResponse cannedResponse() {
    // The members are common names with empty lists and short values, so a script that reads
    // data.items or access_token finds something of a plausible type.
    HttpResponse response;
    response.statusCode = 200;
    response.headers = {{"content-type", "application/json"}, {"x-request-id", "r1"}};
    response.body = R"({"id":1,"token":"t","access_token":"a","data":{"id":1,"token":"t","items":[]},"items":[],)"
                    R"("results":[],"message":"ok","success":true,"status":"ok"})";
    response.durationMs = 12;
    return response;
}

// Every script stored by importing the real collections of the corpus compiles (async ones are reported as
// unsupported), and nearly all of them run against a canned response without using a name the runtime lacks.
TEST(CorpusScriptsTest, EveryScriptCompiles_AndNearlyAllRunWithoutAReferenceError) {
    // Skips instead of failing, so the suite can still run on a machine without the corpus.
    if (!fs::is_directory(kCorpus)) {
        GTEST_SKIP() << "no corpus at " << kCorpus;
    }
    // Declared before the database and so destroyed after it; the repositories, declared later, go
    // first. The database is therefore closed before its folder is removed.
    testing::TempDir dir;
    DatabaseManager database(dir.path() / "support");
    database.initialize();
    SqliteCollectionRepository collections(database);
    SqliteFolderRepository folders(database);
    SqliteRequestRepository requests(database);
    SqliteEnvironmentRepository environments(database);
    SqliteScriptRepository scriptStore(database);
    std::vector<std::unique_ptr<ImportParser>> parsers;
    parsers.push_back(std::make_unique<BrunoParser>());
    parsers.push_back(std::make_unique<PostmanParser>());
    // The parsers are moved in, so the local vector must not be used after this. The service gets
    // the same repositories and database that were set up above.
    const ImportService service(std::move(parsers), std::make_unique<DefaultImportConverter>(), database, collections,
                                folders, requests, environments, scriptStore);

    ScriptRuntime runtime(ScriptRuntime::Threading::callingThread, std::chrono::milliseconds(2000));
    const HttpResponse response = cannedResponse();
    int total = 0;
    int compiled = 0;
    int asyncOnly = 0;
    int withoutReferenceError = 0;
    int otherErrors = 0; // a TypeError on data the canned response lacks, a failed assertion outside test()
    std::vector<std::string> referenceErrors;
    for (const char* group : {"postman", "bruno"}) {
        std::error_code error;
        // The overload with an error code yields an empty range when a group's folder cannot be
        // opened, so a corpus with only one of the two groups still works.
        for (const fs::directory_entry& entry : fs::directory_iterator(kCorpus / group, error)) {
            const ImportResult result = service.importFromPath(entry.path().string(), "workspace");
            for (const ImportedCollection& collection : result.collections) {
                for (const ImportedRequest& imported : collection.requests) {
                    for (const Script& script : imported.scripts) {
                        ++total;
                        const ScriptSource source{entry.path().filename().string() + " / " + imported.request.name,
                                                  script.code};
                        // Compiles without running. A failure that does not mention async fails
                        // the test at once, but the loop goes on to the next script.
                        if (const auto failure = runtime.check(source)) {
                            const bool isAsync = failure->message.find("async") != std::string::npos;
                            asyncOnly += isAsync ? 1 : 0;
                            EXPECT_TRUE(isAsync) << failure->text();
                            continue;
                        }
                        ++compiled;
                        HttpService::Request request;
                        request.method = "GET";
                        request.url = "https://api.example.test/";
                        // Fresh variables and a fresh report for each script keep one script's
                        // values from hiding a name that another one lacks.
                        RuntimeVariables runtimeValues;
                        VariableScopes scopes(runtimeValues, "Corpus", {}, {});
                        ScriptReport report;
                        const ScriptPhase phase = script.type == ScriptType::preRequest     ? ScriptPhase::preRequest
                                                  : script.type == ScriptType::postResponse ? ScriptPhase::postResponse
                                                                                            : ScriptPhase::test;
                        // A pre-request script runs before there is a response, so it gets a null
                        // pointer.
                        ScriptRunContext context{phase, imported.request.name, request,
                                                 phase == ScriptPhase::preRequest ? nullptr : &response, scopes, report};
                        const auto failure = runtime.run(source, context);
                        // Only a ReferenceError counts against the share. A script that ends with
                        // another error still reached the names it used, so it is counted as good
                        // and noted in otherErrors.
                        if (failure && failure->message.find("ReferenceError") != std::string::npos) {
                            referenceErrors.push_back(failure->text());
                        } else {
                            otherErrors += failure ? 1 : 0;
                            ++withoutReferenceError;
                        }
                    }
                }
            }
        }
    }
    // A corpus folder that yields no scripts fails here rather than passing with nothing tested.
    ASSERT_GT(total, 0);
    // Async scripts are taken out of the divisor because they never run. With 200 scripts, 10 of
    // them async, and 185 good runs, the share is 185 / 190, about 0.9737, which the summary cuts
    // to 97.3 %.
    const double share = static_cast<double>(withoutReferenceError) / static_cast<double>(total - asyncOnly);
    std::cout << "corpus scripts: " << total << ", compiled " << compiled << " (" << asyncOnly
              << " async, unsupported), ran without a ReferenceError: " << withoutReferenceError << " ("
              << static_cast<int>(share * 1000) / 10.0 << " %), of which ended by another error: " << otherErrors << '\n';
    for (const std::string& line : referenceErrors) {
        std::cout << "  " << line << '\n';
    }
    EXPECT_GE(share, 0.95);
}

} // namespace
} // namespace vantiro
