#pragma once

#include "providers/holder.h"

#include <QMetaObject>

#include <memory>

namespace vantiro {

namespace detail {
struct ScopeEntry;
struct ScopeRegistry;
} // namespace detail

/// Untyped part of a Subscription: keeps a holder alive and its change callback connected.
class SubscriptionBase {
public:
    SubscriptionBase() = default;
    SubscriptionBase(const SubscriptionBase&) = delete;
    SubscriptionBase& operator=(const SubscriptionBase&) = delete;
    SubscriptionBase(SubscriptionBase&& other) noexcept;
    SubscriptionBase& operator=(SubscriptionBase&& other) noexcept;
    ~SubscriptionBase();

    /// Ends the subscription now; the holder is disposed when it was the last one.
    void reset();
    [[nodiscard]] bool isActive() const { return m_entry != nullptr; }
    explicit operator bool() const { return isActive(); }
    /// The watched holder, or nullptr for an empty subscription.
    [[nodiscard]] Holder* holderBase() const;

protected:
    SubscriptionBase(std::shared_ptr<detail::ScopeEntry> entry, std::weak_ptr<detail::ScopeRegistry> registry,
                     QMetaObject::Connection connection);

private:
    std::shared_ptr<detail::ScopeEntry> m_entry;
    std::weak_ptr<detail::ScopeRegistry> m_registry;
    QMetaObject::Connection m_connection;

    friend class ProviderScope;
};

/// A RAII handle on one holder of a ProviderScope. While any subscription to a holder exists the holder lives;
/// when the last one is destroyed or reset, the holder is disposed and the next subscription builds it afresh.
/// Owned by the widget (or holder) that watches; gives access to the holder's state and operations.
template <typename H> class Subscription final : public SubscriptionBase {
public:
    Subscription() = default;

    [[nodiscard]] H* get() const { return static_cast<H*>(holderBase()); }
    H* operator->() const { return get(); }
    H& operator*() const { return *get(); }

private:
    using SubscriptionBase::SubscriptionBase;
    friend class ProviderScope;
};

} // namespace vantiro
