#pragma once

// What the typing benchmarks share: one key typed as an event, the thread's CPU time, and the median or worst of
// the samples. Header-only, like the rest of the bench support.

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <ctime>
#include <vector>

namespace vantiro::bench_support {

/// CPU time of this thread: on a loaded machine the wall time also counts waiting for a core.
inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

inline double percentile(std::vector<double> samples, bool worst) {
    std::sort(samples.begin(), samples.end());
    return worst ? samples.back() : samples[samples.size() / 2];
}

inline void typeKey(QWidget* target, char c) {
    const QString text(QLatin1Char{c});
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

} // namespace vantiro::bench_support
