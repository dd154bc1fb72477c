// The import dialog on a large collection, driven as the user drives it: a generated 10,000-request
// Postman collection (200 nested folders, headers, JSON bodies, auth, scripts) typed into the dialog
// of a real main screen, "Go", then "Import". A heartbeat timer on the UI thread measures the longest
// stall of the event loop over the whole run; the two waits the user sees are timed as well:
//   go_to_preview_ms       from "Go" to the preview on screen (parsing and converting)
//   import_to_sidebar_ms   from "Import" to the sidebar showing the new collection (writing, reload)
//   longest_stall_ms       the longest gap between two heartbeats (the target is at most 50)
//   longest_ui_busy_ms     the UI thread's own processor time within its longest gap
// Runs offscreen.
#include "core/di/app_context.h"
#include "core/preferences/in_memory_preferences.h"
#include "domain/entities/workspace.h"
#include "domain/repositories/workspace_repository.h"
#include "features/home/main_screen.h"
#include "features/import/import_dialog.h"
#include "providers/active_workspace_id.h"
#include "providers/provider_scope.h"
#include "support/generated_postman_collection.h"
#include "support/offscreen_app_bench.h"
#include "widgets/sidebar.h"
#include "widgets/sidebar_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace vantiro;

constexpr int kHeartbeatMs = 2;
// Parsing and writing 10,000 requests can take minutes on a slow machine.
constexpr qint64 kWaitMs = 120000;

nlohmann::ordered_json makeRequest(int index) {
    const bool post = index % 2 == 0;
    nlohmann::ordered_json request = {
        {"method", post ? "POST" : "GET"},
        {"header",
         {{{"key", "Accept"}, {"value", "application/json"}},
          {{"key", "X-Request-Id"}, {"value", "{{requestId}}-" + std::to_string(index)}}}},
        {"url", "{{baseUrl}}/v1/orders/" + std::to_string(index) + "?expand=items"},
    };
    if (index % 3 == 0) {
        request["auth"] = {
            {"type", "basic"},
            {"basic", {{{"key", "username"}, {"value", "user"}}, {{"key", "password"}, {"value", "x"}}}}};
    }
    if (post) {
        request["body"] = {{"mode", "raw"},
                           {"raw", "{\n  \"orderId\": " + std::to_string(index) + ",\n  \"note\": \"{{note}}\"\n}"},
                           {"options", {{"raw", {{"language", "json"}}}}}};
    }
    return {
        {"name", "Order " + std::to_string(index)},
        {"event",
         {{{"listen", "test"},
           {"script",
            {{"exec", {"pm.test(\"status is 200\", function () {", "  pm.response.to.have.status(200);", "});"}}}}}}},
        {"request", request}};
}

void writeCollection(const std::filesystem::path& file) {
    const nlohmann::ordered_json collection = {{"info", generatedCollectionInfo()},
                                               {"item", generatedFolderChains(makeRequest)}};
    std::ofstream(file) << collection.dump(2);
}

struct Fixture {
    QTemporaryDir dir;
    InMemoryPreferences preferences;
    std::unique_ptr<ProviderScope> scope;
    std::unique_ptr<MainScreen> screen;
    QString collectionPath;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void setUp() {
    Fixture& f = fixture();
    const std::filesystem::path root(f.dir.path().toStdString());
    AppContext& context = AppContext::initialize(root / "support");
    const Workspace workspace = Workspace::create("Bench");
    context.workspaceRepository().save(workspace);
    writeCollection(root / "orders.postman_collection.json");
    f.collectionPath = QString::fromStdString((root / "orders.postman_collection.json").string());

    ActiveWorkspaceId::setInitialWorkspaceId(QString::fromStdString(workspace.id));
    f.scope = std::make_unique<ProviderScope>();
    f.scope->provide<Preferences>(f.preferences);
    f.screen = std::make_unique<MainScreen>(*f.scope);
    f.screen->resize(1200, 800);
    f.screen->show();
}

qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Keeps the longest gap between two heartbeats of the event loop, both as wall time (what the user
// sees) and as the UI thread's own processor time over that gap (the work the thread did, apart from
// time the machine gave to other processes; on a busy machine the two differ).
class Heartbeat {
public:
    Heartbeat() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kHeartbeatMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
        m_sinceLast.start();
        m_lastCpuNs = threadCpuNs();
        m_timer.start();
    }
    // The longest gaps so far (wall, cpu) in milliseconds, starting afresh for the next phase.
    std::pair<double, double> takeLongestMs() {
        beat();
        const std::pair<double, double> longest{static_cast<double>(m_longestNs) / 1e6,
                                                static_cast<double>(m_longestCpuNs) / 1e6};
        m_longestNs = 0;
        m_longestCpuNs = 0;
        return longest;
    }

private:
    void beat() {
        const qint64 cpu = threadCpuNs();
        m_longestNs = std::max(m_longestNs, m_sinceLast.nsecsElapsed());
        m_longestCpuNs = std::max(m_longestCpuNs, cpu - m_lastCpuNs);
        m_sinceLast.restart();
        m_lastCpuNs = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_lastCpuNs = 0;
    qint64 m_longestNs = 0;
    qint64 m_longestCpuNs = 0;
};

void BM_Import10000RequestsThroughTheDialog(benchmark::State& state) {
    Fixture& f = fixture();
    SidebarModel* sidebar = f.screen->findChild<Sidebar*>(QStringLiteral("sidebar"))->model();
    double longestStall = 0;
    double longestBusy = 0;
    double previewPhaseStall = 0;
    double importPhaseStall = 0;
    double goToPreview = 0;
    double importToSidebar = 0;
    for (auto _ : state) {
        const int collectionsBefore = sidebar->rowCount();
        f.screen->findChild<QToolButton*>(QStringLiteral("importButton"))->click();
        ImportDialog* dialog = nullptr;
        processUntil(
            [&] {
                for (ImportDialog* candidate : f.screen->findChildren<ImportDialog*>()) {
                    if (candidate->isVisible()) {
                        dialog = candidate;
                    }
                }
                return dialog != nullptr;
            },
            kWaitMs);
        dialog->findChild<QLineEdit*>(QStringLiteral("pathLineEdit"))->setText(f.collectionPath);
        processUntil([] { return true; });

        Heartbeat heartbeat;
        QElapsedTimer clock;
        clock.start();
        dialog->findChild<QPushButton*>(QStringLiteral("goButton"))->click();
        const bool previewed = processUntil(
            [dialog] {
                return !dialog->isLoading() && dialog->result() != nullptr &&
                       dialog->findChild<QWidget*>(QStringLiteral("previewView"))->isVisible();
            },
            kWaitMs);
        const double previewMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const auto previewStall = heartbeat.takeLongestMs();

        clock.restart();
        dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
        const bool listed = processUntil([&] { return sidebar->rowCount() == collectionsBefore + 1; }, kWaitMs);
        const double sidebarMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const auto importStall = heartbeat.takeLongestMs();
        // A few more beats, so a stall right after the sidebar shows (releasing the result) is counted too.
        QElapsedTimer settle;
        settle.start();
        processUntil([&settle] { return settle.elapsed() >= 100; }, kWaitMs);

        if (!previewed || !listed) {
            state.SkipWithError("the import did not complete");
            return;
        }
        state.SetIterationTime((previewMs + sidebarMs) / 1000.0);
        const auto settleStall = heartbeat.takeLongestMs();
        longestStall = std::max({longestStall, previewStall.first, importStall.first, settleStall.first});
        longestBusy = std::max({longestBusy, previewStall.second, importStall.second, settleStall.second});
        previewPhaseStall = std::max(previewPhaseStall, previewStall.first);
        importPhaseStall = std::max(importPhaseStall, importStall.first);
        goToPreview = std::max(goToPreview, previewMs);
        importToSidebar = std::max(importToSidebar, sidebarMs);
    }
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["longest_ui_busy_ms"] = longestBusy;
    state.counters["stall_until_preview_ms"] = previewPhaseStall;
    state.counters["stall_until_sidebar_ms"] = importPhaseStall;
    state.counters["go_to_preview_ms"] = goToPreview;
    state.counters["import_to_sidebar_ms"] = importToSidebar;
}
BENCHMARK(BM_Import10000RequestsThroughTheDialog)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return vantiro::runOffscreenBenchmarks(argc, argv, setUp, [] {
        fixture().screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture().scope.reset();
    });
}
