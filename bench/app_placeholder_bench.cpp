// Placeholder marking while typing: a URL with 20 placeholders and a 10,000-line JSON body with 2,000 placeholders,
// half of them defined by the active environment. Each sample runs from a key press through the marking it causes
// to the synchronous repaint of the whole editor (median and worst of 50 keystrokes; the target is 16 ms). Runs
// offscreen.
#include "core/di/app_context.h"
#include "core/preferences/in_memory_preferences.h"
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/environment_repository.h"
#include "domain/repositories/request_repository.h"
#include "domain/repositories/workspace_repository.h"
#include "features/request_editor/request_editor_screen.h"
#include "features/request_editor/script_code_editor.h"
#include "providers/provider_scope.h"
#include "support/keystroke_timing.h"
#include "support/offscreen_app_bench.h"
#include "widgets/placeholder_context.h"
#include "widgets/placeholder_marker.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantiro;

constexpr int kUrlPlaceholders = 20;
constexpr int kBodyLines = 10000;
constexpr int kBodyPlaceholders = 2000;
constexpr int kDefinedVariables = 100;
constexpr int kKeystrokes = 50;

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

// Even-numbered names are defined, odd ones are not, so both marks are drawn.
std::string placeholder(int i) {
    return "{{var" + std::to_string(i % (2 * kDefinedVariables)) + "}}";
}

void seed() {
    Fixture& f = fixture();
    AppContext& context = AppContext::initialize(std::filesystem::path(f.dir.path().toStdString()) / "support");
    const Workspace workspace = Workspace::create("Bench");
    context.workspaceRepository().save(workspace);
    const Collection collection = Collection::create(workspace.id, "Marked");
    context.collectionRepository().save(collection);
    const HttpRequest request = HttpRequest::create(collection.id, "Marked request");
    context.requestRepository().save(request);

    Environment environment = Environment::create(workspace.id, "Bench");
    environment.isActive = true;
    context.environmentRepository().insertEnvironment(environment);
    for (int i = 0; i < 2 * kDefinedVariables; i += 2) {
        const EnvironmentVariable variable = EnvironmentVariable::create(workspace.id, "var" + std::to_string(i));
        context.environmentRepository().insertVariable(variable);
        context.environmentRepository().upsertVariableValue(
            EnvironmentVariableValue::create(variable.id, environment.id, "value" + std::to_string(i)));
    }

    std::string url = "https://{{var0}}/v1/search?";
    for (int i = 1; i < kUrlPlaceholders; ++i) {
        url += (i == 1 ? "" : "&") + std::string("p") + std::to_string(i) + "=" + placeholder(i);
    }
    std::string body = "[\n";
    const int perLine = kBodyLines / kBodyPlaceholders;
    for (int line = 0; line < kBodyLines - 2; ++line) {
        body += line % perLine == 0 ? "  {\"key\": \"" + placeholder(line / perLine) + "\"},\n"
                                    : "  {\"key\": \"value " + std::to_string(line) + "\"},\n";
    }
    body += "  {}\n]";
    context.requestRepository().saveVersion(RequestVersion::create(request.id, HttpMethod::post, url, body,
                                                                   BodyType::json));
    f.workspaceId = QString::fromStdString(workspace.id);
    f.requestId = QString::fromStdString(request.id);
    f.scope = std::make_unique<ProviderScope>();
    f.scope->provide<Preferences>(f.preferences);
}

std::unique_ptr<RequestEditorScreen> openEditor() {
    auto editor = std::make_unique<RequestEditorScreen>(*fixture().scope, fixture().workspaceId, fixture().requestId);
    editor->resize(1000, 700);
    editor->show();
    RequestEditorScreen* raw = editor.get();
    processUntil([raw] { return !raw->isLoading() && raw->placeholders()->find(QStringLiteral("var0")).has_value(); });
    return editor;
}

using bench_support::percentile;
using bench_support::threadCpuMs;
using bench_support::typeKey;

// 50 keystrokes into `target`, each timed from the key press to the repainted editor.
void typeAndMeasure(benchmark::State& state, RequestEditorScreen& editor, QWidget* target) {
    target->setFocus();
    QCoreApplication::processEvents();
    editor.repaint();
    std::vector<double> samples;
    std::vector<double> cpuSamples;
    for (auto _ : state) {
        samples.clear();
        cpuSamples.clear();
        for (int i = 0; i < kKeystrokes; ++i) {
            QElapsedTimer timer;
            timer.start();
            const double cpuStart = threadCpuMs();
            typeKey(target, static_cast<char>('a' + i % 26));
            QCoreApplication::processEvents();
            editor.repaint();
            samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            cpuSamples.push_back(threadCpuMs() - cpuStart);
        }
        state.PauseTiming();
        editor.savePendingChanges();
        state.ResumeTiming();
    }
    state.counters["median_ms"] = percentile(samples, false);
    state.counters["worst_ms"] = percentile(samples, true);
    state.counters["cpu_median_ms"] = percentile(cpuSamples, false);
    state.counters["cpu_worst_ms"] = percentile(cpuSamples, true);
}

void BM_KeystrokesInAUrlWith20Placeholders(benchmark::State& state) {
    std::unique_ptr<RequestEditorScreen> editor = openEditor();
    auto* url = editor->findChild<QLineEdit*>(QStringLiteral("urlLineEdit"));
    // In the middle, between placeholders, so every mark moves with each keystroke.
    url->setCursorPosition(static_cast<int>(url->text().indexOf(QStringLiteral("&p10="))));
    if (PlaceholderMarker::of(url)->marks().size() != kUrlPlaceholders) {
        state.SkipWithError("the URL is not marked");
        return;
    }
    typeAndMeasure(state, *editor, url);
}
BENCHMARK(BM_KeystrokesInAUrlWith20Placeholders)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_KeystrokesInA10000LineBodyWith2000Placeholders(benchmark::State& state) {
    std::unique_ptr<RequestEditorScreen> editor = openEditor();
    editor->findChild<QTabWidget*>(QStringLiteral("requestSectionsTabWidget"))->setCurrentIndex(2);
    auto* body = editor->findChild<ScriptCodeEditor*>(QStringLiteral("jsonBodyEditor"));
    QsciScintilla* scintilla = body->scintilla();
    scintilla->setCursorPosition(kBodyLines / 2, 4);
    scintilla->ensureCursorVisible();
    if (body->markedPlaceholders().size() != kBodyPlaceholders || body->unresolvedPlaceholders().empty()) {
        state.SkipWithError("the body is not marked");
        return;
    }
    typeAndMeasure(state, *editor, scintilla);
}
BENCHMARK(BM_KeystrokesInA10000LineBodyWith2000Placeholders)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return vantiro::runOffscreenBenchmarks(argc, argv, seed, [] { fixture().scope.reset(); });
}
