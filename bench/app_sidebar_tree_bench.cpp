// How the sidebar's folder tree copes with a large workspace: one collection of 10,000 requests in
// 1,000 folders five levels deep. Measures opening the collection, expanding every folder, one filter
// keystroke over the whole tree (each to the repaint), and a move dropped on the tree until it is
// stored; and a keystroke in quick open, both typing on and a text ranked from scratch. Each runs several times; the median and the worst ("max") are reported. Runs
// offscreen.
#include "core/di/app_context.h"
#include "core/preferences/in_memory_preferences.h"
#include "data/database/database_manager.h"
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/folder_repository.h"
#include "domain/repositories/request_repository.h"
#include "domain/repositories/workspace_repository.h"
#include "providers/provider_scope.h"
#include "support/offscreen_app_bench.h"
#include "widgets/quick_open_popup.h"
#include "widgets/sidebar.h"
#include "widgets/sidebar_model.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantiro;

// 10 + 30 + 90 + 270 + 600 folders: five levels, 1,000 in all, 10 requests in each.
constexpr int kLevels[] = {10, 30, 90, 270, 600};
constexpr int kRequestsPerFolder = 10;
constexpr int kFolders = 1000;
constexpr int kRepetitions = 7;

struct Fixture {
    QTemporaryDir dir;
    InMemoryPreferences preferences;
    std::unique_ptr<ProviderScope> scope;
    QString workspaceId;
    QString collectionId;
    std::vector<QString> folderIds;
    QString movedRequestId;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void seed() {
    Fixture& f = fixture();
    AppContext& context = AppContext::initialize(std::filesystem::path(f.dir.path().toStdString()) / "support");
    const Workspace workspace = Workspace::create("Bench");
    context.workspaceRepository().save(workspace);
    f.workspaceId = QString::fromStdString(workspace.id);
    const Collection collection = Collection::create(workspace.id, "Large tree");
    context.collectionRepository().save(collection);
    f.collectionId = QString::fromStdString(collection.id);
    context.databaseManager().transaction([&] {
        std::vector<std::string> previousLevel;
        int folderNumber = 0;
        for (const int count : kLevels) {
            std::vector<std::string> level;
            for (int i = 0; i < count; ++i) {
                std::optional<std::string> parent;
                if (!previousLevel.empty()) {
                    parent = previousLevel[static_cast<std::size_t>(i) % previousLevel.size()];
                }
                Folder folder = Folder::create(collection.id, "Folder " + std::to_string(folderNumber++), parent);
                folder.sortOrder = i;
                context.folderRepository().save(folder);
                level.push_back(folder.id);
                f.folderIds.push_back(QString::fromStdString(folder.id));
            }
            previousLevel = std::move(level);
        }
        int requestNumber = 0;
        for (const QString& folderId : f.folderIds) {
            for (int r = 0; r < kRequestsPerFolder; ++r) {
                HttpRequest request = HttpRequest::create(collection.id, "Request " + std::to_string(requestNumber));
                request.folderId = folderId.toStdString();
                request.sortOrder = r;
                context.requestRepository().save(request);
                context.requestRepository().saveVersion(RequestVersion::create(
                    request.id, r % 2 == 0 ? HttpMethod::get : HttpMethod::post,
                    "https://example.test/items/" + std::to_string(requestNumber), std::nullopt, BodyType::none));
                if (f.movedRequestId.isEmpty()) {
                    f.movedRequestId = QString::fromStdString(request.id);
                }
                ++requestNumber;
            }
        }
    });
    f.scope = std::make_unique<ProviderScope>();
    f.scope->provide<Preferences>(f.preferences);
}

void addStatistics(benchmark::internal::Benchmark* bench) {
    bench->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// A sidebar on the workspace with nothing expanded.
std::unique_ptr<Sidebar> openSidebar() {
    fixture().preferences.setString(Sidebar::expandedPreferenceKey(fixture().workspaceId), QString());
    auto sidebar = std::make_unique<Sidebar>(*fixture().scope);
    sidebar->resize(280, 800);
    sidebar->setWorkspaceId(fixture().workspaceId);
    sidebar->show();
    Sidebar* raw = sidebar.get();
    processUntil([raw] { return raw->model()->rowCount() == 1; });
    return sidebar;
}

int topLevelRows(Sidebar* sidebar) {
    return sidebar->model()->rowCount(sidebar->model()->collectionIndex(fixture().collectionId));
}

void close(std::unique_ptr<Sidebar>& sidebar) {
    sidebar.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// From the tap on the collection to its tree loaded and its first level painted.
void BM_OpenCollection(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Sidebar> sidebar = openSidebar();
        Sidebar* raw = sidebar.get();
        state.ResumeTiming();
        raw->toggleCollection(fixture().collectionId);
        processUntil([raw] { return topLevelRows(raw) == kLevels[0]; });
        raw->treeView()->viewport()->repaint();
        state.PauseTiming();
        close(sidebar);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenCollection)->Apply(addStatistics);

// Every one of the 1,000 folders opened, then the repaint.
void BM_ExpandAllFolders(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Sidebar> sidebar = openSidebar();
        Sidebar* raw = sidebar.get();
        raw->toggleCollection(fixture().collectionId);
        processUntil([raw] { return topLevelRows(raw) == kLevels[0]; });
        state.ResumeTiming();
        for (const QString& folderId : fixture().folderIds) {
            raw->setExpanded(folderId, true);
        }
        raw->treeView()->viewport()->repaint();
        state.PauseTiming();
        if (!raw->treeView()->isExpanded(raw->model()->folderIndex(fixture().folderIds.back()))) {
            state.SkipWithError("a folder did not open");
        }
        close(sidebar);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExpandAllFolders)->Apply(addStatistics);

// One more letter typed into the filter while it shows the whole workspace's matches: the tree is
// filtered anew, its matches opened and painted.
void BM_FilterKeystroke(benchmark::State& state) {
    std::unique_ptr<Sidebar> sidebar = openSidebar();
    Sidebar* raw = sidebar.get();
    raw->filterField()->setText(QStringLiteral("request"));
    // The outline of the whole workspace arrives on the event loop.
    processUntil([raw] { return raw->model()->rowCount() == 1 && topLevelRows(raw) == kLevels[0]; });
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        raw->filterField()->setText(longer ? QStringLiteral("request 1") : QStringLiteral("request "));
        raw->treeView()->viewport()->repaint();
    }
    close(sidebar);
}
BENCHMARK(BM_FilterKeystroke)->Apply(addStatistics);

// One more letter typed into quick open over the 10,000 requests: ranked anew and listed.
void BM_QuickOpenKeystroke(benchmark::State& state) {
    std::unique_ptr<Sidebar> sidebar = openSidebar();
    Sidebar* raw = sidebar.get();
    raw->openQuickOpen();
    QuickOpenPopup* popup = raw->quickOpenPopup();
    processUntil([popup] { return popup->results()->count() == QuickOpenPopup::kMaxResults; });
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        popup->field()->setText(longer ? QStringLiteral("fo 12 req") : QStringLiteral("fo 12 re"));
        popup->repaint();
    }
    if (popup->results()->count() == 0) {
        state.SkipWithError("nothing matched");
    }
    popup->close();
    close(sidebar);
}
BENCHMARK(BM_QuickOpenKeystroke)->Apply(addStatistics);

// A text that extends no earlier one (a paste, a change mid-word): every request ranked from scratch.
void BM_QuickOpenFullRank(benchmark::State& state) {
    std::unique_ptr<Sidebar> sidebar = openSidebar();
    Sidebar* raw = sidebar.get();
    raw->openQuickOpen();
    QuickOpenPopup* popup = raw->quickOpenPopup();
    processUntil([popup] { return popup->results()->count() == QuickOpenPopup::kMaxResults; });
    bool other = false;
    for (auto _ : state) {
        other = !other;
        popup->field()->setText(other ? QStringLiteral("fo 13 req") : QStringLiteral("fo 12 req"));
        popup->repaint();
    }
    if (popup->results()->count() == 0) {
        state.SkipWithError("nothing matched");
    }
    popup->close();
    close(sidebar);
}
BENCHMARK(BM_QuickOpenFullRank)->Apply(addStatistics);

// A request dropped into another folder, until the move is stored.
void BM_DropMoveStored(benchmark::State& state) {
    std::unique_ptr<Sidebar> sidebar = openSidebar();
    Sidebar* raw = sidebar.get();
    raw->toggleCollection(fixture().collectionId);
    processUntil([raw] { return topLevelRows(raw) == kLevels[0]; });
    SidebarModel* model = raw->model();
    const QString& moved = fixture().movedRequestId;
    const QString first = fixture().folderIds[0];
    const QString second = fixture().folderIds[1];
    raw->setExpanded(first, true);
    raw->setExpanded(second, true);
    processUntil([model, &moved] { return model->requestIndex(moved).isValid(); });
    bool toSecond = true;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<QMimeData> data(model->mimeData({model->requestIndex(moved)}));
        const QModelIndex target = model->folderIndex(toSecond ? second : first);
        state.ResumeTiming();
        if (data == nullptr || !model->dropMimeData(data.get(), Qt::MoveAction, 0, 0, target)) {
            state.SkipWithError("the drop was refused");
            break;
        }
        state.PauseTiming();
        // Let the lists reload and the row follow before the next drop.
        const QString landed = toSecond ? second : first;
        processUntil(
            [model, &moved, &landed] { return model->requestIndex(moved).parent() == model->folderIndex(landed); });
        toSecond = !toSecond;
        state.ResumeTiming();
    }
    close(sidebar);
}
BENCHMARK(BM_DropMoveStored)->Apply(addStatistics);

} // namespace

int main(int argc, char** argv) {
    return vantiro::runOffscreenBenchmarks(argc, argv, seed, [] { fixture().scope.reset(); });
}
