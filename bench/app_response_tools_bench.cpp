// Find and filter on a large response. A 100 MB JSON array of 100,000 objects, each holding the word "needle"
// once, is shown in the response viewer; then the find bar looks for "needle" (time to the full count of
// 100,000), and the jq filter runs `.[] | .id` (time until its result is shown). A heartbeat timer on the UI
// thread measures the longest stall of each.
//
//   QT_QPA_PLATFORM=offscreen build/ci/bench/app_response_tools_bench [--mb N]
#include "core/preferences/in_memory_preferences.h"
#include "core/theme/app_theme.h"
#include "features/response_viewer/response_body_view.h"
#include "features/response_viewer/response_code_view.h"
#include "features/response_viewer/response_filter_bar.h"
#include "features/response_viewer/response_find_bar.h"
#include "providers/provider_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace vantiro;

// Longest gap between ticks of a 5 ms timer on the UI thread, minus the interval.
class Heartbeat {
public:
    // The timer fires from the event loop of the thread that builds this object, so ticks arrive
    // just while that loop runs; work that blocks the thread shows up as a late tick.
    Heartbeat() {
        m_timer.setInterval(5);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            // A zero m_last means there is no earlier tick to compare with, so the first tick only
            // sets the starting point. Ticks at 100 ms and 130 ms give 30 - 5 = 25 ms of stall; a
            // tick that comes early gives a negative value, which max discards.
            if (m_last > 0) {
                m_longest = std::max(m_longest, now - m_last - 5'000'000);
            }
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    // Clearing m_last as well keeps the time before the reset out of the next gap.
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

// Builds the array until it reaches targetBytes and reports the number of objects through items.
// Callers need that count because it is not exactly 100,000: at 100 MB perItem is 1,000 and
// objects are padded to slightly more, so just under 100,000 fit. With --mb 1 perItem is 10, no
// padding is added and far fewer fit.
std::string bigArray(std::size_t targetBytes, int& items) {
    std::string out = "[";
    out.reserve(targetBytes + 4096);
    const std::size_t perItem = targetBytes / 100'000;
    items = 0;
    while (out.size() < targetBytes) {
        if (items > 0) {
            out += ',';
        }
        const std::string n = std::to_string(items);
        std::string item = R"({"id":)" + n + R"(,"name":"User )" + n + R"(","tag":"needle","text":")";
        // The 3 stands for the closing quote, the brace and the separating comma. Filler is added
        // in whole 27-byte phrases, so an object can pass perItem by up to 26 bytes.
        while (item.size() + 3 < perItem) {
            item += "lorem ipsum dolor sit amet ";
        }
        item += "\"}";
        out += item;
        ++items;
    }
    out += "]";
    return out;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t mb = 100;
    // The bound i + 1 < argc guarantees a value after --mb; as the last argument it is ignored and
    // 100 stays. A value that is not a number makes stoul throw.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--mb") {
            mb = std::stoul(argv[++i]);
        }
    }
    QApplication application(argc, argv);
    AppTheme::setCurrent(AppTheme::light());
    InMemoryPreferences preferences;
    ProviderScope scope;
    scope.provide<Preferences>(preferences);
    auto view = std::make_unique<ResponseBodyView>(scope);
    view->resize(1200, 800);
    view->show();
    (void)QTest::qWaitForWindowExposed(view.get());

    int items = 0;
    HttpResponse response;
    response.statusCode = 200;
    response.headers = {{"content-type", "application/json"}};
    response.body = bigArray(mb * 1'000'000, items);
    // Read now, because the response is moved from on the next line.
    const std::size_t bytes = response.body->size();
    auto shared = std::make_shared<const HttpResponse>(std::move(response));
    view->setResponse(shared);
    if (!QTest::qWaitFor([&] { return view->isBodyReady(); }, 120000)) {
        std::fprintf(stderr, "the body was not shown\n");
        return 1;
    }
    QTest::qWait(500);

    Heartbeat heartbeat;
    QElapsedTimer clock;
    ResponseFindBar* find = view->findBar();
    view->openFind();
    QTest::qWait(50);
    heartbeat.reset();
    clock.start();
    find->field()->setText(QStringLiteral("needle"));
    (void)QTest::qWaitFor([&] { return !find->isSearching(); }, 120000);
    // Taken before the extra 50 ms wait, which is there to let the timer tick once more and close
    // the last gap.
    const double findMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    QTest::qWait(50);
    const double findStall = heartbeat.longestMs();
    std::printf("find   %6.1f MB | %zu matches (expected %d) | full count %8.1f ms | longest UI stall %6.1f ms\n",
                static_cast<double>(bytes) / 1e6, find->matchCount(), items, findMs, findStall);
    find->close();

    QTest::qWait(200);
    heartbeat.reset();
    bool shown = false;
    // The signal alone is not enough: the pointer comparison accepts a body that is a different
    // object from the original response. The connection has to exist before the expression is set.
    QObject::connect(view.get(), &ResponseBodyView::bodyShown, [&] { shown = view->bodySource() != shared; });
    clock.restart();
    view->filterBar()->setExpression(QStringLiteral(".[] | .id"));
    (void)QTest::qWaitFor([&] { return shown; }, 120000);
    const double filterMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    QTest::qWait(50);
    const double filterStall = heartbeat.longestMs();
    std::printf("jq     %6.1f MB | .[] | .id -> %zu bytes | result shown %8.1f ms | longest UI stall %6.1f ms\n",
                static_cast<double>(bytes) / 1e6, view->bodySource() ? view->bodySource()->body->size() : 0U,
                filterMs, filterStall);

    // The lambda above refers to shown and shared, which are declared after view and would be
    // destroyed before it at the end of main. Destroying the view here keeps those references
    // valid.
    view.reset();
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}
