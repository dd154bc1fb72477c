// Storage throughput: 10,000 saved requests, each with one version and five header lines,
// written through the repositories and read back by collection, against the floor of the same
// rows inserted with raw sqlite3 prepared statements inside one transaction.
//
//   storage_bench --benchmark_counters_tabular=true
//
// "rows/s" counts every row written (request + version + 5 headers = 7 per request).

#include "data/database/database_manager.h"
#include "data/repositories/sqlite_request_repository.h"
#include "domain/entities/uuid.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace vantiro;

constexpr int kRequests = 10'000;
constexpr int kHeadersPerRequest = 5;
// One request, one version and five headers make 7, so a full pass over the samples accounts for
// 70,000 rows.
constexpr int kRowsPerRequest = 1 + 1 + kHeadersPerRequest;

// Everything written for one request. The headers are saved under request.id, which is passed
// separately at each insert.
struct Sample {
    HttpRequest request;
    RequestVersion version;
    std::vector<Header> headers;
};

// Builds all the data in memory ahead of the timed loops. Odd indexes become POST with a JSON
// body, even ones GET without a body: i = 3 gives a URL ending in /items/3?expand=owner and the
// body {"name":"item","count":3}, while i = 2 has no body at all.
std::vector<Sample> makeSamples(const std::string& collectionId) {
    std::vector<Sample> samples;
    samples.reserve(kRequests);
    for (int i = 0; i < kRequests; ++i) {
        Sample s;
        s.request = HttpRequest::create(collectionId, "Request " + std::to_string(i));
        s.request.sortOrder = i;
        s.version = RequestVersion::create(
            s.request.id, i % 2 ? HttpMethod::post : HttpMethod::get,
            "{{baseUrl}}/api/v1/items/" + std::to_string(i) + "?expand=owner",
            i % 2 ? std::optional<std::string>(R"({"name":"item","count":)" + std::to_string(i) + "}") : std::nullopt,
            i % 2 ? BodyType::json : BodyType::none);
        s.headers = {Header::create("Accept", "application/json"), Header::create("Authorization", "Bearer {{token}}"),
                     Header::create("Content-Type", "application/json"),
                     Header::create("X-Request-Id", std::to_string(i)),
                     Header::create("User-Agent", "Vantiro/1.0", false)};
        samples.push_back(std::move(s));
    }
    return samples;
}

// Owns a temporary directory for the length of one benchmark. The benchmarks declare it before any
// database object, so it is destroyed last and the files are closed by the time they are removed.
class ScratchDirectory {
public:
    ScratchDirectory() {
        // mkdtemp overwrites the trailing XXXXXX in place with a unique suffix, so it needs a
        // writable buffer and the pattern must end in those six characters.
        std::string pattern = (std::filesystem::temp_directory_path() / "vantiro-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = pattern;
    }
    ~ScratchDirectory() {
        // The error_code overload reports failure without throwing, which matters in a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Gives each run its own subdirectory, such as run0 and then run1, so an iteration never meets
// rows left by an earlier one. The run number must differ between calls on the same directory.
std::unique_ptr<DatabaseManager> openFresh(const ScratchDirectory& dir, int run) {
    auto manager = std::make_unique<DatabaseManager>(dir.path() / ("run" + std::to_string(run)) / "vantiro");
    // While failbit is set, writes to cerr are dropped; clear() below turns output back on.
    std::cerr.setstate(std::ios::failbit); // silence the migration lines
    manager->initialize();
    std::cerr.clear();
    return manager;
}

// Makes seven repository calls per sample, the request first because its version and headers carry
// its id. Opens no transaction itself: the caller decides whether the calls share one.
void saveAll(SqliteRequestRepository& repo, const std::vector<Sample>& samples) {
    for (const Sample& s : samples) {
        repo.save(s.request);
        repo.saveVersion(s.version);
        for (const Header& h : s.headers) {
            repo.saveRequestHeader(s.request.id, h);
        }
    }
}

// kIsRate divides the value by the elapsed time, so callers pass the total over all iterations:
// 350,000 rows in 2 s reports 175,000 rows/s. The benchmarks here use real time, so waiting for
// the disk counts.
void setCounters(benchmark::State& state, std::int64_t rows) {
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

// Every repository call in one outer transaction, the way an import persists a collection.
// Argument 1 also reads the list back by collection; argument 0 only writes.
void BM_Repositories_OneTransaction(benchmark::State& state) {
    const bool readBack = state.range(0) == 1;
    ScratchDirectory dir;
    const auto samples = makeSamples("collection-1");
    int run = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        // Creating the database and its schema is setup, so the clock stops for it. The manager is
        // destroyed at the end of the loop body with the clock running, so closing the database is
        // part of the measured time.
        state.PauseTiming();
        auto manager = openFresh(dir, run++);
        SqliteRequestRepository repo(*manager);
        state.ResumeTiming();
        manager->transaction([&] { saveAll(repo, samples); });
        // With argument 0 the && stops before the query, so nothing is read. With argument 1 the
        // size comparison also uses the result, so the read has to happen.
        if (readBack && repo.getByCollectionId("collection-1").size() != samples.size()) {
            state.SkipWithError("read back the wrong number of requests");
        }
        // Counts written rows only; the total is the same for both arguments, and the read shows
        // up as a lower rate.
        rows += kRequests * kRowsPerRequest;
    }
    setCounters(state, rows);
}
BENCHMARK(BM_Repositories_OneTransaction)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The same calls without an enclosing transaction: every statement commits (and syncs) on its
// own, the way single edits are saved. Measured on 200 requests (each commit waits for the
// disk), reported per row.
void BM_Repositories_CommitPerCall(benchmark::State& state) {
    ScratchDirectory dir;
    // Builds the full set and keeps the first 200, which makes 1,400 rows.
    auto samples = makeSamples("collection-1");
    samples.resize(200);
    int run = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = openFresh(dir, run++);
        SqliteRequestRepository repo(*manager);
        state.ResumeTiming();
        saveAll(repo, samples);
        // The read is inside the timed part, although only written rows are counted. DoNotOptimize
        // keeps the compiler from discarding the unused result.
        benchmark::DoNotOptimize(repo.getByCollectionId("collection-1"));
        // Uses samples.size() because the set was cut down; kRequests would overstate the count.
        rows += static_cast<std::int64_t>(samples.size()) * kRowsPerRequest;
    }
    setCounters(state, rows);
}
BENCHMARK(BM_Repositories_CommitPerCall)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Reading the 10,000-request list of one collection.
void BM_Repositories_ReadByCollection(benchmark::State& state) {
    ScratchDirectory dir;
    const auto samples = makeSamples("collection-1");
    // Filling the database comes before the loop and is not timed. The loop only reads, so one
    // database serves all iterations.
    auto manager = openFresh(dir, 0);
    SqliteRequestRepository repo(*manager);
    manager->transaction([&] { saveAll(repo, samples); });
    std::int64_t rows = 0;
    for (auto _ : state) {
        const auto read = repo.getByCollectionId("collection-1");
        benchmark::DoNotOptimize(read.data());
        // Counts the requests returned, one per list entry, so this rate is not in the
        // seven-rows-per-request unit of the write benchmarks.
        rows += static_cast<std::int64_t>(read.size());
    }
    setCounters(state, rows);
}
// No fixed iteration count, unlike the write benchmarks: the library repeats the read until the
// timing is steady enough.
BENCHMARK(BM_Repositories_ReadByCollection)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same rows through raw sqlite3, statements prepared once, one transaction.
void check(int rc, sqlite3* db) {
    // Three codes mean success: open, prepare and exec return SQLITE_OK, a finished INSERT returns
    // SQLITE_DONE, and SQLITE_ROW means a row is ready.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
}

// SQLITE_TRANSIENT makes SQLite copy the text at once. Callers pass temporaries, such as the
// string built from toValue(v.method), that are gone before sqlite3_step runs. Parameter indexes
// start at 1.
void bindText(sqlite3_stmt* st, int index, const std::string& text) {
    sqlite3_bind_text(st, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void BM_RawSqlite_OneTransaction(benchmark::State& state) {
    ScratchDirectory dir;
    const auto samples = makeSamples("collection-1");
    int run = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Same schema and file settings as the application's database.
        const auto file = openFresh(dir, run++)->getDatabasePath();
        sqlite3* db = nullptr;
        // Without SQLITE_OPEN_CREATE a wrong path fails here instead of yielding an empty database
        // with no tables.
        check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
        state.ResumeTiming();

        // Preparing is timed, but happens once per iteration and not once per row.
        sqlite3_stmt* insertRequest = nullptr;
        sqlite3_stmt* insertVersion = nullptr;
        sqlite3_stmt* insertHeader = nullptr;
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO http_requests (id, collection_id, name, history_enabled, sort_order) "
                                 "VALUES (?, ?, ?, ?, ?)",
                                 -1, &insertRequest, nullptr),
              db);
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO request_versions (id, request_id, version_name, method, url, body, "
                                 "body_type, follow_redirects, history_enabled, markdown, sort_order) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                 -1, &insertVersion, nullptr),
              db);
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO request_headers (id, request_id, key, value, enabled) "
                                 "VALUES (?, ?, ?, ?, ?)",
                                 -1, &insertHeader, nullptr),
              db);
        // Without an explicit BEGIN each INSERT would commit on its own, 70,000 commits per
        // iteration instead of one.
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        for (const Sample& s : samples) {
            bindText(insertRequest, 1, s.request.id);
            bindText(insertRequest, 2, s.request.collectionId);
            bindText(insertRequest, 3, s.request.name);
            sqlite3_bind_int(insertRequest, 4, 0);
            sqlite3_bind_int(insertRequest, 5, s.request.sortOrder);
            check(sqlite3_step(insertRequest), db);
            // A stepped statement must be reset before its parameters can be bound again. Reset
            // does not clear the old bindings.
            sqlite3_reset(insertRequest);

            const RequestVersion& v = s.version;
            bindText(insertVersion, 1, v.id);
            bindText(insertVersion, 2, v.requestId);
            bindText(insertVersion, 3, v.versionName);
            bindText(insertVersion, 4, std::string(toValue(v.method)));
            bindText(insertVersion, 5, v.url);
            // The null has to be bound explicitly because bindings survive the reset: request 2
            // has no body and would otherwise be stored with the body of request 1.
            if (v.body) {
                bindText(insertVersion, 6, *v.body);
            } else {
                sqlite3_bind_null(insertVersion, 6);
            }
            bindText(insertVersion, 7, std::string(toValue(v.bodyType)));
            sqlite3_bind_int(insertVersion, 8, v.followRedirects ? 1 : 0);
            sqlite3_bind_null(insertVersion, 9);
            sqlite3_bind_null(insertVersion, 10);
            sqlite3_bind_int(insertVersion, 11, v.sortOrder);
            check(sqlite3_step(insertVersion), db);
            sqlite3_reset(insertVersion);

            for (const Header& h : s.headers) {
                // The id is generated during the insert, so the cost of making 50,000 UUIDs per
                // iteration is part of this floor.
                bindText(insertHeader, 1, generateUuid());
                bindText(insertHeader, 2, s.request.id);
                bindText(insertHeader, 3, h.key);
                bindText(insertHeader, 4, h.value);
                sqlite3_bind_int(insertHeader, 5, h.enabled ? 1 : 0);
                check(sqlite3_step(insertHeader), db);
                sqlite3_reset(insertHeader);
            }
        }
        // The commit stays inside the timed part, as it does for the repository version.
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        sqlite3_finalize(insertRequest);
        sqlite3_finalize(insertVersion);
        sqlite3_finalize(insertHeader);
        sqlite3_close(db);
        rows += kRequests * kRowsPerRequest;
    }
    setCounters(state, rows);
}
// Same five iterations and row count as the one-transaction repository benchmark, so the two rates
// compare directly.
BENCHMARK(BM_RawSqlite_OneTransaction)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

// Expands to a main that parses the --benchmark_ flags and runs what the BENCHMARK lines above
// registered during static initialization.
BENCHMARK_MAIN();
