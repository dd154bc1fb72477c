/*
 * Feeds a VariableListModel with hand-built entries and checks how a reload through setEntries
 * treats text typed since the last load. The parameterised cases fix the rule for a single row:
 * typed text survives unless the stored text really changed and no edit is pending. The plain
 * tests then cover the change signal and the way a small reload moves rows without a model reset.
 * No database or widget is involved, so each test drives the model directly and reads it back by
 * index, by row or by id.
 */
#include "features/environments/variable_list_model.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vantiro {
namespace {

// Without a text the entry gets no value object at all, which differs from an empty text:
// HasValueRole is then false for its row.
VariableEntry entry(const std::string& id, const std::string& key, const std::optional<std::string>& text,
                    const std::string& valueId = "value-1") {
    VariableEntry result;
    result.variableId = id;
    result.key = key;
    if (text) {
        EnvironmentVariableValue value;
        value.id = valueId;
        value.variableId = id;
        value.environmentId = "env";
        value.value = *text;
        result.value = value;
    }
    return result;
}

struct BufferCase {
    const char* name;
    const char* stored;
    const char* typed;
    const char* storedAfterReload;
    // What the predicate passed to setEntries answers; true protects the typed text even when the
    // stored text differs from the last load.
    bool editPending;
    const char* shown;
};

class BufferRuleTest : public testing::TestWithParam<BufferCase> {};

TEST_P(BufferRuleTest, ReloadDecidesWhatTheFieldShows) {
    const BufferCase& c = GetParam();
    VariableListModel model;
    model.setEntries({entry("v", "host", std::string(c.stored))});
    model.setData(model.index(0), QString::fromUtf8(c.typed), VariableListModel::TextRole);
    // With "a" stored, "abc" typed and "ab" coming back, the reload carries a half-way save. Only
    // the pending edit keeps "abc" on screen; the "zz" case shows the replacement when nothing is
    // pending.
    model.setEntries(
        {entry("v", "host", std::string(c.storedAfterReload))},
        [&](const VariableListModel::Row&, const std::optional<EnvironmentVariableValue>&) { return c.editPending; });
    EXPECT_EQ(model.rowFor(QStringLiteral("v"))->text.toStdString(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BufferRuleTest,
    testing::Values(BufferCase{"SameStoredText_KeepsWhatWasTyped", "a", "abc", "a", false, "abc"},
                    BufferCase{"NewStoredText_ReplacesWhatWasTyped", "a", "abc", "zz", false, "zz"},
                    BufferCase{"NewStoredTextWhileAnEditIsPending_KeepsWhatWasTyped", "a", "abc", "ab", true, "abc"},
                    BufferCase{"StoredTextCatchesUpWithTheTyping", "a", "abc", "abc", false, "abc"}),
    [](const testing::TestParamInfo<BufferCase>& info) { return std::string(info.param.name); });

TEST(VariableListModelTest, Edit_ReportsTheWholeTextOnceAndIgnoresAnUnchangedText) {
    VariableListModel model;
    model.setEntries({entry("v", "host", std::string("a"))});
    QSignalSpy edited(&model, &VariableListModel::textEdited);
    model.setData(model.index(0), QStringLiteral("ab"), VariableListModel::TextRole);
    // The second call passes the text the row already shows, so the count must stay at one.
    model.setData(model.index(0), QStringLiteral("ab"), VariableListModel::TextRole);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).toString(), QStringLiteral("v"));
    EXPECT_EQ(edited.at(0).at(1).toString(), QStringLiteral("ab"));
}

TEST(VariableListModelTest, SmallChanges_MoveRowsInPlaceKeepingTheOthersAndTheirText) {
    VariableListModel model;
    model.setEntries(
        {entry("a", "a", std::string("1")), entry("b", "b", std::string("2")), entry("c", "c", std::nullopt)});
    // Row "c" has no stored value before or after the reload, so its typed text exists only in the
    // model and would be lost if the row were rebuilt.
    model.setData(model.index(2), QStringLiteral("typed"), VariableListModel::TextRole);
    // A persistent index follows its row through removals and insertions, but a model reset would
    // invalidate it. Here one row leaves and one enters above it, so it ends at row 2 again.
    const QPersistentModelIndex third(model.index(2));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // "b" goes and "aa" comes between "a" and "c".
    model.setEntries(
        {entry("a", "a", std::string("1")), entry("aa", "aa", std::string("new")), entry("c", "c", std::nullopt)});
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 1);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.rowAt(1)->key, QStringLiteral("aa"));
    EXPECT_EQ(model.rowAt(1)->text, QStringLiteral("new"));
    EXPECT_TRUE(third.isValid());
    EXPECT_EQ(third.row(), 2);
    EXPECT_EQ(third.data(VariableListModel::TextRole).toString(), QStringLiteral("typed"));
    // Typing alone does not count as having a value; that still comes from the stored entry.
    EXPECT_FALSE(third.data(VariableListModel::HasValueRole).toBool());
    EXPECT_EQ(model.rowOf(QStringLiteral("b")), -1);
}

} // namespace
} // namespace vantiro
