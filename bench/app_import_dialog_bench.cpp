// The import dialog on a large collection, driven as the user drives it: a generated 10,000-request
// Postman collection (200 nested folders, headers, JSON bodies, auth, scripts) typed into the dialog
// of a real main screen, "Go", then "Import". A heartbeat timer on the UI thread measures the longest
// stall of the event loop over the whole run; the two waits the user sees are timed as well:
//   go_to_preview_ms       from "Go" to the preview on screen (parsing and converting)
//   import_to_sidebar_ms   from "Import" to the sidebar showing the new collection (writing, reload)
//   longest_stall_ms       the longest gap between two heartbeats (the target is at most 50)
//   longest_ui_busy_ms     the UI thread's own processor time within its longest gap
// Runs offscreen.
#include "app/in_memory_preferences.h"
#include "core/di/app_context.h"
#include "domain/entities/workspace.h"
#include "domain/repositories/workspace_repository.h"
#include "features/home/main_screen.h"
#include "features/import/import_dialog.h"
#include "providers/active_workspace_id.h"
#include "providers/provider_scope.h"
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

constexpr int kTopFolders = 40;
constexpr int kNestingDepth = 5;       // 40 chains of 5 nested folders: 200 folders
constexpr int kRequestsPerFolder = 50; // 10,000 requests
constexpr int kHeartbeatMs = 2;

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
    int next = 0;
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (int top = 0; top < kTopFolders; ++top) {
        nlohmann::ordered_json inner;
        for (int level = kNestingDepth - 1; level >= 0; --level) {
            nlohmann::ordered_json folderItems = nlohmann::ordered_json::array();
            if (!inner.is_null()) {
                folderItems.push_back(std::move(inner));
            }
            for (int i = 0; i < kRequestsPerFolder; ++i) {
                folderItems.push_back(makeRequest(next++));
            }
            inner = {{"name", "Area " + std::to_string(top) + " level " + std::to_string(level)},
                     {"item", std::move(folderItems)}};
        }
        items.push_back(std::move(inner));
    }
    const nlohmann::ordered_json collection = {
        {"info",
         {{"name", "Generated orders API"},
          {"schema", "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}}},
        {"item", std::move(items)}};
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

template <typename Condition> bool processUntil(Condition condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 120000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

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
        processUntil([&] {
            for (ImportDialog* candidate : f.screen->findChildren<ImportDialog*>()) {
                if (candidate->isVisible()) {
                    dialog = candidate;
                }
            }
            return dialog != nullptr;
        });
        dialog->findChild<QLineEdit*>(QStringLiteral("pathLineEdit"))->setText(f.collectionPath);
        processUntil([] { return true; });

        Heartbeat heartbeat;
        QElapsedTimer clock;
        clock.start();
        dialog->findChild<QPushButton*>(QStringLiteral("goButton"))->click();
        const bool previewed = processUntil([dialog] {
            return !dialog->isLoading() && dialog->result() != nullptr &&
                   dialog->findChild<QWidget*>(QStringLiteral("previewView"))->isVisible();
        });
        const double previewMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const auto previewStall = heartbeat.takeLongestMs();

        clock.restart();
        dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
        const bool listed = processUntil([&] { return sidebar->rowCount() == collectionsBefore + 1; });
        const double sidebarMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const auto importStall = heartbeat.takeLongestMs();
        // A few more beats, so a stall right after the sidebar shows (releasing the result) is counted too.
        QElapsedTimer settle;
        settle.start();
        processUntil([&settle] { return settle.elapsed() >= 100; });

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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns on every window shown; that would bury the results.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg && !message.contains(QLatin1String("propagateSizeHints"))) {
            fprintf(stderr, "%s\n", qPrintable(message));
        }
    });
    QApplication app(argc, argv);
    setUp();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture().screen.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fixture().scope.reset();
    return 0;
}
