#include "widgets/sidebar_model.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vantiro {
namespace {

using Row = SidebarModel::Row;
using LoadState = SidebarModel::LoadState;
using RowKind = SidebarModel::RowKind;

QVector<Row> rows(std::initializer_list<const char*> ids) {
    QVector<Row> result;
    for (const char* id : ids) {
        result.push_back({QString::fromUtf8(id), QStringLiteral("name ") + QString::fromUtf8(id)});
    }
    return result;
}

QStringList childIds(const SidebarModel& model, const QString& collectionId) {
    QStringList ids;
    const QModelIndex parent = model.collectionIndex(collectionId);
    for (int i = 0; i < model.rowCount(parent); ++i) {
        const QModelIndex child = model.index(i, 0, parent);
        if (child.data(SidebarModel::KindRole).toInt() == static_cast<int>(RowKind::Request)) {
            ids << child.data(SidebarModel::IdRole).toString();
        }
    }
    return ids;
}

class SidebarModelTest : public testing::Test {
protected:
    void SetUp() override { model.setCollections(rows({"c1", "c2"})); }

    SidebarModel model;
    // Checks the model's structural invariants after every change it signals.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(SidebarModelTest, CollectionsAreTopLevelRowsThatCanExpandBeforeTheirRequestsArrive) {
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(first.data().toString(), QStringLiteral("name c1"));
    EXPECT_EQ(first.data(SidebarModel::KindRole).toInt(), static_cast<int>(RowKind::Collection));
    EXPECT_TRUE(model.hasChildren(first));
    EXPECT_EQ(model.rowCount(first), 0);
}

struct ChildrenCase {
    const char* name;
    LoadState state;
    QVector<Row> requests;
    int expectedRows;
    RowKind expectedFirstKind;
};

class SidebarModelChildrenTest : public SidebarModelTest, public testing::WithParamInterface<ChildrenCase> {};

TEST_P(SidebarModelChildrenTest, ShowsRequestsOnlyOnceLoaded) {
    const ChildrenCase& c = GetParam();
    model.setRequests(QStringLiteral("c1"), c.state, c.requests);
    const QModelIndex parent = model.collectionIndex(QStringLiteral("c1"));
    ASSERT_EQ(model.rowCount(parent), c.expectedRows);
    if (c.expectedRows > 0) {
        EXPECT_EQ(model.index(0, 0, parent).data(SidebarModel::KindRole).toInt(),
                  static_cast<int>(c.expectedFirstKind));
    }
}

INSTANTIATE_TEST_SUITE_P(States, SidebarModelChildrenTest,
                         testing::Values(ChildrenCase{"loading", LoadState::Loading, rows({"r1"}), 0, RowKind::Request},
                                         ChildrenCase{"failed", LoadState::Failed, rows({"r1"}), 0, RowKind::Request},
                                         ChildrenCase{"empty", LoadState::Loaded, {}, 1, RowKind::NoRequests},
                                         ChildrenCase{"two", LoadState::Loaded, rows({"r1", "r2"}), 2,
                                                      RowKind::Request}),
                         [](const testing::TestParamInfo<ChildrenCase>& info) { return std::string(info.param.name); });

TEST_F(SidebarModelTest, BadgeMethodIsGetUntilTheFirstVersionIsKnownAndFollowsItAfterwards) {
    model.setRequests(QStringLiteral("c1"), LoadState::Loaded, rows({"r1", "r2"}));
    const QModelIndex r2 = model.requestIndex(QStringLiteral("r2"));
    EXPECT_EQ(r2.data(SidebarModel::MethodRole).toString(), QStringLiteral("GET"));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setRequestMethod(QStringLiteral("r2"), QStringLiteral("POST"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), r2);
    EXPECT_EQ(r2.data(SidebarModel::MethodRole).toString(), QStringLiteral("POST"));

    // A request whose versions vanish (or fail to load) falls back to GET again.
    model.setRequestMethod(QStringLiteral("r2"), QString());
    EXPECT_EQ(r2.data(SidebarModel::MethodRole).toString(), QStringLiteral("GET"));
}

struct RefreshCase {
    const char* name;
    QVector<Row> before;
    QVector<Row> after;
    int removed;
    int inserted;
};

class SidebarModelRefreshTest : public SidebarModelTest, public testing::WithParamInterface<RefreshCase> {};

TEST_P(SidebarModelRefreshTest, RefreshTouchesOnlyTheRowsThatChanged) {
    const RefreshCase& c = GetParam();
    model.setRequests(QStringLiteral("c1"), LoadState::Loaded, c.before);
    const QPersistentModelIndex last =
        model.index(static_cast<int>(c.before.size()) - 1, 0, model.collectionIndex(QStringLiteral("c1")));
    const QString lastId = last.data(SidebarModel::IdRole).toString();

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.setRequests(QStringLiteral("c1"), LoadState::Loaded, c.after);

    int removedRows = 0;
    for (const auto& args : removed) {
        removedRows += args.at(2).toInt() - args.at(1).toInt() + 1;
    }
    int insertedRows = 0;
    for (const auto& args : inserted) {
        insertedRows += args.at(2).toInt() - args.at(1).toInt() + 1;
    }
    EXPECT_EQ(removedRows, c.removed);
    EXPECT_EQ(insertedRows, c.inserted);

    QStringList expected;
    for (const Row& row : c.after) {
        expected << row.id;
    }
    EXPECT_EQ(childIds(model, QStringLiteral("c1")), expected);
    // Rows kept across the refresh keep their identity, so the view keeps its scroll position.
    if (expected.contains(lastId)) {
        ASSERT_TRUE(last.isValid());
        EXPECT_EQ(last.data(SidebarModel::IdRole).toString(), lastId);
    }
    for (int i = 0; i < c.after.size(); ++i) {
        EXPECT_EQ(model.requestIndex(c.after[i].id).row(), i);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SidebarModelRefreshTest,
    testing::Values(RefreshCase{"added_in_middle", rows({"a", "b", "d"}), rows({"a", "b", "c", "d"}), 0, 1},
                    RefreshCase{"deleted_first", rows({"a", "b", "c"}), rows({"b", "c"}), 1, 0},
                    RefreshCase{"deleted_last", rows({"a", "b", "c"}), rows({"a", "b"}), 1, 0},
                    RefreshCase{"replaced_middle", rows({"a", "b", "c"}), rows({"a", "x", "c"}), 1, 1},
                    RefreshCase{"same", rows({"a", "b"}), rows({"a", "b"}), 0, 0},
                    RefreshCase{"last_deleted_leaves_placeholder", rows({"a"}), {}, 1, 1},
                    RefreshCase{"first_added_replaces_placeholder", {}, rows({"a"}), 1, 1}),
    [](const testing::TestParamInfo<RefreshCase>& info) { return std::string(info.param.name); });

TEST_F(SidebarModelTest, RenamedRequestIsUpdatedInPlace) {
    model.setRequests(QStringLiteral("c1"), LoadState::Loaded, rows({"a", "b"}));
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QVector<Row> renamed = rows({"a", "b"});
    renamed[1].name = QStringLiteral("Users");
    model.setRequests(QStringLiteral("c1"), LoadState::Loaded, renamed);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(model.requestIndex(QStringLiteral("b")).data().toString(), QStringLiteral("Users"));
}

TEST_F(SidebarModelTest, NewCollectionListKeepsTheRequestsOfCollectionsThatRemain) {
    model.setRequests(QStringLiteral("c2"), LoadState::Loaded, rows({"r1"}));
    model.setCollections(rows({"c0", "c2"}));
    EXPECT_FALSE(model.collectionIndex(QStringLiteral("c1")).isValid());
    EXPECT_EQ(model.collectionIndex(QStringLiteral("c2")).row(), 1);
    EXPECT_EQ(childIds(model, QStringLiteral("c2")), QStringList{QStringLiteral("r1")});
    EXPECT_EQ(model.requestIndex(QStringLiteral("r1")).parent(), model.collectionIndex(QStringLiteral("c2")));
}

TEST_F(SidebarModelTest, DeletedCollectionTakesItsRequestRowsWithIt) {
    model.setRequests(QStringLiteral("c1"), LoadState::Loaded, rows({"r1"}));
    model.setCollections(rows({"c2"}));
    EXPECT_FALSE(model.requestIndex(QStringLiteral("r1")).isValid());
}

TEST_F(SidebarModelTest, OnlyTheSelectedRequestIsMarkedSelected) {
    model.setRequests(QStringLiteral("c1"), LoadState::Loaded, rows({"r1", "r2"}));
    model.setSelectedRequestId(QStringLiteral("r2"));
    EXPECT_FALSE(model.requestIndex(QStringLiteral("r1")).data(SidebarModel::SelectedRole).toBool());
    EXPECT_TRUE(model.requestIndex(QStringLiteral("r2")).data(SidebarModel::SelectedRole).toBool());
    model.setSelectedRequestId(std::nullopt);
    EXPECT_FALSE(model.requestIndex(QStringLiteral("r2")).data(SidebarModel::SelectedRole).toBool());
}

} // namespace
} // namespace vantiro
