// The request editor under a heavy request: 200 header rows and 200 query parameters. Measures opening the
// editor, the time from a keystroke in a value field to the repainted window (50 keystrokes: median and worst),
// and the automatic save's transaction. Runs offscreen.
#include "core/di/app_context.h"
#include "core/preferences/in_memory_preferences.h"
#include "data/database/database_manager.h"
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/request_repository.h"
#include "domain/repositories/workspace_repository.h"
#include "features/request_editor/request_editor_screen.h"
#include "providers/provider_scope.h"
#include "support/keystroke_timing.h"
#include "support/offscreen_app_bench.h"
#include "widgets/header_field.h"
#include "widgets/header_table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantiro;

// Stores one request with 200 headers and 200 query parameters, then times the real editor screen
// working on it. A single fixture keeps the temporary directory, the preferences, the provider
// scope and the ids; seed() fills it and has to run before openEditor(), which dereferences the
// scope. Each benchmark gets a fresh editor from openEditor() and drives it through key events and
// explicit repaints, all on one thread. The benchmarks share the stored request, so text typed and
// saved by one is still there for the next.
constexpr int kHeaders = 200;
constexpr int kParams = 200;
constexpr int kKeystrokes = 50;

// The scope is given the preferences, so it is declared after them and destroyed before them.
struct Fixture {
    QTemporaryDir dir;
    InMemoryPreferences preferences;
    std::unique_ptr<ProviderScope> scope;
    QString workspaceId;
    QString requestId;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// Saves from the top down, workspace, collection, request, then version and headers, because each
// step needs the id created by an earlier one.
void seed() {
    Fixture& f = fixture();
    AppContext& context = AppContext::initialize(std::filesystem::path(f.dir.path().toStdString()) / "support");
    const Workspace workspace = Workspace::create("Bench");
    context.workspaceRepository().save(workspace);
    const Collection collection = Collection::create(workspace.id, "Heavy");
    context.collectionRepository().save(collection);
    const HttpRequest request = HttpRequest::create(collection.id, "Heavy request");
    context.requestRepository().save(request);
    std::string url = "https://api.example.test/v1/search?";
    for (int i = 0; i < kParams; ++i) {
        // Only the first parameter goes without a leading "&", which gives
        // "?param0=value+0&param1=value+1" and so on.
        url += (i == 0 ? "" : "&") + std::string("param") + std::to_string(i) + "=value+" + std::to_string(i);
    }
    context.requestRepository().saveVersion(
        RequestVersion::create(request.id, HttpMethod::post, url, std::string("{\"a\": 1}"), BodyType::json));
    std::vector<Header> headers;
    for (int i = 0; i < kHeaders; ++i) {
        headers.push_back(Header::create("X-Header-" + std::to_string(i), "header value " + std::to_string(i)));
    }
    context.requestRepository().replaceRequestHeaders(request.id, headers);
    f.workspaceId = QString::fromStdString(workspace.id);
    f.requestId = QString::fromStdString(request.id);
    f.scope = std::make_unique<ProviderScope>();
    f.scope->provide<Preferences>(f.preferences);
}

// Keeps the event loop turning until the screen stops loading, so callers can look up its child
// widgets straight away. The caller owns the editor.
std::unique_ptr<RequestEditorScreen> openEditor() {
    auto editor = std::make_unique<RequestEditorScreen>(*fixture().scope, fixture().workspaceId, fixture().requestId);
    editor->resize(1000, 700);
    editor->show();
    RequestEditorScreen* raw = editor.get();
    processUntil([raw] { return !raw->isLoading(); });
    return editor;
}

using bench_support::percentile;
using bench_support::threadCpuMs;
using bench_support::typeKey;

// Types 50 characters into the value field of the middle row of one table; each sample runs from the key press
// through the events it causes to the synchronous repaint of the whole editor.
void typeIntoTable(benchmark::State& state, int section, const char* tableName) {
    std::unique_ptr<RequestEditorScreen> editor = openEditor();
    // The tab is brought to the front first, because a field on a hidden page is not painted and
    // cannot take the keyboard focus.
    editor->findChild<QTabWidget*>(QStringLiteral("requestSectionsTabWidget"))->setCurrentIndex(section);
    auto* table = editor->findChild<HeaderTable*>(QString::fromLatin1(tableName));
    HeaderField* field = table->valueField(table->lineCount() / 2);
    field->setFocus();
    field->end(false);
    // Works off the events and painting caused by the tab switch and the focus change, so the
    // first sample does not pay for them.
    QCoreApplication::processEvents();
    editor->repaint();

    std::vector<double> samples;
    std::vector<double> cpuSamples;
    for (auto _ : state) {
        // Cleared on each pass, so the counters set after the loop describe the last 50
        // keystrokes.
        samples.clear();
        cpuSamples.clear();
        for (int i = 0; i < kKeystrokes; ++i) {
            QElapsedTimer timer;
            timer.start();
            const double cpuStart = threadCpuMs();
            // Runs through the alphabet and wraps: keystroke 25 types "z" and 26 types "a" again.
            typeKey(field, static_cast<char>('a' + i % 26));
            QCoreApplication::processEvents();
            editor->repaint();
            samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            cpuSamples.push_back(threadCpuMs() - cpuStart);
        }
        state.PauseTiming();
        // Saves the typed text outside the timing, so a pass does not start with the unsaved edits
        // of the one before.
        editor->savePendingChanges();
        state.ResumeTiming();
    }
    state.counters["median_ms"] = percentile(samples, false);
    state.counters["worst_ms"] = percentile(samples, true);
    state.counters["cpu_median_ms"] = percentile(cpuSamples, false);
    state.counters["cpu_worst_ms"] = percentile(cpuSamples, true);
}

void BM_OpenEditorWith200HeadersAnd200Params(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<RequestEditorScreen> editor = openEditor();
        editor->repaint();
        state.PauseTiming();
        // Closing is not timed. Objects waiting for a deferred delete are freed here too, or their
        // cost could fall into the next opening.
        editor.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenEditorWith200HeadersAnd200Params)->Unit(benchmark::kMillisecond);

void BM_50KeystrokesInAHeaderValue(benchmark::State& state) {
    typeIntoTable(state, 1, "headersHeaderTable");
}
// Three fixed passes make 150 keystrokes; otherwise the library would choose the number itself.
BENCHMARK(BM_50KeystrokesInAHeaderValue)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each keystroke here also rewrites the URL from all 200 parameters.
void BM_50KeystrokesInAParamValue(benchmark::State& state) {
    typeIntoTable(state, 0, "paramsHeaderTable");
}
BENCHMARK(BM_50KeystrokesInAParamValue)->Unit(benchmark::kMillisecond)->Iterations(3);

// The automatic save of one edit: read the versions, then the version and 200 header rows in one transaction.
void BM_AutosaveTransaction(benchmark::State& state) {
    std::unique_ptr<RequestEditorScreen> editor = openEditor();
    editor->findChild<QTabWidget*>(QStringLiteral("requestSectionsTabWidget"))->setCurrentIndex(1);
    auto* table = editor->findChild<HeaderTable*>(QStringLiteral("headersHeaderTable"));
    HeaderField* field = table->valueField(0);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Typed while the clock is paused, so that each timed save has a new edit to write.
        typeKey(field, static_cast<char>('a' + i++ % 26));
        state.ResumeTiming();
        editor->savePendingChanges();
    }
}
BENCHMARK(BM_AutosaveTransaction)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The fixture is static and lives until the program exits, so the scope is released explicitly
    // by the cleanup callback.
    return vantiro::runOffscreenBenchmarks(argc, argv, seed, [] { fixture().scope.reset(); });
}
