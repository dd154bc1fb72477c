#pragma once

#include "core/di/app_context.h"
#include "core/preferences/in_memory_preferences.h"
#include "providers/provider_scope.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantiro::test_support {

/// Lets queued loads and deferred deletions run.
inline void settle() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// A fresh application context on a database in a temporary directory, temporary preferences and a root scope.
class HolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        AppContext::resetForTesting();
        AppContext::initialize(QString(m_dir.path() + QStringLiteral("/support")).toStdString());
        scope.provide<Preferences>(preferences);
    }
    void TearDown() override { AppContext::resetForTesting(); }

    static AppContext& context() { return AppContext::instance(); }

    InMemoryPreferences preferences;
    ProviderScope scope;

private:
    QTemporaryDir m_dir;
};

} // namespace vantiro::test_support
