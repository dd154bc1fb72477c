// How the sidebar copes with a large workspace: 100 collections, one of which holds 10,000
// requests. Measures opening the workspace, expanding the large collection (loading its requests,
// laying out and painting the rows) and scrolling through it page by page. Runs offscreen.
#include "core/di/app_context.h"
#include "core/preferences/in_memory_preferences.h"
#include "data/database/database_manager.h"
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/request_repository.h"
#include "domain/repositories/workspace_repository.h"
#include "providers/provider_scope.h"
#include "support/offscreen_app_bench.h"
#include "widgets/sidebar.h"
#include "widgets/sidebar_model.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace vantiro;

constexpr int kCollections = 100;
// Used both to fill the database and as the row count the benchmarks wait for, so the two cannot
// drift apart.
constexpr int kLargeCollectionRequests = 10000;

// Members are destroyed in reverse order: the scope goes before the preferences provided to it,
// and the temporary directory goes last.
struct Fixture {
    QTemporaryDir dir;
    InMemoryPreferences preferences;
    std::unique_ptr<ProviderScope> scope;
    QString workspaceId;
    QString largeCollectionId;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// Collection 0 gets 10,000 requests and the other 99 get 5 each, 10,495 in all. The workspace is
// saved first because the collections carry its id; everything below it is written in one
// transaction.
void seed() {
    Fixture& f = fixture();
    AppContext& context = AppContext::initialize(std::filesystem::path(f.dir.path().toStdString()) / "support");
    const Workspace workspace = Workspace::create("Bench");
    context.workspaceRepository().save(workspace);
    f.workspaceId = QString::fromStdString(workspace.id);
    context.databaseManager().transaction([&] {
        for (int c = 0; c < kCollections; ++c) {
            Collection collection = Collection::create(workspace.id, "Collection " + std::to_string(c));
            collection.sortOrder = c;
            context.collectionRepository().save(collection);
            const int requests = c == 0 ? kLargeCollectionRequests : 5;
            if (c == 0) {
                f.largeCollectionId = QString::fromStdString(collection.id);
            }
            for (int r = 0; r < requests; ++r) {
                HttpRequest request = HttpRequest::create(collection.id, "Request number " + std::to_string(r));
                request.sortOrder = r;
                context.requestRepository().save(request);
                // Every third request gets a version, 3,334 of them in the large collection. Among
                // those, even numbers are POST and odd ones DELETE: 0 is POST, 3 is DELETE, 6 is
                // POST.
                if (r % 3 == 0) {
                    context.requestRepository().saveVersion(
                        RequestVersion::create(request.id, r % 2 == 0 ? HttpMethod::post : HttpMethod::delete_,
                                               "https://example.test/items", std::nullopt, BodyType::none));
                }
            }
        }
    });
    f.scope = std::make_unique<ProviderScope>();
    f.scope->provide<Preferences>(f.preferences);
}

std::unique_ptr<Sidebar> openSidebar() {
    // The sidebar keeps what was expanded; every run starts with everything closed.
    fixture().preferences.setString(Sidebar::expandedPreferenceKey(fixture().workspaceId), QString());
    auto sidebar = std::make_unique<Sidebar>(*fixture().scope);
    sidebar->resize(280, 800);
    sidebar->setWorkspaceId(fixture().workspaceId);
    sidebar->show();
    Sidebar* raw = sidebar.get();
    // The top-level rows are the collections, so the list is in once there are 100. The raw
    // pointer stays valid after the return, since only ownership moves.
    processUntil([raw] { return raw->model()->rowCount() == kCollections; });
    return sidebar;
}

// If the index were invalid, the model would count its top-level rows, 100, which cannot be
// mistaken for the 10,000 the callers wait for.
int largeChildCount(Sidebar* sidebar) {
    return sidebar->model()->rowCount(sidebar->model()->collectionIndex(fixture().largeCollectionId));
}

void BM_OpenWorkspaceWith100Collections(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<Sidebar> sidebar = openSidebar();
        // repaint() paints before it returns, so the painting falls inside the measured time;
        // update() would merely queue it.
        sidebar->treeView()->viewport()->repaint();
        state.PauseTiming();
        sidebar.reset();
        // Objects released with deleteLater are destroyed here, while the clock is stopped,
        // instead of piling up over the iterations.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWorkspaceWith100Collections)->Unit(benchmark::kMillisecond);

// From the tap on the collection to its 10,000 rows loaded, laid out and painted.
void BM_Expand10000RequestCollection(benchmark::State& state) {
    // A new sidebar for each iteration, opened with the clock stopped, so that the collection is
    // closed and its rows have to be loaded again.
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Sidebar> sidebar = openSidebar();
        Sidebar* raw = sidebar.get();
        state.ResumeTiming();

        raw->toggleCollection(fixture().largeCollectionId);
        processUntil([raw] { return largeChildCount(raw) == kLargeCollectionRequests; });
        raw->treeView()->viewport()->repaint();

        state.PauseTiming();
        // The result of the wait is not looked at, so the count is checked once more; otherwise a
        // load that fell short would be reported as a fast one.
        if (largeChildCount(raw) != kLargeCollectionRequests) {
            state.SkipWithError("the collection did not load");
        }
        sidebar.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Expand10000RequestCollection)->Unit(benchmark::kMillisecond);

// One page of scrolling through the expanded collection, including the badges of the rows that
// come into view (their versions load on the event loop) and the repaint.
void BM_ScrollOnePageThroughExpandedCollection(benchmark::State& state) {
    // Opening and expanding happen before the loop and are therefore not timed; all iterations
    // scroll the same sidebar.
    std::unique_ptr<Sidebar> sidebar = openSidebar();
    Sidebar* raw = sidebar.get();
    raw->toggleCollection(fixture().largeCollectionId);
    processUntil([raw] { return largeChildCount(raw) == kLargeCollectionRequests; });
    QScrollBar* bar = raw->treeView()->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        // Past the end it starts again from the top: at value 90 with a page step of 20 and a
        // maximum of 100, next is 110 and the bar goes to 0. Landing exactly on the maximum is
        // kept.
        bar->setValue(next > bar->maximum() ? 0 : next);
        QCoreApplication::processEvents();
        // The second pass gives work queued during the first its turn before the repaint.
        QCoreApplication::processEvents();
        raw->treeView()->viewport()->repaint();
    }
    // Read once after the last page, so it is the final number and not a sum or an average over
    // the iterations.
    state.counters["watched_versions"] = raw->watchedVersionCount();
}
BENCHMARK(BM_ScrollOnePageThroughExpandedCollection)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The last callback releases the scope; left to the static fixture, it would live until static
    // destruction, after main has returned.
    return vantiro::runOffscreenBenchmarks(argc, argv, seed, [] { fixture().scope.reset(); });
}
