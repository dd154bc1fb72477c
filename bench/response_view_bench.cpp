// The response panel with a large response. A local server (a child process, so its copy of the payload does not
// count) sends a generated API-shaped JSON of 100 MB, then an XML of 20 MB; the real main screen receives each
// through HttpExecution, stores it in a tab, and shows it. A heartbeat timer on the UI thread measures the
// longest stall; reported are the time from the response's arrival to the status bar's first paint and to the
// formatted body's first paint, the stalls of jumping to the last line and back, and the peak resident memory
// above the idle app, against the body size.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/response_view_bench [--json-mb N] [--xml-mb N]
//   build/release/bench/response_view_bench --look DIR    (under a display: screenshots in light and dark)
#include "core/di/app_context.h"
#include "core/preferences/in_memory_preferences.h"
#include "core/theme/app_theme.h"
#include "domain/repositories/workspace_repository.h"
#include "features/home/main_screen.h"
#include "features/home/response_panel.h"
#include "features/home/response_panel_dock.h"
#include "features/home/response_panel_handle.h"
#include "features/response_viewer/response_body_view.h"
#include "features/response_viewer/response_code_view.h"
#include "providers/active_workspace_id.h"
#include "providers/http_execution.h"
#include "providers/provider_scope.h"
#include "providers/response_panel_position_notifier.h"
#include "providers/workspace_tabs.h"

#include <Qsci/qsciscintilla.h>
#include <httplib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace vantiro;

// Measures how the real main screen copes with very large JSON and XML responses, or takes
// screenshots of it with small ones. A forked child generates the payloads and serves them,
// handing its port to the parent through a pipe. App builds the screen and sends requests into
// tabs; measure() then watches timer gaps, first paints, memory and processor time from the moment
// a response arrives. Timings and paints are observed on the UI thread, so waiting is done by
// turning the event loop and not by sleeping. The generators append numbered records until the
// target size is reached, which makes a body slightly larger than asked for.
std::string apiJson(std::size_t targetBytes) {
    std::string out;
    out.reserve(targetBytes + 4096);
    out += R"({"page":1,"total":0,"items":[)";
    for (int i = 0; out.size() < targetBytes; ++i) {
        if (i > 0) {
            out += ',';
        }
        const std::string n = std::to_string(i);
        out += R"({"id":)" + n + R"(,"uuid":"6f1c2a7e-)" + n + R"(-4c1d-9a51-2f0e8b1d7c3a","name":"User )" + n +
               R"(","email":"user)" + n + R"(@example.test","active":)" + (i % 3 == 0 ? "false" : "true") +
               R"(,"score":)" + std::to_string(i % 1000) + ".25" + R"(,"manager":null,"address":{"street":")" + n +
               R"( Main Street","city":"Springfield","zip":"0)" + std::to_string(i % 9999) +
               R"("},"tags":["alpha","beta","gamma"],"note":"Line with \"quotes\" and \\ escapes \u00e9"})";
    }
    out += "]}";
    return out;
}

// The loop checks the size before each item, so the result passes the target by at most one item
// and the closing tag. The 4096 spare bytes cover that, and the string never has to grow and copy
// itself.
std::string catalogXml(std::size_t targetBytes) {
    std::string out;
    out.reserve(targetBytes + 4096);
    out += R"(<?xml version="1.0" encoding="UTF-8"?><catalog xmlns="urn:example:catalog">)";
    for (int i = 0; out.size() < targetBytes; ++i) {
        const std::string n = std::to_string(i);
        out += R"(<item id=")" + n + R"(" available="true"><!-- item )" + n + R"( --><name>Item )" + n +
               R"(</name><price currency="EUR">)" + std::to_string(i % 500) +
               R"(.99</price><description>A &amp; B, plain text</description></item>)";
    }
    out += "</catalog>";
    return out;
}

// Runs the server in a child process; returns its pid and port.
std::pair<pid_t, int> startServer(std::size_t jsonBytes, std::size_t xmlBytes) {
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    // The child gets only the calling thread, so the fork has to come before anything starts
    // others; main() calls this ahead of creating QApplication.
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Generated after the fork, so the parent never holds these strings. The port is sent only
        // after this, which keeps the parent waiting until the payloads are ready.
        const std::string json = apiJson(jsonBytes);
        const std::string xml = catalogXml(xmlBytes);
        httplib::Server server;
        // Capturing by reference works because listen_after_bind() blocks below, so both strings
        // outlive the handlers.
        server.Get("/big.json",
                   [&](const httplib::Request&, httplib::Response& res) { res.set_content(json, "application/json"); });
        server.Get("/big.xml",
                   [&](const httplib::Request&, httplib::Response& res) { res.set_content(xml, "application/xml"); });
        server.Get("/users", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Request-Id", "4f2c9a1e-77b0-4c55-9d0c-5a1b2c3d4e5f");
            res.set_header("Cache-Control", "no-cache, no-store, must-revalidate, private, max-age=0");
            res.set_content(
                R"({"users":[{"id":1,"name":"Ada Lovelace","email":"ada@example.test","admin":true,"score":98.5,)"
                R"("manager":null,"tags":["math","engines"]},{"id":2,"name":"Alan Turing","email":"alan@example.test",)"
                R"("admin":false,"score":87,"manager":1,"tags":[]}],"page":1,"total":2})",
                "application/json; charset=utf-8");
        });
        server.Get("/feed.xml", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"(<?xml version="1.0"?><!-- feed --><rss version="2.0"><channel><title>News</title>)"
                            R"(<item id="1"><title>First &amp; best</title><link>https://example.test/1</link></item>)"
                            R"(<item id="2"><title>Second</title></item></channel></rss>)",
                            "application/xml");
        });
        server.Get("/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"(<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>Hello</title>)"
                            R"(<link rel="stylesheet" href="/s.css"></head><body><h1 class="title">Hello</h1><br>)"
                            R"(<p>Some <b>bold</b> text.</p><img src="/a.png" alt="A"></body></html>)",
                            "text/html");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content(R"({"error":"not_found","message":"No user with id 42"})", "application/json");
        });
        // Bound before the number is sent, so the parent gets a port the child already holds.
        const int port = server.bind_to_any_port("127.0.0.1");
        (void)!write(fds[1], &port, sizeof port);
        close(fds[1]);
        server.listen_after_bind();
        // Leaves without running exit handlers and static destructors copied from the parent.
        _exit(0);
    }
    // With the parent's write end closed, a child that dies early makes the read return at once
    // instead of blocking.
    close(fds[1]);
    int port = 0;
    (void)!read(fds[0], &port, sizeof port);
    close(fds[0]);
    return {pid, port};
}

// Adds user and system time over all threads of this process. The server child is not included, so
// its work does not show up here.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double loadAverage() {
    // The call returns how many samples it filled in; anything but 1 is reported as a load of 0.
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : 0.0;
}

// Reads one number from lines such as "VmRSS:   123456 kB". The number parser skips the blanks and
// stops at the unit, so the result is in kB; a field that is not found gives 0.
long statusField(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::stol(line.substr(key.size()));
        }
    }
    return 0;
}

// On Linux, writing 5 here sets the peak resident size back to the current one. Without it the XML
// run would report the higher peak left by the JSON run before it.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Longest gap between ticks of a 5 ms timer on the UI thread, minus the interval.
class Heartbeat {
public:
    Heartbeat() {
        m_timer.setInterval(5);
        // Qt's default timer type may shift ticks to group wake-ups, which would blur the gaps
        // measured here.
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            // Zero means there is no earlier tick to compare with, so the first tick after a start
            // or a reset only sets the base.
            if (m_last > 0) {
                if (now - m_last > 60'000'000 && qEnvironmentVariableIsSet("VIEWER_TRACE")) {
                    std::fprintf(stderr, "TRACE gap %.1f ms\n", static_cast<double>(now - m_last) / 1e6);
                }
                // Ticks 45 ms apart count as a 40 ms stall. A tick that comes early gives a
                // negative value, which never replaces the longest one.
                m_longest = std::max(m_longest, now - m_last - 5'000'000);
            }
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    // Also forgets the last tick, so a gap already under way is not counted and measuring resumes
    // from the next tick.
    void reset() {
        m_longest = 0;
        m_last = 0;
    }
    [[nodiscard]] double longestMs() const { return static_cast<double>(m_longest) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Records when a widget is first painted after arm().
class PaintWatch : public QObject {
public:
    // Keeps a reference to the clock, so the clock must outlive the watch; times are on that
    // clock's scale and can be compared with others taken from it.
    explicit PaintWatch(QElapsedTimer& clock) : m_clock(clock) {}
    void arm(QWidget* widget) {
        // Minus one means not painted yet. The filter moves from the old widget to the new one, so
        // a single widget is watched at a time.
        m_painted = -1;
        if (m_widget != nullptr) {
            m_widget->removeEventFilter(this);
        }
        m_widget = widget;
        widget->installEventFilter(this);
    }
    [[nodiscard]] qint64 paintedAt() const { return m_painted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter sees the event before the widget does, so the time marks the start of the first
        // paint; later paints are ignored. Returning false lets the widget paint as usual.
        if (watched == m_widget && event->type() == QEvent::Paint && m_painted < 0) {
            m_painted = m_clock.nsecsElapsed();
        }
        return false;
    }

private:
    QElapsedTimer& m_clock;
    QWidget* m_widget = nullptr;
    qint64 m_painted = -1;
};

// Holds the running application. start() must come before send(), which uses the two subscriptions
// made at its end, and port must be set before the first request. The subscriptions and the screen
// depend on the scope, so they are declared after it and go first on destruction.
struct App {
    QTemporaryDir dir;
    InMemoryPreferences preferences;
    std::unique_ptr<ProviderScope> scope;
    std::unique_ptr<MainScreen> screen;
    Subscription<HttpExecution> execution;
    Subscription<WorkspaceTabs> tabs;
    QString workspaceId;
    int port = 0;

    void start(QSize size) {
        AppContext::initialize(std::filesystem::path(dir.path().toStdString()) / "support");
        const Workspace workspace = Workspace::create("Bench");
        AppContext::instance().workspaceRepository().save(workspace);
        workspaceId = QString::fromStdString(workspace.id);
        // Set before the scope and the screen are built, so that the screen finds the workspace
        // already chosen.
        ActiveWorkspaceId::setInitialWorkspaceId(workspaceId);
        scope = std::make_unique<ProviderScope>();
        scope->provide<Preferences>(preferences);
        screen = std::make_unique<MainScreen>(*scope);
        screen->resize(size);
        screen->show();
        (void)QTest::qWaitForWindowExposed(screen.get());
        execution = scope->watch(httpExecutionProvider);
        tabs = scope->watch(workspaceTabsProvider);
    }

    // Sends GET path from a tab of its own and stores the response in it, as the request editor does.
    void send(const QString& requestId, const std::string& path, const std::function<void()>& arrived = {}) {
        // The tab is opened first because the response is stored under its id, which is "request_"
        // plus the request id: "json" goes to "request_json".
        tabs->openRequestTab(workspaceId, requestId, requestId);
        HttpService::Request request;
        request.method = "GET";
        request.url = "http://127.0.0.1:" + std::to_string(port) + path;
        // The test server would otherwise spend seconds compressing the payload; that is not what is measured.
        request.headers.emplace_back("Accept-Encoding", "identity");
        // The id and the callback are copied, since send() returns before the response arrives;
        // the App itself must still exist by then. The callback runs after the tab has its
        // response, so it can already look up the viewer.
        execution->execute(std::move(request), [this, requestId, arrived](const SharedHttpResponse& response) {
            tabs->updateTabResponse(workspaceId, QStringLiteral("request_") + requestId, response);
            if (arrived) {
                arrived();
            }
        });
    }

    // Null as long as the dock has no panel, so callers that may run before the first response
    // have to check.
    ResponseBodyView* viewer() const {
        ResponsePanel* panel = screen->responsePanelDock()->panel();
        return panel != nullptr ? panel->viewer() : nullptr;
    }
};

// Turns the event loop in slices of about 5 ms until the condition holds, and returns false after
// the timeout. The condition is tested first, so one that already holds succeeds without
// processing an event.
template <typename Condition> bool processUntil(Condition condition, int timeoutMs = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs the event loop for at least this long. A slow handler can overrun it, because the time is
// checked only between slices.
void settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Sends one request and prints one line of figures. The clock starts first and both paint watches
// share it, so arrival and paints can be subtracted from each other. The steps must stay in order:
// idle memory, peak reset, request, wait for the body's paint, jumps, and last the final peak.
void measure(App& app, const char* label, const std::string& path, const QString& requestId) {
    Heartbeat heartbeat;
    QElapsedTimer clock;
    clock.start();
    PaintWatch statusPaint(clock);
    PaintWatch bodyPaint(clock);
    // Lets leftover work from starting up or from the previous run finish before the idle memory
    // is read as the baseline.
    settle(300);
    const long idleKb = statusField("VmRSS");
    resetPeak();

    qint64 arrivedAt = -1;
    std::size_t bodyBytes = 0;
    long arrivalPeakKb = 0;
    double arrivalCpu = 0;
    app.send(requestId, path, [&] {
        arrivedAt = clock.nsecsElapsed();
        // Drops stalls from the receiving phase, so the next reading covers showing the response
        // only.
        heartbeat.reset();
        // What receiving alone cost (the network thread's buffers); the viewer's share comes after this.
        arrivalPeakKb = statusField("VmHWM");
        arrivalCpu = cpuSeconds();
        ResponseBodyView* viewer = app.viewer();
        // Armed on arrival, because an earlier paint of the same widgets would otherwise be taken
        // for the new response.
        statusPaint.arm(viewer->findChild<QWidget*>(QStringLiteral("responseStatusBar")));
        // A scroll area's content is painted on its viewport, so the paint event to wait for goes
        // there and not to the view itself.
        bodyPaint.arm(viewer->findChild<ResponseCodeView*>()->viewport());
        bodyBytes = app.execution->state().value()->get()->body->size();
    });
    if (!processUntil([&] { return arrivedAt >= 0 && bodyPaint.paintedAt() >= 0; })) {
        std::printf("%s: timed out (arrived %d, body ready %d, status painted %d)\n", label, arrivedAt >= 0 ? 1 : 0,
                    app.viewer() != nullptr && app.viewer()->isBodyReady() ? 1 : 0,
                    statusPaint.paintedAt() >= 0 ? 1 : 0);
        auto* code = app.viewer()->findChild<ResponseCodeView*>();
        const SharedHttpResponse& r = app.viewer()->shownResponse();
        std::printf("status %d (%s) body %zu current %s\n", r ? r->statusCode : -1,
                    r && r->failure ? r->failure->detail.c_str() : "", r && r->body ? r->body->size() : 0,
                    qPrintable(app.viewer()
                                   ->findChild<QStackedWidget*>(QStringLiteral("bodyStackedWidget"))
                                   ->currentWidget()
                                   ->objectName()));
        std::printf("code visible %d size %dx%d panel %dx%d\n", code->isVisible() ? 1 : 0, code->width(),
                    code->height(), app.screen->responsePanelDock()->panel()->width(),
                    app.screen->responsePanelDock()->panel()->height());
        return;
    }
    // Read before the extra 200 ms below, so work that follows the first paint is not counted as
    // part of showing.
    const double stallShow = heartbeat.longestMs();
    // On a busy machine the wall clock says little; the processor time the app spent says what it would be idle.
    const double showCpu = cpuSeconds() - arrivalCpu;
    settle(200);

    auto* code = app.viewer()->findChild<ResponseCodeView*>();
    heartbeat.reset();
    code->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    settle(100);
    const double stallEnd = heartbeat.longestMs();
    heartbeat.reset();
    code->SendScintilla(QsciScintillaBase::SCI_DOCUMENTSTART);
    settle(100);
    const double stallStart = heartbeat.longestMs();
    // The heartbeat is not reset before this wait, so the idle figure covers the jump back as well
    // and cannot be smaller than that one.
    settle(3000);
    const double stallIdle = heartbeat.longestMs();
    // Read last, so the peak includes showing, both jumps and the idle time after them.
    const long peakKb = statusField("VmHWM");

    const double mb = static_cast<double>(bodyBytes) / 1e6;
    // Memory comes in kB: a peak 250000 kB over idle with a body of 100000000 bytes prints as 244
    // MB and 2.56 x body. Body sizes use decimal megabytes, while the peak is divided by 1024.
    std::printf("%-5s body %7.1f MB | status bar %6.1f ms | body visible %7.1f ms | stall while showing %6.1f ms | "
                "jump to end %6.1f ms, back %5.1f ms, idle after %5.1f ms | peak over idle %6.0f MB = %.2f x body "
                "(%.2f x by the arrival) | lines %ld | cpu to show %.2f s, load %.1f\n",
                label, mb, static_cast<double>(statusPaint.paintedAt() - arrivedAt) / 1e6,
                static_cast<double>(bodyPaint.paintedAt() - arrivedAt) / 1e6, stallShow, stallEnd, stallStart,
                stallIdle, static_cast<double>(peakKb - idleKb) / 1024.0,
                static_cast<double>(peakKb - idleKb) * 1024.0 / static_cast<double>(bodyBytes),
                static_cast<double>(arrivalPeakKb - idleKb) * 1024.0 / static_cast<double>(bodyBytes),
                static_cast<long>(code->lines()), showCpu, loadAverage());
    // Makes the line appear before the next long measurement when the output goes to a pipe.
    std::fflush(stdout);
}

// Called before App::start(), so the widgets are created with the theme already in place.
void applyTheme(QApplication& application, const AppTheme& theme) {
    AppTheme::setCurrent(theme);
    application.setPalette(theme.palette());
    application.setStyleSheet(theme.styleSheet());
}

// The pause lets pending layout and painting finish, so the picture does not catch a half-updated
// window.
void shoot(App& app, const QString& file) {
    settle(400);
    app.screen->grab().save(file);
    std::printf("wrote %s\n", qPrintable(file));
}

// Walks through the panel's states in a fixed order and saves a numbered picture of each. One call
// covers one theme, since it also starts the app; the other theme takes another run with LOOK_DARK
// set or unset.
void look(QApplication& application, App& app, const QString& dir, bool dark) {
    const QString prefix = dir + (dark ? QStringLiteral("/dark-") : QStringLiteral("/light-"));
    applyTheme(application, dark ? AppTheme::dark() : AppTheme::light());
    app.start(QSize(1400, 900));
    shoot(app, prefix + QStringLiteral("0-no-response.png"));
    const auto sendAndWait = [&app](const QString& id, const std::string& path) {
        bool done = false;
        app.send(id, path, [&done] { done = true; });
        // The flag is tested first: the viewer may still report the previous response's body as
        // ready, which would end the wait too early.
        processUntil([&] { return done && app.viewer() != nullptr && app.viewer()->isBodyReady(); });
    };
    sendAndWait(QStringLiteral("json"), "/users");
    shoot(app, prefix + QStringLiteral("1-json-bottom.png"));
    app.viewer()->findChild<QTabWidget*>()->setCurrentIndex(1);
    shoot(app, prefix + QStringLiteral("2-headers.png"));
    // Back to the first tab, or the pictures that follow would show the headers instead of the
    // body.
    app.viewer()->findChild<QTabWidget*>()->setCurrentIndex(0);
    sendAndWait(QStringLiteral("xml"), "/feed.xml");
    shoot(app, prefix + QStringLiteral("3-xml.png"));
    sendAndWait(QStringLiteral("html"), "/page");
    shoot(app, prefix + QStringLiteral("4-html.png"));
    sendAndWait(QStringLiteral("missing"), "/missing");
    shoot(app, prefix + QStringLiteral("5-404.png"));

    // A refused port: nothing listens on the server's port + 1 in this run, most likely.
    bool done = false;
    // Done by hand because send() builds its address from the test server's port, while this
    // request goes to port 1. The callback stores the outcome in the tab, so the panel has a
    // failure to show.
    app.tabs->openRequestTab(app.workspaceId, QStringLiteral("failed"), QStringLiteral("failed"));
    HttpService::Request refused;
    refused.method = "GET";
    refused.url = "http://127.0.0.1:1/";
    app.execution->execute(std::move(refused), [&](const SharedHttpResponse& response) {
        app.tabs->updateTabResponse(app.workspaceId, QStringLiteral("request_failed"), response);
        done = true;
    });
    processUntil([&] { return done; });
    shoot(app, prefix + QStringLiteral("6-failure.png"));

    // A drag of the handle towards the upper right, held there: the right target lights up.
    app.tabs->setActiveTab(app.workspaceId, 0);
    // Tab 0 is the JSON one, the first opened in this run, so the pictures of the drag show its
    // body.
    settle(200);
    ResponsePanelHandle* handle = app.screen->responsePanelDock()->panel()->handle();
    // The drag is made of synthetic events, each with a position inside the handle and the
    // matching global one. Both have to describe the same point, whichever of them the handler
    // uses.
    const QPoint start = handle->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, start, handle->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    // The point (1300, 200) lies near the right edge of the 1400 x 900 window and is converted to
    // the handle's own coordinates, where it may fall far outside the handle.
    const QPoint target = handle->mapFromGlobal(app.screen->mapToGlobal(QPoint(1300, 200)));
    // A move names no button as its cause but lists the left one as held, which is how Qt reports
    // a drag.
    QMouseEvent move(QEvent::MouseMove, target, handle->mapToGlobal(target), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    // Taken before the release, while the drop target is still highlighted.
    shoot(app, prefix + QStringLiteral("7-drag.png"));
    QMouseEvent release(QEvent::MouseButtonRelease, target, handle->mapToGlobal(target), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
    shoot(app, prefix + QStringLiteral("8-json-right.png"));
    app.scope->watch(responsePanelPositionProvider)->setPosition(ResponsePanelPosition::Bottom);
}

} // namespace

int main(int argc, char** argv) {
    std::size_t jsonMb = 100;
    std::size_t xmlMb = 20;
    QString lookDir;
    // Each option needs a value after it, so the loop stops one short of the end and an option in
    // last place is ignored. Unknown arguments are skipped.
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--json-mb") {
            jsonMb = std::stoul(argv[++i]);
        } else if (arg == "--xml-mb") {
            xmlMb = std::stoul(argv[++i]);
        } else if (arg == "--look") {
            lookDir = QString::fromLocal8Bit(argv[++i]);
        }
    }
    // Started ahead of QApplication so that the fork copies no Qt threads or display connection.
    // Screenshots use only the small fixed pages, so 1000 bytes are enough for the two big ones.
    const auto [serverPid, port] =
        lookDir.isEmpty() ? startServer(jsonMb * 1'000'000, xmlMb * 1'000'000) : startServer(1000, 1000);

    QApplication application(argc, argv);
    App app;
    app.port = port;
    if (!lookDir.isEmpty()) {
        const bool dark = qEnvironmentVariableIsSet("LOOK_DARK");
        look(application, app, lookDir, dark);
    } else {
        applyTheme(application, AppTheme::light());
        app.start(QSize(1400, 900));
        measure(app, "JSON", "/big.json", QStringLiteral("json"));
        measure(app, "XML", "/big.xml", QStringLiteral("xml"));
    }
    // Released in order of dependence while QApplication still exists: the subscriptions, then the
    // screen, and last the scope they came from.
    app.execution.reset();
    app.tabs.reset();
    app.screen.reset();
    app.scope.reset();
    // The child would go on serving by itself, so it is told to stop; waiting for it then keeps it
    // from being left as a zombie.
    kill(serverPid, SIGTERM);
    waitpid(serverPid, nullptr, 0);
    return 0;
}
