#pragma once

// The state container: holders of state that screens watch, built on demand and disposed when unwatched.
//
//   // Declare (once, as a global):
//   inline const Provider<Counter> counterProvider{[](ProviderScope&) { return std::make_unique<Counter>(); }};
//   inline const Family<TodoList> todoListProvider{
//       [](ProviderScope& scope, const QString& listId) { return std::make_unique<TodoList>(scope, listId); }};
//
//   // Watch from a widget: keep the Subscription as a member; the callback runs after every change.
//   m_todos = scope.watch(todoListProvider(listId), [this] { rebuild(); });
//   const AsyncValue<std::vector<Todo>>& state = m_todos->state();
//   if (state.showsLoading()) { ...spinner... } else if (const auto* todos = state.shownValue()) { ...draw... }
//   else if (state.hasError()) { ...state.errorText()... }
//
//   // Operations are called on the holder; they throw on failure and leave the state untouched.
//   m_todos->add(QStringLiteral("milk"));          // invalidates the list, which reloads on the event loop
//   scope.invalidate(todoListProvider(otherId));   // reloads a holder only if someone watches it
//
// Subscribing to a family member with the same argument shares the instance and its load. Dropping the last
// Subscription disposes the holder; watching again builds and loads it afresh. Everything runs on the UI thread.

#include "providers/provider.h"
#include "providers/subscription.h"

#include <QHash>

#include <any>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace vantiro {

namespace detail {

struct ProviderKey {
    const void* declaration = nullptr;
    QString argument;

    friend bool operator==(const ProviderKey&, const ProviderKey&) = default;
};

inline size_t qHash(const ProviderKey& key, size_t seed = 0) noexcept {
    return qHashMulti(seed, key.declaration, key.argument);
}

} // namespace detail

/// The root of the state container: owns the live holders, keyed by declaration and argument.
///
/// It outlives every widget that watches it (the application creates it before the main window). Holders reach
/// the services they need through service<T>(), which the application fills with provide<T>().
class ProviderScope final {
public:
    using Callback = std::function<void()>;

    ProviderScope();
    ~ProviderScope();
    ProviderScope(const ProviderScope&) = delete;
    ProviderScope& operator=(const ProviderScope&) = delete;
    ProviderScope(ProviderScope&&) = delete;
    ProviderScope& operator=(ProviderScope&&) = delete;

    /// Subscribes to the holder, building it if nobody watches it; `onChange` runs after each of its changes.
    template <typename H> [[nodiscard]] Subscription<H> watch(const Provider<H>& provider, Callback onChange = {}) {
        return subscribe<H>(
            {&provider, {}}, [this, &provider] { return createHolder(provider); }, std::move(onChange));
    }
    template <typename H> [[nodiscard]] Subscription<H> watch(const FamilyMember<H>& member, Callback onChange = {}) {
        return subscribe<H>(
            {member.family, member.argument}, [this, member] { return createHolder(*member.family, member.argument); },
            std::move(onChange));
    }

    /// The live holder, or nullptr when nothing watches it. Never builds one.
    template <typename H> [[nodiscard]] H* find(const Provider<H>& provider) const {
        return static_cast<H*>(findHolder({&provider, {}}));
    }
    template <typename H> [[nodiscard]] H* find(const FamilyMember<H>& member) const {
        return static_cast<H*>(findHolder({member.family, member.argument}));
    }

    /// Reloads the holder if it is live; a holder nobody watches loads afresh when it is next watched anyway.
    template <typename P> void invalidate(const P& declaration) {
        if (Holder* holder = find(declaration)) {
            holder->invalidate();
        }
    }

    /// Builds this scope's holder of `provider` with `factory` instead (tests, alternative services).
    template <typename H> void overrideWith(const Provider<H>& provider, typename Provider<H>::Factory factory) {
        m_overrides[&provider] = std::move(factory);
    }
    template <typename H> void overrideWith(const Family<H>& family, typename Family<H>::Factory factory) {
        m_overrides[&family] = std::move(factory);
    }

    /// Makes a service reachable by holders; the scope does not own it and it must outlive the scope.
    template <typename T> void provide(T& service) { m_services[std::type_index(typeid(T))] = &service; }
    /// The service given to provide<T>(), or nullptr.
    template <typename T> [[nodiscard]] T* service() const {
        const auto it = m_services.find(std::type_index(typeid(T)));
        return it == m_services.end() ? nullptr : static_cast<T*>(it->second);
    }

    /// Number of live holders (tests and diagnostics).
    [[nodiscard]] int liveHolderCount() const;

private:
    template <typename H> std::unique_ptr<Holder> createHolder(const Provider<H>& provider) {
        if (const auto it = m_overrides.find(&provider); it != m_overrides.end()) {
            return std::any_cast<const typename Provider<H>::Factory&>(it->second)(*this);
        }
        return provider.create(*this);
    }
    template <typename H> std::unique_ptr<Holder> createHolder(const Family<H>& family, const QString& argument) {
        if (const auto it = m_overrides.find(&family); it != m_overrides.end()) {
            return std::any_cast<const typename Family<H>::Factory&>(it->second)(*this, argument);
        }
        return family.create(*this, argument);
    }

    template <typename H>
    Subscription<H> subscribe(detail::ProviderKey key, const std::function<std::unique_ptr<Holder>()>& create,
                              Callback onChange) {
        Subscription<H> subscription;
        static_cast<SubscriptionBase&>(subscription) = acquire(std::move(key), create, std::move(onChange));
        return subscription;
    }

    SubscriptionBase acquire(detail::ProviderKey key, const std::function<std::unique_ptr<Holder>()>& create,
                             Callback onChange);
    [[nodiscard]] Holder* findHolder(const detail::ProviderKey& key) const;

    std::shared_ptr<detail::ScopeRegistry> m_registry;
    std::unordered_map<const void*, std::any> m_overrides;
    std::unordered_map<std::type_index, void*> m_services;
};

} // namespace vantiro
