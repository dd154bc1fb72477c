#include "providers/provider_scope.h"

#include <QCoreApplication>
#include <QPointer>

namespace vantiro {

namespace detail {

struct HolderDisposer {
    void operator()(Holder* holder) const {
        // A holder can be disposed from inside its own changed() emission (a subscriber drops the last
        // subscription while being notified), so it is deleted once control is back in the event loop.
        if (QCoreApplication::instance() != nullptr) {
            holder->deleteLater();
        } else {
            delete holder;
        }
    }
};

struct ScopeEntry {
    std::unique_ptr<Holder, HolderDisposer> holder;
    ProviderKey key;
    int subscribers = 0;
};

struct ScopeRegistry {
    QHash<ProviderKey, std::shared_ptr<ScopeEntry>> entries;

    void release(const std::shared_ptr<ScopeEntry>& entry) {
        if (--entry->subscribers > 0) {
            return;
        }
        const auto it = entries.find(entry->key);
        if (it != entries.end() && it.value() == entry) {
            entries.erase(it);
        }
        // Stops pending loads at once; the object itself goes when the last reference to the entry does.
        entry->holder->dispose();
    }
};

} // namespace detail

// --- SubscriptionBase ------------------------------------------------------------------------------------------

SubscriptionBase::SubscriptionBase(std::shared_ptr<detail::ScopeEntry> entry,
                                   std::weak_ptr<detail::ScopeRegistry> registry, QMetaObject::Connection connection)
    : m_entry(std::move(entry)), m_registry(std::move(registry)), m_connection(std::move(connection)) {}

SubscriptionBase::SubscriptionBase(SubscriptionBase&& other) noexcept
    : m_entry(std::move(other.m_entry)), m_registry(std::move(other.m_registry)),
      m_connection(std::move(other.m_connection)) {
    other.m_entry.reset();
    other.m_connection = {};
}

SubscriptionBase& SubscriptionBase::operator=(SubscriptionBase&& other) noexcept {
    if (this != &other) {
        reset();
        m_entry = std::move(other.m_entry);
        m_registry = std::move(other.m_registry);
        m_connection = std::move(other.m_connection);
        other.m_entry.reset();
        other.m_connection = {};
    }
    return *this;
}

SubscriptionBase::~SubscriptionBase() {
    reset();
}

void SubscriptionBase::reset() {
    if (!m_entry) {
        return;
    }
    QObject::disconnect(m_connection);
    m_connection = {};
    // Moved out first: releasing may dispose a derived holder whose own subscriptions release in turn.
    const std::shared_ptr<detail::ScopeEntry> entry = std::move(m_entry);
    m_entry.reset();
    if (const auto registry = m_registry.lock()) {
        registry->release(entry);
    }
}

Holder* SubscriptionBase::holderBase() const {
    return m_entry ? m_entry->holder.get() : nullptr;
}

// --- ProviderScope ---------------------------------------------------------------------------------------------

ProviderScope::ProviderScope() : m_registry(std::make_shared<detail::ScopeRegistry>()) {}

ProviderScope::~ProviderScope() = default;

SubscriptionBase ProviderScope::acquire(detail::ProviderKey key, const std::function<std::unique_ptr<Holder>()>& create,
                                        Callback onChange) {
    std::shared_ptr<detail::ScopeEntry> entry = m_registry->entries.value(key);
    if (!entry) {
        // Built before it is registered: a holder that watches others while being built re-enters acquire().
        std::unique_ptr<Holder> holder = create();
        entry = std::make_shared<detail::ScopeEntry>();
        entry->holder.reset(holder.release());
        entry->key = key;
        m_registry->entries.insert(key, entry);
    }
    ++entry->subscribers;
    QMetaObject::Connection connection;
    if (onChange) {
        connection = QObject::connect(entry->holder.get(), &Holder::changed, entry->holder.get(), std::move(onChange));
    }
    return SubscriptionBase(std::move(entry), m_registry, std::move(connection));
}

Holder* ProviderScope::findHolder(const detail::ProviderKey& key) const {
    const auto entry = m_registry->entries.value(key);
    return entry ? entry->holder.get() : nullptr;
}

int ProviderScope::liveHolderCount() const {
    return int(m_registry->entries.size());
}

} // namespace vantiro
