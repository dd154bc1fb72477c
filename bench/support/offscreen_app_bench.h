#pragma once

// What the benchmarks of screens share: waiting on the event loop, and a main() that runs them in an
// offscreen application. Header-only, so the bench build (one program per *_bench.cpp) needs no change.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace vantiro {

/// Runs the event loop until condition() holds; false if it still does not after timeoutMs.
template <typename Condition> bool processUntil(Condition condition, qint64 timeoutMs = 30000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() >= timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

/// The whole of a screen benchmark's main(): setUp() runs once the application exists, tearDown() after the
/// last benchmark, while the application still does (widgets and scopes must go before it).
inline int runOffscreenBenchmarks(int argc, char** argv, const std::function<void()>& setUp,
                                  const std::function<void()>& tearDown) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns on every window shown; that would bury the results.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg && !message.contains(QLatin1String("propagateSizeHints"))) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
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
    tearDown();
    return 0;
}

} // namespace vantiro
