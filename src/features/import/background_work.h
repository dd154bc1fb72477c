#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace vantiro {

/// Runs `work` on the application's thread pool and returns its future; watch it with a QFutureWatcher to
/// get the value back on the UI thread. `work` must not throw: it reports failures in its value.
template <typename T> QFuture<T> runInBackground(std::function<T()> work) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace vantiro
