#pragma once

#include "providers/async_value.h"
#include "providers/holder.h"
#include "providers/provider_scope.h"

#include <QMetaObject>

#include <exception>
#include <utility>
#include <vector>

namespace vantiro {

/// A holder whose value comes from a load step that may fail: loading, then data or error.
///
/// The first load runs on the event loop right after the holder is built, so subscribers always see the loading
/// state first. invalidate() reloads with the previous value kept and flagged refreshing. A holder that watches
/// others through watchDependency() is derived: while one of its sources loads it shows loading (not
/// refreshing), and it runs its own load step once every source has its result.
template <typename T> class AsyncHolder : public Holder {
public:
    [[nodiscard]] const AsyncValue<T>& state() const { return m_state; }
    [[nodiscard]] bool isLoading() const override { return m_state.isLoading(); }

    void invalidate() override {
        if (isDisposed()) {
            return;
        }
        setState(m_state.toLoading(true));
        scheduleLoad();
    }

protected:
    AsyncHolder() : m_state(AsyncValue<T>::loading()) { scheduleLoad(); }

    /// The load step: runs on the UI thread from the event loop; throws to put the holder into the error state.
    virtual T load() = 0;

    /// Watches another holder as a source of this one (see the class comment); returns it.
    template <typename Declaration> auto* watchDependency(ProviderScope& scope, const Declaration& declaration) {
        auto subscription = scope.watch(declaration, [this] { dependencyChanged(); });
        auto* holder = subscription.get();
        m_dependencies.push_back(std::move(subscription));
        return holder;
    }

    void onDisposed() override { m_dependencies.clear(); }

private:
    void setState(AsyncValue<T> state) {
        m_state = std::move(state);
        emit changed();
    }

    void scheduleLoad() {
        if (m_loadScheduled) {
            return;
        }
        m_loadScheduled = true;
        // Queued, with this holder as context: the result is published from the event loop (so the loading
        // state is observable and an operation returns before its reload), and disposal cancels it.
        QMetaObject::invokeMethod(
            this, [this] { runLoad(); }, Qt::QueuedConnection);
    }

    [[nodiscard]] bool anyDependencyLoading() const {
        for (const auto& dependency : m_dependencies) {
            if (dependency.holderBase() != nullptr && dependency.holderBase()->isLoading()) {
                return true;
            }
        }
        return false;
    }

    void dependencyChanged() {
        if (isDisposed()) {
            return;
        }
        if (!m_state.showsLoading()) {
            setState(m_state.toLoading(false));
        }
        if (!anyDependencyLoading()) {
            scheduleLoad();
        }
    }

    void runLoad() {
        m_loadScheduled = false;
        if (isDisposed() || anyDependencyLoading()) {
            return; // a source's result will schedule the load again
        }
        try {
            T value = load();
            setState(AsyncValue<T>::data(std::move(value)));
        } catch (...) {
            setState(m_state.toError(std::current_exception()));
        }
    }

    AsyncValue<T> m_state;
    std::vector<SubscriptionBase> m_dependencies;
    bool m_loadScheduled = false;
};

} // namespace vantiro
