/*
 * Tests the provider scope with small holders over a fake data source, so that loads and
 * notifications can be counted. Watching a provider builds its holder or shares the live one; when
 * the last subscription goes, the holder is disposed. An asynchronous holder starts in loading,
 * and its load runs when events are processed, which settle() does. NumberHolder reads the source
 * directly, DoubledHolder depends on it, and FlagHolder covers plain values that change at once.
 * The source is shared between fixture and holders through a global pointer that is valid only
 * while a test runs.
 */
#include "providers/async_holder.h"
#include "providers/provider_scope.h"
#include "providers/value_holder.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace vantiro {
namespace {

// A fake source of data: what the next load returns or throws, and how many loads ran, per key.
struct Source {
    // A missing key reads as 0, because operator[] inserts a default value. Tests that do not care
    // about the number can leave it out.
    std::map<QString, int> values;
    std::map<QString, int> loads;
    bool fail = false;
};

class NumberHolder final : public AsyncHolder<int> {
public:
    NumberHolder(Source& source, QString key) : m_source(source), m_key(std::move(key)) {}

protected:
    int load() override {
        // Counted before the failure check, so failed attempts count as loads too.
        ++m_source.loads[m_key];
        if (m_source.fail) {
            throw std::runtime_error("source unavailable");
        }
        return m_source.values[m_key];
    }

private:
    // A reference, so the source must outlive the holder.
    Source& m_source;
    QString m_key;
};

// The providers below are global and cannot capture the fixture, so their factories reach the
// current test's source through this pointer. It must be set before a number or doubled holder is
// built or loaded.
Source* g_source = nullptr;

inline const Family<NumberHolder> numberProvider{
    [](ProviderScope&, const QString& key) { return std::make_unique<NumberHolder>(*g_source, key); }};

// Derived: the doubled number of the same key, reloading when the number reloads.
class DoubledHolder final : public AsyncHolder<int> {
public:
    DoubledHolder(ProviderScope& scope, QString key) : m_key(std::move(key)) {
        // Subscribes to the number of the same key. This keeps that holder alive as long as this
        // one and makes its reloads reach this one.
        watchDependency(scope, numberProvider(m_key));
    }

protected:
    int load() override {
        // The prefix keeps these counts apart from those of the number: for key "a" they are
        // "doubled:a" and "a".
        ++g_source->loads[QStringLiteral("doubled:") + m_key];
        // Reads the source and not the watched holder, so the dependency decides only when this
        // load runs, not what it returns.
        return 2 * g_source->values[m_key];
    }

private:
    QString m_key;
};

inline const Family<DoubledHolder> doubledProvider{
    [](ProviderScope& scope, const QString& key) { return std::make_unique<DoubledHolder>(scope, key); }};

class FlagHolder final : public ValueHolder<bool> {
public:
    FlagHolder() : ValueHolder(false) {}
    void set(bool value) { setState(value); }
};

inline const Provider<FlagHolder> flagProvider{[](ProviderScope&) { return std::make_unique<FlagHolder>(); }};

void settle() {
    // Several passes, because handling one event can post another, as when a derived load follows
    // the load of its source.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    // processEvents() alone does not carry out deleteLater() when no event loop is running, so
    // pending deletions are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ProviderScopeTest : public ::testing::Test {
protected:
    void SetUp() override { g_source = &source; }
    void TearDown() override { g_source = nullptr; }

    // Declared before the scope and therefore destroyed after it, as number holders keep a
    // reference to it.
    Source source;
    ProviderScope scope;
};

TEST_F(ProviderScopeTest, FirstWatch_ShowsLoadingUntilTheEventLoopPublishesTheData) {
    source.values[QStringLiteral("a")] = 7;
    auto number = scope.watch(numberProvider(QStringLiteral("a")));
    // Watching only queues the load, so there is nothing to show yet.
    EXPECT_TRUE(number->state().showsLoading());
    EXPECT_EQ(number->state().shownValue(), nullptr);

    settle();
    ASSERT_TRUE(number->state().hasData());
    EXPECT_EQ(*number->state().shownValue(), 7);
}

TEST_F(ProviderScopeTest, EqualFamilyArguments_ShareOneInstanceAndOneLoad) {
    // Equality of family and argument is what makes two watches meet in the same holder.
    EXPECT_EQ(numberProvider(QStringLiteral("a")), numberProvider(QStringLiteral("a")));
    EXPECT_NE(numberProvider(QStringLiteral("a")), numberProvider(QStringLiteral("b")));

    auto first = scope.watch(numberProvider(QStringLiteral("a")));
    auto second = scope.watch(numberProvider(QStringLiteral("a")));
    auto other = scope.watch(numberProvider(QStringLiteral("b")));
    settle();

    EXPECT_EQ(first.get(), second.get());
    EXPECT_NE(first.get(), other.get());
    EXPECT_EQ(source.loads[QStringLiteral("a")], 1);
    // Three subscriptions but two holders, one for "a" and one for "b".
    EXPECT_EQ(scope.liveHolderCount(), 2);
}

TEST_F(ProviderScopeTest, LastSubscriptionGone_DisposesAndNextWatchLoadsAfresh) {
    auto first = scope.watch(numberProvider(QStringLiteral("a")));
    auto second = scope.watch(numberProvider(QStringLiteral("a")));
    settle();
    // Becomes null when the object is destroyed. This tells apart removal from the scope, which is
    // immediate, and the deletion, which has happened once settle() is done.
    QPointer<NumberHolder> holder = first.get();

    first.reset();
    EXPECT_EQ(scope.find(numberProvider(QStringLiteral("a"))), holder.data()) << "still watched by the second";
    second.reset();
    EXPECT_EQ(scope.find(numberProvider(QStringLiteral("a"))), nullptr);
    settle();
    EXPECT_TRUE(holder.isNull());

    source.values[QStringLiteral("a")] = 3;
    auto again = scope.watch(numberProvider(QStringLiteral("a")));
    EXPECT_TRUE(again->state().showsLoading());
    settle();
    EXPECT_EQ(*again->state().shownValue(), 3);
    // The new holder did not take over the old data: one load for the first holder and one for
    // this one.
    EXPECT_EQ(source.loads[QStringLiteral("a")], 2);
}

TEST_F(ProviderScopeTest, DisposedBeforeItsFirstLoad_NeverLoads) {
    auto number = scope.watch(numberProvider(QStringLiteral("a")));
    number.reset();
    settle();
    // The queued load is dropped together with its holder and does not run on a dead object.
    EXPECT_EQ(source.loads[QStringLiteral("a")], 0);
}

TEST_F(ProviderScopeTest, Invalidate_KeepsThePreviousDataShownWhileRefreshing) {
    source.values[QStringLiteral("a")] = 1;
    int notifications = 0;
    auto number = scope.watch(numberProvider(QStringLiteral("a")), [&notifications] { ++notifications; });
    settle();
    // Drops the notification of the first load, so only those caused by the invalidations count.
    notifications = 0;

    source.values[QStringLiteral("a")] = 2;
    scope.invalidate(numberProvider(QStringLiteral("a")));
    scope.invalidate(numberProvider(QStringLiteral("a")));
    EXPECT_TRUE(number->state().isRefreshing());
    EXPECT_FALSE(number->state().showsLoading());
    ASSERT_NE(number->state().shownValue(), nullptr);
    EXPECT_EQ(*number->state().shownValue(), 1);

    settle();
    EXPECT_EQ(*number->state().shownValue(), 2);
    EXPECT_EQ(source.loads[QStringLiteral("a")], 2) << "two invalidations before the reload share it";
    // Each of the two invalidations notifies once, and the single shared result adds the third.
    EXPECT_EQ(notifications, 3);
}

TEST_F(ProviderScopeTest, InvalidateUnwatched_BuildsNothing) {
    scope.invalidate(numberProvider(QStringLiteral("a")));
    settle();
    // Invalidating looks only for a live holder; it does not create one.
    EXPECT_EQ(scope.liveHolderCount(), 0);
    EXPECT_EQ(source.loads[QStringLiteral("a")], 0);
}

TEST_F(ProviderScopeTest, FailingLoad_ErrorKeepsTheLastValueAndRecovers) {
    source.values[QStringLiteral("a")] = 5;
    auto number = scope.watch(numberProvider(QStringLiteral("a")));
    settle();

    source.fail = true;
    number->invalidate();
    settle();
    ASSERT_TRUE(number->state().hasError());
    EXPECT_EQ(number->state().errorText(), QStringLiteral("source unavailable"));
    // The last value stays readable through value(), while shownValue() gives nothing as long as
    // the error stands.
    EXPECT_EQ(number->state().value(), 5);
    EXPECT_EQ(number->state().shownValue(), nullptr);

    source.fail = false;
    number->invalidate();
    settle();
    EXPECT_TRUE(number->state().hasData());
}

TEST_F(ProviderScopeTest, SourceReloads_DerivedShowsLoadingThenLoadsOnceWithTheSource) {
    source.values[QStringLiteral("a")] = 4;
    auto doubled = scope.watch(doubledProvider(QStringLiteral("a")));
    settle();
    ASSERT_TRUE(doubled->state().hasData());
    EXPECT_EQ(*doubled->state().shownValue(), 8);
    // Loading both at the start and again after the number arrived would give 2.
    EXPECT_EQ(source.loads[QStringLiteral("doubled:a")], 1) << "waits for its source's first result";

    source.values[QStringLiteral("a")] = 5;
    scope.invalidate(numberProvider(QStringLiteral("a")));
    // The source was only invalidated and has not reloaded yet. A direct invalidation keeps the
    // old value shown, but here 8 must not pass for current while the new number is pending.
    EXPECT_TRUE(doubled->state().showsLoading()) << "a source reload shows loading, not the old value";
    settle();
    EXPECT_EQ(*doubled->state().shownValue(), 10);
    EXPECT_EQ(source.loads[QStringLiteral("doubled:a")], 2);
    EXPECT_EQ(source.loads[QStringLiteral("a")], 2);
}

TEST_F(ProviderScopeTest, DerivedDisposed_ReleasesItsSources) {
    auto doubled = scope.watch(doubledProvider(QStringLiteral("a")));
    settle();
    // The doubled holder and the number holder it watches, although the test subscribed to only
    // one.
    EXPECT_EQ(scope.liveHolderCount(), 2);
    doubled.reset();
    // Needs no settle(): disposing the derived holder ends its own subscription, and the number
    // holder goes in the same step.
    EXPECT_EQ(scope.liveHolderCount(), 0);
}

TEST_F(ProviderScopeTest, SubscriberDropsItsSubscriptionWhileNotified_NothingBreaks) {
    Subscription<FlagHolder> flag;
    int calls = 0;
    flag = scope.watch(flagProvider, [&] {
        ++calls;
        // Ends the last subscription from inside its own callback, so the scope disposes the
        // holder while its set() call is still running.
        flag.reset();
    });
    // Taken beforehand, because the subscription is empty once set() has returned.
    FlagHolder* holder = flag.get();
    holder->set(true);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scope.find(flagProvider), nullptr);
    settle();
}

TEST_F(ProviderScopeTest, ResetSubscription_StopsItsCallbacks) {
    int calls = 0;
    // Keeps the holder alive after the watcher is gone, so that the second change still has
    // something to act on.
    auto keepAlive = scope.watch(flagProvider);
    auto watcher = scope.watch(flagProvider, [&calls] { ++calls; });
    keepAlive->set(true);
    watcher.reset();
    keepAlive->set(false);
    EXPECT_EQ(calls, 1);
}

TEST_F(ProviderScopeTest, Override_BuildsTheReplacementInThisScopeOnly) {
    ProviderScope other;
    // The replacement has to be in place before the first watch, since the factory runs when the
    // holder is built.
    other.overrideWith(flagProvider, [](ProviderScope&) {
        auto flag = std::make_unique<FlagHolder>();
        flag->set(true);
        return flag;
    });
    EXPECT_TRUE(other.watch(flagProvider)->state());
    // The same provider in the other scope still builds the normal flag, which starts as false.
    EXPECT_FALSE(scope.watch(flagProvider)->state());
}

TEST_F(ProviderScopeTest, Services_AreFoundByType) {
    int counter = 3;
    EXPECT_EQ(scope.service<int>(), nullptr);
    scope.provide(counter);
    // The scope hands back the address of the caller's own object, so that object must stay alive
    // for as long as the scope may be asked for it.
    EXPECT_EQ(scope.service<int>(), &counter);
}

} // namespace
} // namespace vantiro
