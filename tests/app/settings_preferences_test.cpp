/*
 * Checks that preferences survive being written to an INI file and read by a second object, as
 * after a restart. Each test writes through one store, lets it go at the end of a block and reads
 * through a new one on the same file. The first test covers values that come back with their
 * types, the second those that cannot be read as asked.
 */
#include "core/preferences/settings_preferences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vantiro {
namespace {

// The INI store gives every value back as text after a restart; typed reads must still work.
class SettingsPreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Each call makes a new store on the same file, so a second call stands for the next run of
    // the program.
    std::unique_ptr<SettingsPreferences> open() const {
        return std::make_unique<SettingsPreferences>(m_dir.filePath(QStringLiteral("preferences.ini")));
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(SettingsPreferencesTest, ValuesWrittenInOneRun_ReadBackTypedInTheNext) {
    {
        // Destroyed at the end of the block, so the reader below does not share an object with it.
        auto writer = open();
        writer->setBool(QStringLiteral("window_maximized"), true);
        writer->setDouble(QStringLiteral("response_panel_size"), 412.5);
        writer->setString(QStringLiteral("language"), QStringLiteral("es"));
        writer->setString(QStringLiteral("last_workspace_id"), QStringLiteral("0b9f6c1e-0000-4000-8000-000000000001"));
        writer->sync();
    }
    auto reader = open();
    EXPECT_EQ(reader->getBool(QStringLiteral("window_maximized")), true);
    EXPECT_EQ(reader->getDouble(QStringLiteral("response_panel_size")), 412.5);
    EXPECT_EQ(reader->getString(QStringLiteral("language")), QStringLiteral("es"));
    EXPECT_EQ(reader->getString(QStringLiteral("last_workspace_id")),
              QStringLiteral("0b9f6c1e-0000-4000-8000-000000000001"));
}

TEST_F(SettingsPreferencesTest, MissingOrMistypedValues_ReadAsNothing) {
    {
        auto writer = open();
        // These are stored without complaint; the mismatch shows when they are read as another
        // type. "left" is no number and "yes" is not accepted as a bool.
        writer->setString(QStringLiteral("window_x"), QStringLiteral("left"));
        writer->setString(QStringLiteral("window_maximized"), QStringLiteral("yes"));
        // A bool where a number is expected must not turn into 1.
        writer->setBool(QStringLiteral("window_y"), true);
        writer->sync();
    }
    auto reader = open();
    // Nothing is returned rather than 0 or false, so a caller can tell a bad value from a real
    // one.
    EXPECT_EQ(reader->getDouble(QStringLiteral("window_x")), std::nullopt);
    EXPECT_EQ(reader->getBool(QStringLiteral("window_maximized")), std::nullopt);
    EXPECT_EQ(reader->getDouble(QStringLiteral("window_y")), std::nullopt);
    // This key and "window_width" were not written at all.
    EXPECT_EQ(reader->getString(QStringLiteral("language")), std::nullopt);
    EXPECT_EQ(reader->getDouble(QStringLiteral("window_width")), std::nullopt);
}

} // namespace
} // namespace vantiro
