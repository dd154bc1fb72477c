// Import throughput on a large generated Postman collection.
//
//   import_bench                      runs the benchmarks below
//   import_bench --generate FILE      writes the collection only (used by import_vs_jq.sh)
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
#include "support/generated_postman_collection.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

namespace fs = std::filesystem;
using vantiro::ImportResult;

// Builds a Postman collection in memory, writes it to a temporary file and times three stretches
// of importing it: parsing alone, the import up to its result, and the import plus saving into a
// new database. The file is written on first use, before a timed loop begins, and the benchmarks
// share it. Engine joins the parsers, converter, repositories and database into one import
// service. With --generate the program only writes the collection. A request's shape follows from
// its index: even ones are POSTs with a body, multiples of 3 carry basic auth and multiples of 7
// have a disabled header, so request 42 has all three.
nlohmann::ordered_json makeRequest(int index) {
    const bool post = index % 2 == 0;
    // The JSON library turns a braced list into an object when each element is a pair starting
    // with a string, and into an array otherwise. Lists of key/value records therefore need one
    // more brace level, while {"v1", "orders", "5"} is an array as it stands.
    nlohmann::ordered_json request = {
        {"method", post ? "POST" : "GET"},
        {"header",
         {{{"key", "Accept"}, {"value", "application/json"}},
          {{"key", "Content-Type"}, {"value", "application/json"}},
          {{"key", "X-Request-Id"},
           {"value", "{{requestId}}-" + std::to_string(index)},
           {"disabled", index % 7 == 0}}}},
        {"url",
         {{"raw", "{{baseUrl}}/v1/orders/" + std::to_string(index) + "?expand=items&page=1"},
          {"host", {"{{baseUrl}}"}},
          {"path", {"v1", "orders", std::to_string(index)}},
          {"query", {{{"key", "expand"}, {"value", "items"}}, {{"key", "page"}, {"value", "1"}}}}}},
    };
    // In the Postman format a request without an auth block inherits from its parent, so the other
    // two in three rely on what is set higher up, such as the bearer token in makeCollection.
    if (index % 3 == 0) {
        request["auth"] = {{"type", "basic"},
                           {"basic",
                            {{{"key", "username"}, {"value", "user" + std::to_string(index)}},
                             {{"key", "password"}, {"value", "{{password}}"}}}}};
    }
    if (post) {
        request["body"] = {
            {"mode", "raw"},
            {"raw", "{\n  \"orderId\": " + std::to_string(index) +
                        ",\n  \"customer\": {\"name\": \"Ada Lovelace\", \"email\": \"ada@example.com\"},\n"
                        "  \"items\": [{\"sku\": \"A-1\", \"qty\": 2}, {\"sku\": \"B-7\", \"qty\": 1}],\n"
                        "  \"note\": \"{{note}}\"\n}"},
            {"options", {{"raw", {{"language", "json"}}}}}};
    }
    return {{"name", "Order " + std::to_string(index)},
            {"event",
             {{{"listen", "prerequest"},
               {"script",
                {{"type", "text/javascript"},
                 {"exec",
                  {"pm.environment.set(\"requestId\", Date.now());",
                   "pm.request.headers.add({key: 'X-Trace', value: 'bench'});"}}}}},
              {{"listen", "test"},
               {"script",
                {{"type", "text/javascript"},
                 {"exec",
                  {"pm.test(\"status is 200\", function () {", "  pm.response.to.have.status(200);", "});",
                   "const body = pm.response.json();", "pm.collectionVariables.set(\"last\", body.id);"}}}}}}},
            {"request", request}};
}

nlohmann::ordered_json makeCollection() {
    return {{"info", vantiro::generatedCollectionInfo()},
            {"auth", {{"type", "bearer"}, {"bearer", {{{"key", "token"}, {"value", "{{token}}"}}}}}},
            {"item", vantiro::generatedFolderChains(makeRequest)}};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete when the function returns.
void writeCollection(const fs::path& file) {
    std::ofstream(file) << makeCollection().dump(2);
}

const fs::path& collectionFile() {
    // Runs once per process and overwrites a file left by an earlier run, so a changed generator
    // takes effect at once.
    static const fs::path file = [] {
        const fs::path path = fs::temp_directory_path() / "vantiro-import-bench.postman_collection.json";
        writeCollection(path);
        return path;
    }();
    return file;
}

// Members are built in the order they are declared, so the database exists before the repositories
// that take it, and the service comes last. Destruction runs the other way round; keep this order
// when adding members.
struct Engine {
    explicit Engine(const fs::path& supportDir)
        : database(supportDir), collections(database), folders(database), requests(database), environments(database),
          scripts(database) {
        // Filled with push_back because a unique_ptr cannot be copied out of an initializer list.
        std::vector<std::unique_ptr<vantiro::ImportParser>> parsers;
        parsers.push_back(std::make_unique<vantiro::BrunoParser>());
        parsers.push_back(std::make_unique<vantiro::PostmanParser>());
        service = std::make_unique<vantiro::ImportService>(
            std::move(parsers), std::make_unique<vantiro::DefaultImportConverter>(), database, collections, folders,
            requests, environments, scripts);
    }

    vantiro::DatabaseManager database;
    vantiro::SqliteCollectionRepository collections;
    vantiro::SqliteFolderRepository folders;
    vantiro::SqliteRequestRepository requests;
    vantiro::SqliteEnvironmentRepository environments;
    vantiro::SqliteScriptRepository scripts;
    std::unique_ptr<vantiro::ImportService> service;
};

void BM_PostmanParse(benchmark::State& state) {
    const std::string path = collectionFile().string();
    const vantiro::PostmanParser parser;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.parse(path));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_PostmanParse)->Unit(benchmark::kMillisecond);

void BM_ImportFromPath(benchmark::State& state) {
    const std::string path = collectionFile().string();
    // Built once outside the loop, so wiring the engine is not timed. This loop neither
    // initializes the database nor persists a result.
    Engine engine(fs::temp_directory_path() / "vantiro-import-bench-unused" / "support");
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.service->importFromPath(path, "workspace"));
    }
}
BENCHMARK(BM_ImportFromPath)->Unit(benchmark::kMillisecond);

void BM_ImportAndPersistFreshDatabase(benchmark::State& state) {
    const std::string path = collectionFile().string();
    const fs::path dir = fs::temp_directory_path() / "vantiro-import-bench-db";
    for (auto _ : state) {
        // Only deleting the previous database is left out of the timing. Building the engine,
        // initializing the database and destroying the engine at the end of the body all count.
        state.PauseTiming();
        fs::remove_all(dir);
        state.ResumeTiming();
        Engine engine(dir / "support");
        engine.database.initialize();
        const ImportResult result = engine.service->importFromPath(path, "workspace");
        engine.service->persist(result);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_ImportAndPersistFreshDatabase)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Checked before the benchmark library sees the arguments, since it would report --generate as
    // unrecognized and the program would end with 1.
    if (argc == 3 && std::strcmp(argv[1], "--generate") == 0) {
        writeCollection(argv[2]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
