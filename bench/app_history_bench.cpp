// The history of sends. 10,000 sends recorded: the sending thread's share of each (the secrets looked up when the
// send starts, the record built and queued; the writing happens on the history's own thread) and how long the
// writer takes to store them all. Then the workspace's history opening over 100,000 recorded sends: from the
// dialog's construction to its first paint. Runs offscreen.
#include "core/di/app_context.h"
#include "core/preferences/in_memory_preferences.h"
#include "data/database/database_manager.h"
#include "domain/entities/collection.h"
#include "domain/entities/environment.h"
#include "domain/entities/environment_variable.h"
#include "domain/entities/environment_variable_value.h"
#include "domain/entities/http_request.h"
#include "domain/entities/workspace.h"
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/collection_variable_repository.h"
#include "domain/repositories/environment_repository.h"
#include "domain/repositories/global_variable_repository.h"
#include "domain/repositories/request_log_repository.h"
#include "domain/repositories/request_repository.h"
#include "domain/repositories/workspace_repository.h"
#include "execution/history_writer.h"
#include "execution/send_history.h"
#include "execution/send_pipeline.h"
#include "features/history/request_log_list_model.h"
#include "features/history/workspace_history_dialog.h"
#include "providers/provider_scope.h"
#include "support/keystroke_timing.h"
#include "support/offscreen_app_bench.h"

#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantiro;
using bench_support::percentile;
using bench_support::threadCpuMs;

constexpr int kSends = 10000;
constexpr int kRecordedSends = 100000;
constexpr int kRequests = 1000;

struct Fixture {
    QTemporaryDir dir;
    InMemoryPreferences preferences;
    std::unique_ptr<ProviderScope> scope;
    std::string workspaceId;
    std::string collectionId;
    std::string environmentId;
    std::vector<std::string> requestIds;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// A typical JSON answer of some 16 KB, with the headers a server sends.
SendOutcome typicalOutcome(const std::string& url) {
    SendOutcome outcome;
    outcome.request.method = "POST";
    outcome.request.url = "{{base}}/orders?key={{apiKey}}";
    outcome.request.headers = {{"Authorization", "Bearer {{token}}"}, {"Accept", "application/json"}};
    outcome.request.body = R"({"item":"book","count":2})";
    outcome.request.bodyType = "json";
    HttpResponse& response = outcome.response;
    response.statusCode = 201;
    response.durationMs = 42;
    response.headers = {{"content-type", "application/json"}, {"date", "Tue, 15 Dec 2026 21:00:00 GMT"},
                        {"server", "bench"}};
    std::string body = "[";
    while (body.size() < 16 * 1024) {
        body += R"({"id":12345,"name":"An item with a name","price":19.99,"tags":["a","b","c"]},)";
    }
    body.back() = ']';
    response.body = std::move(body);
    SentRequest sent;
    sent.method = "POST";
    sent.url = url + "/orders?key=sk_live_bench_secret";
    sent.headers = {{"authorization", "Bearer eyJhbGciOiJIUzI1NiJ9.bench"}, {"accept", "application/json"},
                    {"content-type", "application/json"}};
    sent.body = R"({"item":"book","count":2})";
    sent.bodyBytes = static_cast<std::int64_t>(sent.body->size());
    response.sent = std::move(sent);
    outcome.authSecrets = {"Bearer eyJhbGciOiJIUzI1NiJ9.bench", "eyJhbGciOiJIUzI1NiJ9.bench"};
    return outcome;
}

void seed() {
    Fixture& f = fixture();
    AppContext& context = AppContext::initialize(std::filesystem::path(f.dir.path().toStdString()) / "support");
    const Workspace workspace = Workspace::create("Bench");
    context.workspaceRepository().save(workspace);
    f.workspaceId = workspace.id;
    const Collection collection = Collection::create(workspace.id, "C");
    context.collectionRepository().save(collection);
    f.collectionId = collection.id;
    EnvironmentRepository& environments = context.environmentRepository();
    Environment environment = Environment::create(workspace.id, "Dev");
    environment.isActive = true;
    environments.insertEnvironment(environment);
    f.environmentId = environment.id;
    for (int i = 0; i < 20; ++i) {
        const EnvironmentVariable variable = EnvironmentVariable::create(workspace.id, "var" + std::to_string(i));
        environments.insertVariable(variable);
        environments.upsertVariableValue(
            EnvironmentVariableValue::create(variable.id, environment.id, "value-" + std::to_string(i), i % 4 == 0));
    }
    context.databaseManager().transaction([&] {
        for (int r = 0; r < kRequests; ++r) {
            const HttpRequest request = HttpRequest::create(collection.id, "Request " + std::to_string(r));
            context.requestRepository().save(request);
            f.requestIds.push_back(request.id);
        }
    });
    f.scope = std::make_unique<ProviderScope>();
    f.scope->provide<Preferences>(f.preferences);
}

// One iteration is one send: what the sending side pays for its record. The writer stores them meanwhile.
void BM_RecordSend(benchmark::State& state) {
    Fixture& f = fixture();
    AppContext& context = AppContext::instance();
    const SendOutcome outcome = typicalOutcome("https://api.test");
    const VariableResolver::Variables variables{
        {"base", "https://api.test"}, {"apiKey", "sk_live_bench_secret"}, {"token", "eyJhbGciOiJIUzI1NiJ9.bench"}};
    std::vector<double> cpuMs;
    cpuMs.reserve(static_cast<std::size_t>(state.max_iterations));
    int sent = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const double before = threadCpuMs();
        std::vector<std::string> secrets =
            send_history::secretValues(context.environmentRepository(), context.collectionVariableRepository(),
                                       context.globalVariableRepository(), f.workspaceId, f.environmentId,
                                       f.collectionId);
        secrets.emplace_back("sk_live_bench_secret");
        send_history::record(context.historyWriter(),
                             {f.requestIds[static_cast<std::size_t>(sent % kRequests)], std::nullopt, f.workspaceId,
                              false},
                             outcome, variables, std::move(secrets), send_history::kDefaultKeepPerRequest);
        cpuMs.push_back(threadCpuMs() - before);
        ++sent;
    }
    context.historyWriter().flush();
    const double totalMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    state.counters["sender_cpu_ms_median"] = percentile(cpuMs, false);
    state.counters["sender_cpu_ms_worst"] = percentile(cpuMs, true);
    state.counters["all_stored_ms"] = totalMs;
}
BENCHMARK(BM_RecordSend)->Iterations(kSends)->Unit(benchmark::kMicrosecond);

void fillHistory() {
    Fixture& f = fixture();
    AppContext& context = AppContext::instance();
    const SendOutcome outcome = typicalOutcome("https://api.test");
    RequestLog log = send_history::makeLog({"", std::nullopt, f.workspaceId, false}, outcome.request, {},
                                           outcome.response, {}, currentDateTime());
    log.responseBody = R"({"ok":true})"; // the list reads no bodies; keep the file small
    RequestLogRepository& logs = context.requestLogRepository();
    // 100 sends of each of the 1,000 requests: the recorded sends of the first benchmark then replace the oldest.
    for (int batch = 0; batch < kRecordedSends; batch += 10000) {
        context.databaseManager().transaction([&] {
            for (int i = batch; i < std::min(batch + 10000, kRecordedSends); ++i) {
                log.requestId = f.requestIds[static_cast<std::size_t>(i % kRequests)];
                log.url = "https://api.test/orders/" + std::to_string(i);
                log.statusCode = i % 11 == 0 ? 404 : 200;
                logs.add(log, send_history::kDefaultKeepPerRequest);
            }
        });
    }
}

// From opening the workspace's history over 100,000 sends to its first paint.
void BM_OpenWorkspaceHistory100000(benchmark::State& state) {
    Fixture& f = fixture();
    const QString workspace = QString::fromStdString(f.workspaceId);
    for (auto _ : state) {
        auto dialog = std::make_unique<WorkspaceHistoryDialog>(*f.scope, workspace);
        dialog->show();
        auto* table = dialog->findChild<QTableView*>(QStringLiteral("workspaceHistoryTableView"));
        table->viewport()->repaint();
        state.PauseTiming();
        if (dialog->model()->rowCount() != RequestLogListModel::kPageSize) {
            state.SkipWithError("the first page did not load");
        }
        dialog.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWorkspaceHistory100000)->Unit(benchmark::kMillisecond);

// The same with a search typed: the newest page of sends whose URL holds the text.
void BM_SearchWorkspaceHistory100000(benchmark::State& state) {
    Fixture& f = fixture();
    WorkspaceHistoryDialog dialog(*f.scope, QString::fromStdString(f.workspaceId));
    dialog.show();
    int round = 0;
    for (auto _ : state) {
        dialog.setFilter({round++ % 2 == 0 ? "orders/9" : "404", RequestLogFilter::Status::any});
    }
}
BENCHMARK(BM_SearchWorkspaceHistory100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return vantiro::runOffscreenBenchmarks(
        argc, argv,
        [] {
            seed();
            fillHistory();
        },
        [] { fixture().scope.reset(); });
}
