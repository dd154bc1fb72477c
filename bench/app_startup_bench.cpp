// Start-up of the desktop application on a large database: time from process start to the first painted
// frame of the main window, and resident memory once idle.
//
//   app_startup_bench seed <dir>    creates <dir>/vantiro.db: 1 workspace, 100 collections, 10,000 requests
//   app_startup_bench run <dir>     starts the application on it exactly as the host does, prints
//                                   first_frame_ms (since process start), main_to_frame_ms, idle_rss_kb, and
//                                   the shares of the Qt application, the database/context, the rest of
//                                   start-up and show()
//
// bench/app_startup.sh runs both, several times, under /usr/bin/time -v.

#include "app/app_startup.h"
#include "app/vantiro_app.h"
#include "app/vantiro_application.h"
#include "core/di/app_context.h"
#include "core/preferences/settings_preferences.h"
#include "data/database/database_manager.h"
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/request_repository.h"
#include "domain/repositories/workspace_repository.h"
#include "providers/provider_scope.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QTimer>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kCollections = 100;
constexpr int kRequestsPerCollection = 100;
constexpr int kIdleMs = 3000;

QString supportDir(const char* dir) {
    return QString::fromLocal8Bit(dir) + QStringLiteral("/support");
}

// Milliseconds since this process was started by the kernel (resolution: one clock tick, usually 10 ms).
double msSinceProcessStart() {
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // Field 22 (starttime) counts from the end of the command name, which may itself hold spaces.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    const double startSeconds = std::stod(field) / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - startSeconds) * 1000.0;
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

int seed(const char* dir) {
    vantiro::AppContext& context = vantiro::AppContext::initialize(QFile::encodeName(supportDir(dir)).toStdString());
    const vantiro::Workspace workspace = vantiro::Workspace::create("Benchmark");
    context.workspaceRepository().save(workspace);
    context.databaseManager().transaction([&] {
        for (int c = 0; c < kCollections; ++c) {
            const auto collection = vantiro::Collection::create(workspace.id, "Collection " + std::to_string(c));
            context.collectionRepository().save(collection);
            for (int r = 0; r < kRequestsPerCollection; ++r) {
                const auto request = vantiro::HttpRequest::create(collection.id, "Request " + std::to_string(r));
                context.requestRepository().save(request);
                context.requestRepository().saveVersion(vantiro::RequestVersion::create(
                    request.id, vantiro::HttpMethod::get, "https://api.example.com/items/" + std::to_string(r),
                    std::nullopt, vantiro::BodyType::none));
            }
        }
    });
    std::printf("seeded %d collections, %d requests in %s\n", kCollections, kCollections * kRequestsPerCollection,
                context.databaseManager().getDatabasePath().c_str());
    return 0;
}

// Notes the first paint of the window or any of its children, and reads the clock once that frame has been
// flushed (the next turn of the event loop).
class FirstFrameProbe final : public QObject {
public:
    explicit FirstFrameProbe(QElapsedTimer& sinceMain) : m_sinceMain(sinceMain) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            m_seen = true;
            QTimer::singleShot(0, this, [this] {
                std::printf("first_frame_ms %.1f\nmain_to_frame_ms %lld\n", msSinceProcessStart(),
                            static_cast<long long>(m_sinceMain.elapsed()));
                QTimer::singleShot(kIdleMs, [] {
                    std::printf("idle_rss_kb %ld\n", residentKb());
                    std::fflush(stdout);
                    QCoreApplication::quit();
                });
            });
        }
        return false;
    }

private:
    QElapsedTimer& m_sinceMain;
    bool m_seen = false;
};

int run(int argc, char** argv, const char* dir) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    vantiro::VantiroApplication application(argc, argv);
    const qint64 applicationReady = sinceMain.elapsed();
    FirstFrameProbe probe(sinceMain);
    application.installEventFilter(&probe);

    vantiro::SettingsPreferences preferences(QString::fromLocal8Bit(dir) + QStringLiteral("/preferences.ini"));
    vantiro::ProviderScope scope;
    std::unique_ptr<vantiro::VantiroApp> app;
    QMainWindow window;
    window.resize(1280, 800);
    // Opened here first (start-up then finds it open) only to report the database's share of start-up.
    QElapsedTimer contextTimer;
    contextTimer.start();
    vantiro::AppContext::initialize(QFile::encodeName(supportDir(dir)).toStdString());
    const qint64 contextMs = contextTimer.elapsed();
    app = vantiro::AppStartup::run(window, scope, preferences, supportDir(dir));
    if (!app) {
        return 1;
    }
    const qint64 startupDone = sinceMain.elapsed();
    window.show();
    std::printf("application_ms %lld\ncontext_ms %lld\nstartup_ms %lld\nshow_ms %lld\n",
                static_cast<long long>(applicationReady), static_cast<long long>(contextMs),
                static_cast<long long>(startupDone - applicationReady - contextMs),
                static_cast<long long>(sinceMain.elapsed() - startupDone));
    return application.exec();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s seed|run <dir>\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "seed") {
        return seed(argv[2]);
    }
    if (mode == "run") {
        return run(argc, argv, argv[2]);
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
