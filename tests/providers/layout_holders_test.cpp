/*
 * Checks how the response panel's size and position are read from preferences, changed and written
 * back. The table tests build a notifier directly on in-memory preferences, either with a stored
 * value to start from or with none and then a change. The last two tests go through a provider
 * scope, where the order of notifying and storing, and the rebuilding of a disposed holder, can be
 * seen.
 */
#include "core/preferences/in_memory_preferences.h"
#include "providers/provider_scope.h"
#include "providers/response_panel_position_notifier.h"
#include "providers/response_panel_size_notifier.h"

#include <gtest/gtest.h>

#include <variant>

namespace vantiro {
namespace {

const QString kSizeKey = QStringLiteral("response_panel_size");
const QString kPositionKey = QStringLiteral("response_panel_position");

struct StoredSizeCase {
    const char* name;
    // The type of the alternative selects how the value is stored: a number, a text, or nothing at
    // all for monostate.
    std::variant<std::monostate, double, const char*> stored;
    double expected;
};

class StoredSizeTest : public ::testing::TestWithParam<StoredSizeCase> {};

TEST_P(StoredSizeTest, StartsFromTheStoredSizeWhenUsable) {
    InMemoryPreferences preferences;
    const auto& stored = GetParam().stored;
    // With monostate neither branch runs, so the key stays absent and the notifier falls back to
    // its default of 300.
    if (const double* number = std::get_if<double>(&stored)) {
        preferences.setDouble(kSizeKey, *number);
    } else if (const char* const* text = std::get_if<const char*>(&stored)) {
        preferences.setString(kSizeKey, QString::fromUtf8(*text));
    }
    EXPECT_DOUBLE_EQ(ResponsePanelSizeNotifier(preferences).state(), GetParam().expected);
}

// Loading checks only the lower limit. 120 is below 150 and gives the default, not the minimum,
// while 1200 is kept although setSize() would reduce it to 1000. The text "500" is not parsed as a
// number.
INSTANTIATE_TEST_SUITE_P(Cases, StoredSizeTest,
                         ::testing::Values(StoredSizeCase{"Absent_Default", std::monostate{}, 300.0},
                                           StoredSizeCase{"BelowMinimum_Ignored", 120.0, 300.0},
                                           StoredSizeCase{"AtMinimum_Used", 150.0, 150.0},
                                           StoredSizeCase{"AboveMaximum_UsedUnchanged", 1200.0, 1200.0},
                                           StoredSizeCase{"NotANumber_Ignored", std::nan(""), 300.0},
                                           StoredSizeCase{"Text_Ignored", "500", 300.0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SetSizeCase {
    const char* name;
    double requested;
    double expectedState;
    // Whether the key must exist afterwards. The preferences start empty, so its mere presence
    // proves a write.
    bool written;
};

class SetSizeTest : public ::testing::TestWithParam<SetSizeCase> {};

TEST_P(SetSizeTest, ClampsAndWritesOnlyRealChanges) {
    InMemoryPreferences preferences;
    ResponsePanelSizeNotifier size(preferences);
    size.setSize(GetParam().requested);
    EXPECT_DOUBLE_EQ(size.state(), GetParam().expectedState);
    EXPECT_EQ(preferences.contains(kSizeKey), GetParam().written);
    if (GetParam().written) {
        // The clamped size is what gets stored, not the requested one: a request of 2000 stores
        // 1000.
        EXPECT_DOUBLE_EQ(*preferences.getDouble(kSizeKey), GetParam().expectedState);
    }
}

// Each row starts from the default of 300. A request of 300.4 is only 0.4 away, so neither the
// state nor the preferences change, while 301 is applied and stored. NaN is dropped before it can
// reach the state.
INSTANTIATE_TEST_SUITE_P(Cases, SetSizeTest,
                         ::testing::Values(SetSizeCase{"TooLarge_ClampedTo1000", 2000.0, 1000.0, true},
                                           SetSizeCase{"TooSmall_ClampedTo150", 100.0, 150.0, true},
                                           SetSizeCase{"WithinHalfAPoint_Ignored", 300.4, 300.0, false},
                                           SetSizeCase{"OnePointAway_Written", 301.0, 301.0, true},
                                           SetSizeCase{"NotANumber_Ignored", std::nan(""), 300.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StoredPositionCase {
    const char* name;
    // A null pointer means that nothing is stored.
    const char* stored;
    ResponsePanelPosition expected;
};

class StoredPositionTest : public ::testing::TestWithParam<StoredPositionCase> {};

TEST_P(StoredPositionTest, OnlyExactlyRightDocksRight) {
    InMemoryPreferences preferences;
    // Leaves the key absent for the null row instead of storing an empty text under it.
    if (GetParam().stored != nullptr) {
        preferences.setString(kPositionKey, QString::fromUtf8(GetParam().stored));
    }
    EXPECT_EQ(ResponsePanelPositionNotifier(preferences).state(), GetParam().expected);
}

// The comparison is case-sensitive, and any text other than "right" gives the bottom position
// without an error.
INSTANTIATE_TEST_SUITE_P(Cases, StoredPositionTest,
                         ::testing::Values(StoredPositionCase{"Absent", nullptr, ResponsePanelPosition::Bottom},
                                           StoredPositionCase{"Right", "right", ResponsePanelPosition::Right},
                                           StoredPositionCase{"Capitals", "RIGHT", ResponsePanelPosition::Bottom},
                                           StoredPositionCase{"Other", "left", ResponsePanelPosition::Bottom}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResponsePanelPositionTest, SetPosition_NotifiesFirstThenStoresTheNameOnlyOnChange) {
    InMemoryPreferences preferences;
    ProviderScope scope;
    scope.provide<Preferences>(preferences);
    std::optional<QString> storedWhenNotified;
    // The callback reads the stored text at the moment of notification, which makes the order of
    // notifying and writing visible.
    auto position =
        scope.watch(responsePanelPositionProvider, [&] { storedWhenNotified = preferences.getString(kPositionKey); });

    // Bottom is already the position when nothing is stored, so this is no change and must not
    // cause a write.
    position->setPosition(ResponsePanelPosition::Bottom);
    EXPECT_TRUE(preferences.writes().isEmpty());

    position->setPosition(ResponsePanelPosition::Right);
    // Still empty although the position is stored by now: the notification went out before the
    // write.
    EXPECT_EQ(storedWhenNotified, std::nullopt);
    EXPECT_EQ(preferences.getString(kPositionKey), QStringLiteral("right"));
    position->setPosition(ResponsePanelPosition::Bottom);
    // Going back to the default stores its name; the key is not removed.
    EXPECT_EQ(preferences.getString(kPositionKey), QStringLiteral("bottom"));
}

TEST(ResponsePanelSizeTest, RebuiltAfterDisposal_LoadsTheStoredSizeAgain) {
    InMemoryPreferences preferences;
    ProviderScope scope;
    // The scope works with this very object, not a copy, so the preferences are declared before
    // the scope and outlive it.
    scope.provide<Preferences>(preferences);
    // The subscription is a temporary that ends with this statement, which disposes the holder.
    // The next line therefore builds a new one, and 640 can only come from the preferences.
    scope.watch(responsePanelSizeProvider)->setSize(640.0);
    EXPECT_DOUBLE_EQ(scope.watch(responsePanelSizeProvider)->state(), 640.0);
}

} // namespace
} // namespace vantiro
