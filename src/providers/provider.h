#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace vantiro {

class ProviderScope;

/// Declares one holder of a ProviderScope: how to build it. The declaration itself holds no state; each scope
/// builds its own instance on the first subscription. Declare providers as `inline const` globals.
template <typename H> class Provider final {
public:
    using Factory = std::function<std::unique_ptr<H>(ProviderScope&)>;

    explicit Provider(Factory factory) : m_factory(std::move(factory)) {}
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;
    Provider(Provider&&) = delete;
    Provider& operator=(Provider&&) = delete;
    ~Provider() = default;

    [[nodiscard]] std::unique_ptr<H> create(ProviderScope& scope) const { return m_factory(scope); }

private:
    Factory m_factory;
};

template <typename H> class Family;

/// One member of a family: the family and its argument. Two members are equal when their arguments are.
template <typename H> struct FamilyMember {
    const Family<H>* family = nullptr;
    QString argument;

    friend bool operator==(const FamilyMember&, const FamilyMember&) = default;
};

/// Declares a family of holders, one instance per argument (an identifier): `family(id)` names the member for
/// that identifier, and all subscriptions to equal members share one instance and one load.
template <typename H> class Family final {
public:
    using Factory = std::function<std::unique_ptr<H>(ProviderScope&, const QString&)>;

    explicit Family(Factory factory) : m_factory(std::move(factory)) {}
    Family(const Family&) = delete;
    Family& operator=(const Family&) = delete;
    Family(Family&&) = delete;
    Family& operator=(Family&&) = delete;
    ~Family() = default;

    [[nodiscard]] FamilyMember<H> operator()(QString argument) const { return {this, std::move(argument)}; }

    [[nodiscard]] std::unique_ptr<H> create(ProviderScope& scope, const QString& argument) const {
        return m_factory(scope, argument);
    }

private:
    Factory m_factory;
};

} // namespace vantiro
